// `capture` end to end on the X display: the display list, the MIT-SHM read, the mask, the
// resize, the JPEG, the Base64 and the focus query, as the host's command runs them; the
// figures are printed by bench/capture_runs.h. With "--backdrop" it instead paints a
// photo-like picture on the root window and ends. Run by bench/capture_x11.sh.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench/capture_runs.h"
#include "control/platform/x11/x11_platform.h"

namespace {

// Smooth colour fields with grain and fine stripes, which JPEG finds about as hard as a
// desktop with photos and text. The server keeps the background after this client goes.
int paint_backdrop() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return 1;
    const int screen = DefaultScreen(dpy);
    const int w = DisplayWidth(dpy, screen), h = DisplayHeight(dpy, screen);
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    std::mt19937 noise(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = x / 300.0, v = y / 220.0;
            const int grain = static_cast<int>(noise() % 24) - 12;
            const bool stripe = ((x / 3 + y / 40) % 7 == 0) && (y % 40 < 14);
            auto ch = [&](double f) { return std::clamp(static_cast<int>(f) + grain - (stripe ? 90 : 0), 0, 255); };
            const int r = ch(128 + 100 * std::sin(u + 0.7 * std::cos(v)));
            const int g = ch(128 + 100 * std::sin(0.6 * u + v + 1.3));
            const int b = ch(128 + 100 * std::cos(u * 0.4 - v * 0.9));
            px[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint32_t>(r << 16 | g << 8 | b);
        }
    XImage* image = XCreateImage(dpy, DefaultVisual(dpy, screen), static_cast<unsigned>(DefaultDepth(dpy, screen)),
                                 ZPixmap, 0, reinterpret_cast<char*>(px.data()), static_cast<unsigned>(w),
                                 static_cast<unsigned>(h), 32, 0);
    const Window root = RootWindow(dpy, screen);
    const Pixmap pixmap = XCreatePixmap(dpy, root, static_cast<unsigned>(w), static_cast<unsigned>(h),
                                        static_cast<unsigned>(DefaultDepth(dpy, screen)));
    XPutImage(dpy, pixmap, DefaultGC(dpy, screen), image, 0, 0, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XSetWindowBackgroundPixmap(dpy, root, pixmap);
    XClearWindow(dpy, root);
    XFreePixmap(dpy, pixmap);
    image->data = nullptr;  // the pixels belong to the vector
    XDestroyImage(image);
    XCloseDisplay(dpy);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tarvin::control;
    if (argc > 1 && std::strcmp(argv[1], "--backdrop") == 0) return paint_backdrop();
    return tarvin::bench::capture_bench(argc, argv, make_x11_platform());
}
