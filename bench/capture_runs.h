#pragma once
// The measuring loop of the end-to-end capture benchmarks, the same for every platform.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/base64.h"
#include "base/result.h"
#include "control/capture/grab.h"
#include "control/capture/shot_encoder.h"
#include "control/platform/platform.h"

namespace tarvin::bench {

// Runs `capture` as the host does `runs` times after two warm-up runs, and prints per run, on
// one line, the milliseconds of the whole and then, measured apart, of the screen read, of the
// image pipeline on the frame read (mask, resize, JPEG, Base64) and of the focus query.
// Answers the process's exit status.
inline int print_capture_runs(control::Platform& platform, int runs) {
    using namespace tarvin::control;
    // Two of the app's windows to paint over, in points: the runner's bar and one frame edge.
    const std::vector<Rect> windows = {{1180, 0, 520, 60}, {0, 0, 2880, 6}};
    ShotEncoder encoder;
    std::string base64;
    for (int i = -2; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        auto g = grab(*platform.screen, *platform.access, windows);
        const auto t1 = std::chrono::steady_clock::now();
        if (!g) {
            std::fprintf(stderr, "%s\n", g.error().c_str());
            return 1;
        }
        Image frame;
        const auto displays = platform.screen->displays();
        if (!displays || !platform.screen->capture(displays->front(), frame)) return 1;
        const auto t2 = std::chrono::steady_clock::now();
        auto jpeg = encoder.encode(frame, 0, 0, windows);
        if (!jpeg) return 1;
        base64_encode_into(jpeg->bytes, base64);
        const auto t3 = std::chrono::steady_clock::now();
        (void)platform.access->focus();
        const auto t4 = std::chrono::steady_clock::now();
        using ms = std::chrono::duration<double, std::milli>;
        if (i >= 0)
            std::printf("%.3f %.3f %.3f %.3f\n", ms(t1 - t0).count(), ms(t2 - t1).count(), ms(t3 - t2).count(),
                        ms(t4 - t3).count());
    }
    return 0;
}

// A benchmark's main: the number of runs from the first argument (20 by default), the
// platform as opened; `ready` (may be empty) prepares it first.
inline int capture_bench(int argc, char** argv, Result<std::unique_ptr<control::Platform>> platform,
                         const std::function<bool(control::Platform&)>& ready = {}) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    if (!platform) {
        std::fprintf(stderr, "%s\n", platform.error().c_str());
        return 1;
    }
    if (ready && !ready(**platform)) return 1;
    return print_capture_runs(**platform, runs);
}

}  // namespace tarvin::bench
