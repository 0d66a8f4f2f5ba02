#include "control/watcher.h"

#include <cstdlib>
#include <system_error>

#include "control/cells.h"
#include "control/geo.h"

namespace tarvin::control {

namespace {
constexpr std::chrono::milliseconds double_press{900};
constexpr std::int64_t slack = 12;  // points the pointer may stray from where it is expected
constexpr std::uint64_t quiet_on_arming = 300;
}  // namespace

void Watcher::poll() {
    if (!WATCH.load()) {  // disarmed: a half-finished double press is forgotten
        first_press_.reset();
        was_down_ = false;
        return;
    }
    const bool quiet = clock_.now_ms() < QUIET_UNTIL.load();
    const bool down = probe_.escape_down();
    if (down && !was_down_ && (!quiet || TYPING.load())) {
        const auto now = clock_.mono();
        if (!first_press_ || now - *first_press_ >= double_press) {
            first_press_ = now;
        } else {
            first_press_.reset();
            STOP.exchange(true);  // before the event, so that typing under way ends at once
            emit_("stop-hotkey");
        }
    }
    was_down_ = down;  // also while quiet, so a key held into the watched time is no press
    if (quiet) return;

    const auto pointer = probe_.pointer();
    if (!pointer) return;
    const std::int32_t px = to_i32(pointer->x);
    const std::int32_t py = to_i32(pointer->y);
    // 64-bit differences: no overflow at the ends of the 32-bit range.
    if (std::llabs(px - EXP_X.load()) <= slack && std::llabs(py - EXP_Y.load()) <= slack) return;
    EXP_X.exchange(px);
    EXP_Y.exchange(py);
    emit_("user-activity");
}

Result<std::jthread> start_watcher(ActivityProbe& probe, Clock& clock, EmitEvent emit) {
    try {
        return std::jthread([&probe, &clock, emit = std::move(emit)](std::stop_token stop) {
            Watcher w(probe, clock, emit);
            while (!stop.stop_requested()) w.step();
        });
    } catch (const std::system_error& e) {
        return fail(e.what());
    }
}

void watch(ActivityProbe& probe, Clock& clock, bool on) {
    if (on) {
        // A stop belongs to the task it was asked in. The runner arms the watcher only while its
        // task has no stop pending (after the countdown that starts a task or follows a pause or
        // a dialog), and a stop asked meanwhile reaches the page before this call's answer, so a
        // flag still set here is left from an ended task and must not cut the next one short.
        STOP.exchange(false);
        if (const auto p = probe.pointer()) {
            EXP_X.exchange(to_i32(p->x));
            EXP_Y.exchange(to_i32(p->y));
        }
        QUIET_UNTIL.exchange(clock.now_ms() + quiet_on_arming);
    }
    WATCH.exchange(on);
}

}  // namespace tarvin::control
