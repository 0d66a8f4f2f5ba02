#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "host/core/window_geometry.h"
#include "host/core/window_plan.h"

namespace tarvin {

// An app window's outer frame in physical pixels of the desktop.
struct WindowFrame {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The window and event operations of the webview shell that command bodies use. Callable from
// any thread: the shell carries out each on the UI thread and waits for it there, so a command
// that does several at once reads what it needs with `window_facts` and does the rest with
// `apply`, one trip each.
class Shell {
public:
    virtual ~Shell() = default;

    virtual bool has_window(std::string_view label) = 0;
    virtual Result<void> show(std::string_view label) = 0;
    virtual Result<void> hide(std::string_view label) = 0;
    virtual Result<void> minimize(std::string_view label) = 0;
    virtual Result<void> unminimize(std::string_view label) = 0;
    virtual Result<void> focus(std::string_view label) = 0;
    virtual Result<bool> is_visible(std::string_view label) = 0;
    virtual Result<void> set_size(std::string_view label, double width, double height) = 0;
    virtual Result<void> set_position(std::string_view label, double x, double y) = 0;
    virtual Result<void> set_always_on_top(std::string_view label, bool on) = 0;
    // Whether the window may take the keyboard focus, from a click on it or when it is shown.
    virtual Result<void> set_takes_focus(std::string_view label, bool on) = 0;
    // The page's zoom: 1 is its natural size; the page is laid out again at the new scale.
    virtual Result<void> set_zoom(std::string_view label, double factor) = 0;

    // The primary display; nothing when the platform names none.
    virtual Result<std::optional<Monitor>> primary_monitor(std::string_view label) = 0;
    // The display the window is on; nothing when there is none.
    virtual Result<std::optional<Monitor>> current_monitor(std::string_view label) = 0;

    // Frame windows: built visible, unfocused, undecorated and on top, showing frame.html.
    virtual Result<void> create_frame(std::string_view label, const Rect& rect) = 0;
    virtual Result<void> ignore_mouse(std::string_view label) = 0;
    virtual Result<void> close(std::string_view label) = 0;

    // When one of the app's windows holds the keyboard focus, hands it to the topmost window of
    // another application, so that the person's work keeps it while a task runs.
    virtual Result<void> yield_focus() = 0;

    // Outer frames of the app's windows that are visible now, for masking captures; nothing
    // when where they are cannot be known.
    virtual std::optional<std::vector<WindowFrame>> visible_window_frames() = 0;

    // What a plan for the window is made from; fails when there is no such window.
    virtual Result<WindowFacts> window_facts(std::string_view label) = 0;
    // Carries the whole plan out in one job.
    virtual Result<void> apply(const WindowPlan& plan) = 0;

    // Sends an event to one window's page, or to every page when `target` is empty.
    virtual Result<void> emit(std::string_view target, std::string_view event, const nlohmann::json& payload) = 0;
};

}  // namespace tarvin
