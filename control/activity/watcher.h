#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <thread>

#include "control/activity/activity_gate.h"
#include "control/platform/activity_probe.h"
#include "control/platform/clock.h"
#include "base/result.h"

namespace tarvin::control {

// Hands an event ("user-activity" or "stop-hotkey", no payload) to every page.
// Failures to deliver are the callee's to drop.
using EmitEvent = std::function<void(std::string_view event)>;

// The activity watcher: while the gate is armed, notices the person moving or clicking the
// pointer, and Esc pressed twice within 900 ms.
//
// Input from a device of the machine is the person's whenever it comes. Other input (the
// app's own actions, any other client's synthesized input, or a sampled reading) counts only
// outside the quiet time that the app's own actions set, and pointer motion then only when
// the pointer is more than 12 points from where the app last put it.
class Watcher {
public:
    // How long one turn waits for input, and the least time between two "user-activity".
    static constexpr std::chrono::milliseconds period{40};

    Watcher(ActivityProbe& probe, Clock& clock, ActivityGate& gate, EmitEvent emit)
        : probe_(probe), clock_(clock), gate_(gate), emit_(std::move(emit)) {}

    // One turn of the loop: follows the gate's arming, waits up to one period for input, and
    // looks at it.
    void step();

    // Looks at input that came while armed.
    void look(std::span<const InputNotice> notices);

private:
    void escape_pressed();
    // A person's touch: always reported (at most once a period).
    void touched(std::optional<PointF> at);
    // Motion of unknown origin: reported when the pointer has left the expected point.
    void check_pointer(std::optional<PointF> at);
    void report(const PointF& at);
    void report();

    ActivityProbe& probe_;
    Clock& clock_;
    ActivityGate& gate_;
    EmitEvent emit_;
    bool listening_ = false;
    bool escape_held_ = false;
    bool was_quiet_ = true;                                              // so a quiet time's end is noticed
    std::optional<std::chrono::steady_clock::time_point> first_press_;  // waiting for its second
    std::optional<std::chrono::steady_clock::time_point> last_report_;  // of "user-activity"
};

// Runs the watcher on a thread of its own until the returned thread is destroyed (which
// stops it within one period and joins it). The probe, clock and gate must outlive it.
Result<std::jthread> start_watcher(ActivityProbe& probe, Clock& clock, ActivityGate& gate, EmitEvent emit);

// The `watch` command: arming takes the pointer's current position as expected and gives
// 300 ms of quiet; disarming only disarms the gate.
void watch(ActivityProbe& probe, Clock& clock, ActivityGate& gate, bool on);

}  // namespace tarvin::control
