#pragma once
// The timed loop shared by the end-to-end capture benchmarks of each platform.
#include <chrono>
#include <cstdio>
#include <vector>

#include "control/grab.h"
#include "control/platform/platform.h"

namespace tarvin::bench {

// Runs `capture` as the host's command does (`runs` times after two warm-up runs) and prints
// per run the milliseconds of the whole, of the screen read alone and of the focus query alone,
// on one line. Answers the exit status.
inline int print_capture_runs(control::Platform& p, int runs) {
    using namespace tarvin::control;
    // Two of the app's windows to paint over: the runner's bar and one frame edge.
    const std::vector<Rect> windows = {{1180, 0, 520, 60}, {0, 0, 2880, 6}};
    for (int i = -2; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        auto g = grab(*p.screen, *p.access, windows);
        const auto t1 = std::chrono::steady_clock::now();
        if (!g) {
            std::fprintf(stderr, "%s\n", g.error().c_str());
            return 1;
        }
        Image frame;
        const auto displays = p.screen->displays();
        if (!displays || !p.screen->capture(displays->front(), frame)) return 1;
        const auto t2 = std::chrono::steady_clock::now();
        (void)p.access->focus();
        const auto t3 = std::chrono::steady_clock::now();
        using ms = std::chrono::duration<double, std::milli>;
        if (i >= 0) std::printf("%.3f %.3f %.3f\n", ms(t1 - t0).count(), ms(t2 - t1).count(), ms(t3 - t2).count());
    }
    return 0;
}

}  // namespace tarvin::bench
