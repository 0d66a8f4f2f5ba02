#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "host/core/window_geometry.h"

namespace tarvin {

class Shell;

// The steps a command's window plan is made of; each names the window it is about.
namespace window_step {
struct Place {  // sized, then moved
    std::string window;
    Rect rect;
};
struct Show {
    std::string window;
};
struct Hide {
    std::string window;
};
struct Focus {
    std::string window;
};
struct KeepAbove {
    std::string window;
};
struct TakesFocus {  // whether a click or being shown may give the window the keyboard focus
    std::string window;
    bool on = false;
};
// Hands the keyboard focus to another application's window; a step that may fail.
struct YieldFocus {};
// Closes the window where there is one; a step that may fail.
struct Close {
    std::string window;
};
// A frame window, made anew, that lets the mouse through (the letting through may fail).
struct Frame {
    std::string window;
    Rect rect;
};
}  // namespace window_step

using WindowStep = std::variant<window_step::Place, window_step::Show, window_step::Hide, window_step::Focus,
                                window_step::KeepAbove, window_step::TakesFocus, window_step::YieldFocus,
                                window_step::Close, window_step::Frame>;

// What a command does to the app's windows, worked out on its worker so that the shell can
// carry it out in one job on the UI thread. Every step is carried out, in order; the answer is
// the first failure of a step that may not fail.
using WindowPlan = std::vector<WindowStep>;

// What a window's plan is made from, read in one job on the UI thread.
struct WindowFacts {
    // The primary display, else the one the window is on; nothing when neither is known.
    std::optional<Monitor> monitor;
    bool visible = false;
};

Error window_not_found(std::string_view window);

// The plan and the facts through the shell's single operations, for a shell that is already
// where they run (the UI thread, or a test double).
Result<void> apply_plan(Shell& shell, const WindowPlan& plan);
// Fails when there is no such window.
Result<WindowFacts> read_window_facts(Shell& shell, std::string_view window);

}  // namespace tarvin
