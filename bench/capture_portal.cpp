// `capture` end to end on a GNOME Wayland desktop through the desktop portal: the display,
// the newest screen-cast frame converted to RGBA, the mask, the resize, the JPEG, the Base64
// and the focus query, as the host's command runs them. Asks for the portal session first
// (bench/capture_portal.sh answers the desktop's dialog), then prints per run, on one line,
// the milliseconds of the whole, of the screen read alone and of the focus query alone.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/capture_runs.h"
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
    return tarvin::bench::print_capture_runs(**platform, windows, runs);
}
