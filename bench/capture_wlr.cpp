// `capture` end to end on a wlroots compositor: the output list, the screen copy into shared
// memory, the mask, the resize, the JPEG, the Base64 and the focus query, as the host's command
// runs them. Prints per run the milliseconds of the whole, of the screen read alone and of the
// focus query alone, on one line, as bench/capture_x11.cpp does. Run by bench/capture_wayland.sh.
#include <cstdio>
#include <cstdlib>

#include "bench/capture_runs.h"
#include "control/platform/wayland/wlr/wlr_platform.h"

int main(int argc, char** argv) {
    using namespace tarvin::control;
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    auto platform = make_wlr_platform();
    if (!platform) {
        std::fprintf(stderr, "%s\n", platform.error().c_str());
        return 1;
    }
    // Two of the app's windows to paint over: the runner's bar and one frame edge.
    const std::vector<Rect> windows = {{1180, 0, 520, 60}, {0, 0, 2880, 6}};
    return tarvin::bench::print_capture_runs(**platform, windows, runs);
}
