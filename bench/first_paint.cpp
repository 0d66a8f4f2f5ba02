// Waits for the first painted frame of a process's window: polls the X server every 2 ms for
// a mapped window of that process at least 400 × 300, then for its middle to stop being one
// flat colour. Prints the milliseconds from its own start, which its caller lines up with the
// app's launch.
//   first_paint PID [TIMEOUT_MS]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
struct ImageDestroyer {
    void operator()(XImage* i) const { XDestroyImage(i); }
};

std::optional<long> pid_of(Display* d, Window w) {
    static const Atom atom = XInternAtom(d, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, rest;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &rest, &data) != Success ||
        !data)
        return std::nullopt;
    const long pid = count ? static_cast<long>(*reinterpret_cast<unsigned long*>(data)) : -1;
    XFree(data);
    return pid;
}

std::optional<Window> find(Display* d, Window w, long pid) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && a.width >= 400 && a.height >= 300 &&
        pid_of(d, w) == pid)
        return w;
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return std::nullopt;
    std::vector<Window> kids(children, children + n);
    if (children) XFree(children);
    for (Window c : kids)
        if (auto found = find(d, c, pid)) return found;
    return std::nullopt;
}

bool painted(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return false;
    std::unique_ptr<XImage, ImageDestroyer> img(
        XGetImage(d, w, a.width / 4, a.height / 4, a.width / 2, a.height / 2, AllPlanes, ZPixmap));
    if (!img) return false;
    const unsigned long first = XGetPixel(img.get(), 0, 0);
    for (int y = 0; y < img->height; y += 2)
        for (int x = 0; x < img->width; x += 2)
            if (XGetPixel(img.get(), x, y) != first) return true;
    return false;
}

int swallow(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    if (argc < 2) return 2;
    const long pid = std::atol(argv[1]);
    const auto limit = std::chrono::milliseconds(argc > 2 ? std::atol(argv[2]) : 20000);
    std::unique_ptr<Display, DisplayCloser> d(XOpenDisplay(nullptr));
    if (!d) return 2;
    XSetErrorHandler(swallow);  // windows come and go while we look
    std::optional<Window> window;
    while (std::chrono::steady_clock::now() - start < limit) {
        if (!window) window = find(d.get(), DefaultRootWindow(d.get()), pid);
        if (window && painted(d.get(), *window)) {
            const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
            std::printf("%.1f\n", ms.count());
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 1;
}
