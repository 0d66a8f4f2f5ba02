#include "control/activity/watcher.h"

#include <cstdlib>
#include <system_error>

#include "control/geo.h"

namespace tarvin::control {

namespace {
constexpr std::chrono::milliseconds double_press{900};
constexpr std::int64_t slack = 12;  // points the pointer may stray from where it is expected
constexpr std::uint64_t quiet_on_arming = 300;
}  // namespace

void Watcher::step() {
    const bool on = gate_.armed();
    if (on != listening_) {  // arming or disarming forgets a half-finished double press
        probe_.listen(on);
        listening_ = on;
        first_press_.reset();
        escape_held_ = false;
        was_quiet_ = true;
    }
    const auto notices = probe_.wait(period);
    if (listening_ && gate_.armed()) look(notices);
}

void Watcher::look(std::span<const InputNotice> notices) {
    const bool quiet = clock_.now_ms() < gate_.quiet_until();
    bool person = false;  // input that is surely the person's
    bool moved = false;   // motion of unknown origin, outside the quiet time
    std::optional<PointF> at;
    for (const InputNotice& n : notices) {
        const bool counts = n.hardware || !quiet;
        switch (n.kind) {
            case InputNotice::Kind::escape_down:
                // The held state is kept also while quiet, so a key held into the watched time
                // is no press. Text being typed never holds Escape, so during typing every Esc
                // press is the person's.
                if (!escape_held_ && (counts || gate_.typing())) escape_pressed();
                escape_held_ = true;
                break;
            case InputNotice::Kind::escape_up:
                escape_held_ = false;
                break;
            case InputNotice::Kind::button_down:
            case InputNotice::Kind::input:
                person = person || counts;
                break;
            case InputNotice::Kind::motion:
                if (n.hardware) person = true;
                else moved = moved || !quiet;
                if (n.at) at = n.at;
                break;
        }
    }
    // A pointer moved during a quiet time is measured when the quiet time ends.
    moved = moved || (was_quiet_ && !quiet);
    was_quiet_ = quiet;
    if (person) touched(at);
    else if (moved) check_pointer(at);
}

void Watcher::escape_pressed() {
    const auto now = clock_.mono();
    if (!first_press_ || now - *first_press_ >= double_press) {
        first_press_ = now;
        return;
    }
    first_press_.reset();
    gate_.request_stop();  // before the event, so that typing under way ends at once
    emit_("stop-hotkey");
}

void Watcher::touched(std::optional<PointF> at) {
    if (!at) at = probe_.pointer();
    if (at) report(*at);
    else report();
}

void Watcher::check_pointer(std::optional<PointF> at) {
    if (!at) at = probe_.pointer();
    if (!at) return;
    const std::int32_t px = to_i32(at->x);
    const std::int32_t py = to_i32(at->y);
    // 64-bit differences: no overflow at the ends of the 32-bit range.
    if (std::llabs(px - gate_.expected_x()) <= slack && std::llabs(py - gate_.expected_y()) <= slack) return;
    report(*at);
}

// Further moves are measured from where the pointer was reported.
void Watcher::report(const PointF& at) {
    const auto now = clock_.mono();
    if (last_report_ && now - *last_report_ < period) return;
    gate_.expect_pointer(to_i32(at.x), to_i32(at.y));
    report();
}

void Watcher::report() {
    const auto now = clock_.mono();
    if (last_report_ && now - *last_report_ < period) return;
    last_report_ = now;
    emit_("user-activity");
}

Result<std::jthread> start_watcher(ActivityProbe& probe, Clock& clock, ActivityGate& gate, EmitEvent emit) {
    try {
        return std::jthread([&probe, &clock, &gate, emit = std::move(emit)](std::stop_token stop) {
            Watcher w(probe, clock, gate, emit);
            while (!stop.stop_requested()) w.step();
        });
    } catch (const std::system_error& e) {
        return fail(ErrorKind::unavailable, e.what());
    }
}

void watch(ActivityProbe& probe, Clock& clock, ActivityGate& gate, bool on) {
    if (on) {
        // A stop belongs to the task it was asked in. The runner arms the watcher only while its
        // task has no stop pending (after the countdown that starts a task or follows a pause or
        // a dialog), and a stop asked meanwhile reaches the page before this call's answer, so a
        // flag still set here is left from an ended task and must not cut the next one short.
        gate.clear_stop();
        if (const auto p = probe.pointer()) gate.expect_pointer(to_i32(p->x), to_i32(p->y));
        gate.set_quiet_until(clock.now_ms() + quiet_on_arming);
    }
    gate.arm(on);
}

}  // namespace tarvin::control
