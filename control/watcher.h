#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>

#include "control/platform/activity_probe.h"
#include "control/platform/clock.h"
#include "base/result.h"

namespace tarvin::control {

// Hands an event ("user-activity" or "stop-hotkey", no payload) to every page.
// Failures to deliver are the callee's to drop.
using EmitEvent = std::function<void(std::string_view event)>;

// The activity watcher: notices the person moving the pointer away from where the app
// put it, and Esc pressed twice within 900 ms, while WATCH is set and outside the quiet
// time that the app's own input sets.
class Watcher {
public:
    static constexpr std::chrono::milliseconds period{40};

    Watcher(ActivityProbe& probe, Clock& clock, EmitEvent emit)
        : probe_(probe), clock_(clock), emit_(std::move(emit)) {}

    // One turn of the loop: sleeps one period, then polls.
    void step() {
        clock_.sleep(period);
        poll();
    }

    // Looks at the cells, the Escape key and the pointer once.
    void poll();

private:
    ActivityProbe& probe_;
    Clock& clock_;
    EmitEvent emit_;
    std::optional<std::chrono::steady_clock::time_point> first_press_;  // waiting for its second
    bool was_down_ = false;                                              // Esc at the previous poll
};

// Runs the watcher on a thread of its own until the returned thread is destroyed (which
// stops it within one period and joins it). The probe and clock must outlive it.
Result<std::jthread> start_watcher(ActivityProbe& probe, Clock& clock, EmitEvent emit);

// The `watch` command: arming takes the pointer's current position as expected and gives
// 300 ms of quiet; disarming only clears WATCH.
void watch(ActivityProbe& probe, Clock& clock, bool on);

}  // namespace tarvin::control
