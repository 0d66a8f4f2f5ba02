#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "control/geo.h"
#include "control/records.h"

namespace tarvin::control {

// Reads the desktop through the accessibility service. Nothing here fails: what cannot
// be read (no permission, no element, an application that does not answer) gives empty
// texts, false and nothing. Safe to call from any thread; keeps no state between calls.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // The focused application's and window's titles, and whether the focused element is a
    // password field (read independently of the application).
    virtual Focus focus() = 0;

    // The element under a point in global screen points.
    virtual Element element_at(Point at) = 0;

    // The process id of the application that has keyboard focus; nothing unless it is > 0.
    virtual std::optional<std::int64_t> front() = 0;

    // Brings that process's application to the front; does nothing if it is gone.
    virtual void restore(std::int64_t pid) = 0;

    // The window and element that keys would reach now, read afresh. Nothing when it cannot be
    // read at all. Here from focus(), whose element has no name.
    virtual std::optional<InputTarget> focus_target() {
        const Focus f = focus();
        return InputTarget{{f.app, f.title, {}}, {{}, {}, f.password_focused}};
    }

    // The text of the focused element up to its caret, read afresh: where typed text is seen
    // arriving. Nothing when it cannot be read (no focused element with text, a password field).
    // Here nothing: a desktop that does not say.
    virtual std::optional<std::string> text_before_caret() { return std::nullopt; }

    // The windows that show on the screen, bottom to top; nothing when they cannot be read.
    // Here none: a desktop that does not list its windows.
    virtual std::optional<std::vector<StackedWindow>> shown_windows() { return std::vector<StackedWindow>{}; }

    // The window and element under a point in global screen points, read afresh; nothing when
    // they cannot be read at all. Here the focused window stands for the one under the point,
    // for desktops that do not say which window lies where.
    virtual std::optional<InputTarget> target_at(Point at) {
        const Focus f = focus();
        return InputTarget{{f.app, f.title, {}}, element_at(at)};
    }
};

}  // namespace tarvin::control
