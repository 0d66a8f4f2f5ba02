/*
 * Provides the fake platform pieces the control tests drive: a clock, input synthesis, input state
 * and probes, a screen, accessibility and permissions. The fake clock is shared by all of them and
 * advances only through sleep, so timings in the tests are exact. RecordingInput makes
 * RecordingSynth objects that write each call, with the activity gate's quiet time and expected
 * point at that moment, into one shared log. FakePlatform builds one of each fake, moves them into
 * a Platform and keeps raw pointers so the tests can script and inspect them after ownership has
 * moved.
 */
#pragma once
#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/activity/activity_gate.h"
#include "control/platform/accessibility.h"
#include "control/platform/activity_probe.h"
#include "control/platform/clock.h"
#include "control/platform/input.h"
#include "control/platform/permissions.h"
#include "control/platform/platform.h"
#include "control/platform/screen.h"
#include "control/activity/sampling_probe.h"

namespace tarvin::control::testing {

// A clock that only moves when something sleeps on it. Sleeps can be written to a log.
class FakeClock final : public Clock {
public:
    // now_ms starts from this fixed epoch value, while mono counts from a zero time point, so the
    // two clocks differ by exactly this offset.
    static constexpr std::uint64_t start_ms = 1'700'000'000'000;

    std::uint64_t now_ms() override { return start_ms + elapsed_ms(); }
    std::chrono::steady_clock::time_point mono() override { return std::chrono::steady_clock::time_point(elapsed); }
    void sleep(std::chrono::nanoseconds d) override {
        elapsed += d;
        // The log gives whole milliseconds and adds "+" when a fraction of a millisecond is left,
        // so a sleep of 2.5 ms is logged as "sleep 2+".
        if (log) log->push_back("sleep " + std::to_string(d.count() / 1'000'000) + (d.count() % 1'000'000 ? "+" : ""));
    }
    std::uint64_t elapsed_ms() const {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }

    std::chrono::nanoseconds elapsed{0};
    std::vector<std::string>* log = nullptr;
};

// Records every call with the gate as it stands at that moment:
// "move 720,450 q800 e(0,0)" means the quiet time ended at now + 800 and the expected point was (0, 0).
class RecordingSynth final : public InputSynth {
public:
    RecordingSynth(std::vector<std::string>& log, FakeClock& clock, const ActivityGate& gate,
                   std::optional<std::string> fail_on, std::function<void()> after, bool pastes = false,
                   ErrorKind fail_kind = ErrorKind::refused)
        : log_(log),
          clock_(clock),
          gate_(gate),
          fail_on_(std::move(fail_on)),
          after_(std::move(after)),
          pastes_(pastes),
          fail_kind_(fail_kind) {}
    // The "discarded" record shows in the log when the performer dropped its synthesizer, even if
    // no call was made on it.
    ~RecordingSynth() override { log_.push_back("discarded"); }

    Result<void> move(Point to) override { return note("move " + std::to_string(to.x) + "," + std::to_string(to.y)); }
    Result<void> button_down(Button b, int clicks) override { return note("down " + name(b) + count(clicks)); }
    Result<void> button_up(Button b, int clicks) override { return note("up " + name(b) + count(clicks)); }
    Result<void> click(Button b, int clicks) override { return note("click " + name(b) + count(clicks)); }
    Result<void> key_down(Key k) override { return note("key_down " + name(k)); }
    Result<void> key_up(Key k) override { return note("key_up " + name(k)); }
    Result<void> key_click(Key k) override { return note("key_click " + name(k)); }
    Result<void> type_text(std::string_view t) override { return note("type " + std::string(t)); }
    bool pastes(std::string_view) const override { return pastes_; }
    Result<void> scroll(Axis a, std::int32_t lines) override {
        return note(std::string(a == Axis::vertical ? "scroll v " : "scroll h ") + std::to_string(lines));
    }

private:
    static std::string name(Button b) { return b == Button::left ? "left" : "right"; }
    static std::string count(int clicks) { return clicks == 1 ? "" : " x" + std::to_string(clicks); }
    static std::string name(Key k) {
        // A code key is written as its number. A character key is written as "char U+" followed by
        // its value in decimal, not hex.
        return k.kind == Key::Kind::code ? std::to_string(k.code) : "char U+" + std::to_string(std::uint32_t{k.ch});
    }
    Result<void> note(std::string what) {
        // The quiet time is taken as signed, so a quiet time already over shows as a negative
        // number instead of wrapping.
        const auto quiet = static_cast<std::int64_t>(gate_.quiet_until()) - static_cast<std::int64_t>(clock_.now_ms());
        const bool fails = fail_on_ && what.starts_with(*fail_on_);
        log_.push_back(what + " q" + std::to_string(quiet) + " e(" + std::to_string(gate_.expected_x()) + "," +
                       std::to_string(gate_.expected_y()) + ")" + (fails ? " FAILED" : ""));
        // after runs after the call is recorded and before a failing call returns, so a test can
        // change state in the middle of an action even when the call fails.
        if (after_) after_();
        if (fails) return fail(fail_kind_, "synth refused: " + what);
        return {};
    }

