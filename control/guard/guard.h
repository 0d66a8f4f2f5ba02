#pragma once
#include <chrono>
#include <string>
#include <string_view>

#include "control/guard/blocked_apps.h"
#include "control/geo.h"
#include "control/platform/accessibility.h"
#include "control/platform/clock.h"
#include "control/guard/query_thread.h"

namespace tarvin::control {

// What the guard says of one input event.
struct Verdict {
    // go: send it; ask: only with the person's yes; hand_over: never, the person does it.
    enum class Kind { go, ask, hand_over };

    Kind kind = Kind::go;
    // Why, for the runner: "blocked_app" (a terminal or password store), "password" (a password
    // field), "unknown" (the desktop did not answer in time), "sensitive" (a control that sends,
    // pays or deletes), "messenger" (Enter in a messaging application).
    std::string reason;
    std::string name;  // what the reason names: the application, the element or the window
    std::string role;  // the element's role, for "sensitive"

    friend bool operator==(const Verdict&, const Verdict&) = default;
};

// What keys do at the focus: put text there, press the focused control (space), or Enter.
struct KeyUse {
    bool text = false;
    bool press = false;
    bool enter = false;

    friend bool operator==(const KeyUse&, const KeyUse&) = default;
};

// How long the guard may take over its questions to the desktop.
struct GuardTimes {
    std::chrono::milliseconds budget{1500};  // real time for one question
    std::chrono::milliseconds again{400};    // before asking again about an empty element
    std::chrono::milliseconds settle{150};   // for the focus to follow a key that may move it
};

// Checks each input event against the desktop as it is just before the event is sent: which
// window and element lie under the point or hold the focus. A question that gets no answer
// within the budget counts against the event. Thread-safe.
class Guard {
public:
    // What a pointer event at a point does there.
    enum class PointUse { press, drag_end, scroll };

    Guard(Accessibility& access, BlockedApps& apps, Clock& clock, GuardTimes times = {})
        : access_(access), apps_(apps), clock_(clock), times_(times) {}

    // A press (click, drag start) at `at`, a drag's end or a scroll there. An element lookup that
    // names nothing is asked again after a pause; when it still names nothing, the service's
    // own name for the press (`target`) stands for the element's.
    Verdict at_point(Point at, PointUse use, std::string_view target);

    // Keys at the focus; every key is checked for the window it reaches.
    Verdict at_focus(KeyUse use);

    // What shows of the windows of terminals and password stores, to be masked in a capture;
    // nothing when the windows cannot be read in time.
    std::optional<std::vector<Rect>> blocked_areas();

    const GuardTimes& times() const { return times_; }

private:
    std::optional<InputTarget> ask(std::function<std::optional<InputTarget>()> question);
    std::optional<Verdict> window_verdict(const WindowInfo& w);

    Accessibility& access_;
    BlockedApps& apps_;
    Clock& clock_;
    GuardTimes times_;
    QueryThread queries_;
};

}  // namespace tarvin::control
