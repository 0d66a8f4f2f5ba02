// `capture` end to end on a GNOME Wayland desktop through the desktop portal: the display,
// the newest screen-cast frame converted to RGBA, the mask, the resize, the JPEG, the Base64
// and the focus query, as the host's command runs them. Asks for the portal session first
// (bench/capture_portal.sh answers the desktop's dialog), then prints per run, on one line,
// the milliseconds of the whole, of the screen read alone and of the focus query alone.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "control/grab.h"
#include "control/platform/wayland/portal/portal_platform.h"

int main(int argc, char** argv) {
    using namespace tarvin::control;
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    auto platform = make_portal_platform();
    if (!platform) {
        std::fprintf(stderr, "%s\n", platform.error().c_str());
        return 1;
    }
    if (!(*platform)->permissions->request("screen")) {
        std::fprintf(stderr, "the desktop's dialog was not answered with Share\n");
        return 1;
    }
    // The same two windows as the X11 benchmark paints over, in logical points.
    const std::vector<Rect> windows = {{1180, 0, 520, 60}, {0, 0, 2880, 6}};
    for (int i = -2; i < runs; ++i) {  // two warm-up runs, not printed
        const auto t0 = std::chrono::steady_clock::now();
        auto g = grab(*(*platform)->screen, *(*platform)->access, windows);
        const auto t1 = std::chrono::steady_clock::now();
        if (!g) {
            std::fprintf(stderr, "%s\n", g.error().c_str());
            return 1;
        }
        Image frame;
        const auto displays = (*platform)->screen->displays();
        if (!displays || !(*platform)->screen->capture(displays->front(), frame)) return 1;
        const auto t2 = std::chrono::steady_clock::now();
        (void)(*platform)->access->focus();
        const auto t3 = std::chrono::steady_clock::now();
        using ms = std::chrono::duration<double, std::milli>;
        if (i >= 0) std::printf("%.3f %.3f %.3f\n", ms(t1 - t0).count(), ms(t2 - t1).count(), ms(t3 - t2).count());
    }
    return 0;
}