    std::vector<std::string>& log_;
    FakeClock& clock_;
    const ActivityGate& gate_;
    std::optional<std::string> fail_on_;
    std::function<void()> after_;
    bool pastes_;
    ErrorKind fail_kind_;
};

class RecordingInput final : public InputFactory {
public:
    RecordingInput(FakeClock& clock, const ActivityGate& gate) : clock_(clock), gate_(gate) {}

    // fail_on, after_each, pastes and fail_kind are copied into each synthesizer when it is made,
    // so changing them later does not affect a synthesizer that already exists. The log, clock and
    // gate are shared by reference.
    Result<std::unique_ptr<InputSynth>> create() override {
        if (refuse) return fail(ErrorKind::refused, "no input permission");
        return std::unique_ptr<InputSynth>(
            std::make_unique<RecordingSynth>(log, clock_, gate_, fail_on, after_each, pastes, fail_kind));
    }

    std::vector<std::string> log;
    bool refuse = false;
    std::optional<std::string> fail_on;  // a call whose record starts with this fails
    std::function<void()> after_each;     // runs after every call is recorded
    bool pastes = false;                  // its synthesizers paste text rather than type it
    ErrorKind fail_kind = ErrorKind::refused;  // the kind of the `fail_on` call's failure

private:
    FakeClock& clock_;
    const ActivityGate& gate_;
};

// Escape and the pointer as functions of the fake clock's time.
class ScriptedState final : public InputState {
public:
    // Each question is answered by calling the scripted function with the fake clock's elapsed
    // milliseconds. An unset function means Escape is not down and there is no pointer.
    explicit ScriptedState(FakeClock& clock) : clock_(clock) {}

    bool escape_down() override { return escape && escape(clock_.elapsed_ms()); }
    std::optional<PointF> pointer() override {
        if (!at) return std::nullopt;
        return at(clock_.elapsed_ms());
    }

    std::function<bool(std::uint64_t ms)> escape;
    std::function<std::optional<PointF>(std::uint64_t ms)> at;

private:
    FakeClock& clock_;
};

// A scripted state, sampled as on a system without input events.
class ScriptedProbe final : public ActivityProbe {
public:
    // The delegating constructor binds escape and at to the state's functions before the state
    // moves into the sampler. The state stays at the same heap address, so the references remain
    // valid and scripting them changes what the sampler reads.
    explicit ScriptedProbe(FakeClock& clock)
        : ScriptedProbe(std::make_unique<ScriptedState>(clock), clock) {}

    void listen(bool on) override { sampling_.listen(on); }
    std::vector<InputNotice> wait(std::chrono::milliseconds timeout) override { return sampling_.wait(timeout); }
    std::optional<PointF> pointer() override { return sampling_.pointer(); }

    std::function<bool(std::uint64_t ms)>& escape;
    std::function<std::optional<PointF>(std::uint64_t ms)>& at;

private:
    ScriptedProbe(std::unique_ptr<ScriptedState> state, FakeClock& clock)
        : escape(state->escape), at(state->at), sampling_(std::move(state), clock) {}

    SamplingProbe sampling_;
};

// Input events at set times of the fake clock, delivered as an event stream delivers them: a
// wait ends at the next event's time.
class EventProbe final : public ActivityProbe {
public:
    explicit EventProbe(FakeClock& clock) : clock_(clock) {}

    void listen(bool on) override { listening = on; }
    // The wait sleeps until the earlier of the timeout and the next event. An event already due
    // gives a sleep of 0: for example, at 100 ms with a 50 ms timeout and an event at 120, it
    // sleeps 20 ms and returns that event.
    std::vector<InputNotice> wait(std::chrono::milliseconds timeout) override {
        const std::uint64_t until = clock_.elapsed_ms() + static_cast<std::uint64_t>(timeout.count());
        const std::uint64_t next = events.empty() ? until : std::max(clock_.elapsed_ms(), events.front().first);
        clock_.sleep(std::chrono::milliseconds(std::min(until, next) - clock_.elapsed_ms()));
        std::vector<InputNotice> out;
        while (!events.empty() && events.front().first <= clock_.elapsed_ms()) {
            // Events that come due while nothing is listening are still removed, so they are lost
            // rather than delivered later.
            if (listening) out.push_back(events.front().second);
            events.pop_front();
        }
        return out;
    }
    std::optional<PointF> pointer() override {
        if (!at) return std::nullopt;
        return at(clock_.elapsed_ms());
    }

    bool listening = false;
    std::deque<std::pair<std::uint64_t, InputNotice>> events;  // by time
    std::function<std::optional<PointF>(std::uint64_t ms)> at;

private:
    FakeClock& clock_;
};

// A screen of displays whose images are filled with 0xF0 on request.
class FakeScreen final : public ScreenSource {
public:
    Result<std::vector<Display>> displays() override {
        if (list_error) return fail(error_kind, *list_error);
        return list;
    }
    Result<void> capture(const Display& d, Image& into) override {
        // The display id is recorded before the error check, so failed captures also appear in
        // captured.
        captured.push_back(d.id);
        if (capture_error) return fail(error_kind, *capture_error);
        // The image is reshaped to the configured pixel size before filling, so the capture always
        // has pixels' dimensions whatever the display's rectangle is.
        into.reshape(pixels.first, pixels.second);
        std::memset(into.rgba.data(), 0xF0, into.rgba.size());
        return {};
    }
    bool window_rects_in_points() const override { return rects_in_points; }

    std::vector<Display> list;
    std::pair<std::uint32_t, std::uint32_t> pixels{2880, 1800};
    std::optional<std::string> list_error, capture_error;
    ErrorKind error_kind = ErrorKind::unavailable;  // of either error
    std::vector<std::uint64_t> captured;
    bool rects_in_points = false;
};

// Focus and elements as set; the guard's questions answer from them unless scripted.
class FakeAccess final : public Accessibility {
public:
    Focus focus() override { return answer; }
    // When no script is set, the base Accessibility answer is used, and every question is counted
    // or recorded either way.
    std::optional<InputTarget> focus_target() override {
        ++focus_asked;
        return focus_script ? focus_script() : Accessibility::focus_target();
    }
    std::optional<InputTarget> target_at(Point p) override {
        targets_asked.push_back(p);
        return at_script ? at_script(p) : Accessibility::target_at(p);
    }
    std::optional<std::vector<StackedWindow>> shown_windows() override { return shown; }
    // The answers to the reads of the focused field, in turn; the last one stays.
    std::optional<std::string> text_before_caret() override {
        ++caret_reads;
        if (caret_texts.empty()) return std::nullopt;
        auto text = caret_texts.front();
        if (caret_texts.size() > 1) caret_texts.erase(caret_texts.begin());
        return text;
    }
    Element element_at(Point p) override {
        asked_at.push_back(p);
        return element;
    }
    std::optional<std::int64_t> front() override { return front_pid; }
    void restore(std::int64_t pid) override { restored.push_back(pid); }

    Focus answer{"Files", "Downloads", true};
    Element element{"Send", "push button", false};
    std::optional<std::int64_t> front_pid;
    std::vector<Point> asked_at;
    std::vector<std::int64_t> restored;
    std::function<std::optional<InputTarget>()> focus_script;
    std::function<std::optional<InputTarget>(Point)> at_script;
    // An empty list means the windows were read and none are shown. nullopt means the windows
    // could not be read.
    std::optional<std::vector<StackedWindow>> shown = std::vector<StackedWindow>{};
    int focus_asked = 0;
    std::vector<Point> targets_asked;
    std::vector<std::optional<std::string>> caret_texts;
    int caret_reads = 0;
};

class FakePermissions final : public Permissions {
public:
    Perms perms() override { return state; }
    // "screen" answers the screen permission, and every other kind answers the accessibility one.
    // Each request is recorded in order.
    bool request(std::string_view kind) override {
        requested.emplace_back(kind);
        return kind == "screen" ? state.screen : state.accessibility;
    }

    Perms state{true, false};
    std::vector<std::string> requested;
};

// A platform made of the fakes above, on one fake clock; the platform owns them and they stay
// reachable through the observer pointers. Its synthesizers record the gate given.
struct FakePlatform {
    // Each raw pointer is taken before its object moves into platform, and the object stays at the
    // same address afterwards. The default screen has one main display of 1440x900 points.
    explicit FakePlatform(const ActivityGate& gate) {
        auto c = std::make_unique<FakeClock>();
        clock = c.get();
        auto sc = std::make_unique<FakeScreen>();
        screen = sc.get();
        screen->list = {{1, true, {0, 0, 1440, 900}}};
        auto in = std::make_unique<RecordingInput>(*clock, gate);
        input = in.get();
        auto ac = std::make_unique<FakeAccess>();
        access = ac.get();
        auto pe = std::make_unique<FakePermissions>();
        permissions = pe.get();
        auto pr = std::make_unique<ScriptedProbe>(*clock);
        probe = pr.get();
        platform.screen = std::move(sc);
        platform.input = std::move(in);
        platform.access = std::move(ac);
        platform.permissions = std::move(pe);
        platform.probe = std::move(pr);
        platform.clock = std::move(c);
    }

    Platform platform;
    FakeClock* clock;
    FakeScreen* screen;
    RecordingInput* input;
    FakeAccess* access;
    FakePermissions* permissions;
    ScriptedProbe* probe;
};

}  // namespace tarvin::control::testing
