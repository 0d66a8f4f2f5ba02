#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "control/geo.h"

namespace tarvin::control::wlr {

// A window that sway shows, as its own window tree has it.
struct ShownWindow {
    std::int64_t pid = 0;
    std::string title;
    std::vector<std::string> ids;  // a native window's app id, an X client's WM_CLASS instance and class
    Rect content;           // where its content lies, in logical points
    bool xwayland = false;  // an X client: its accessibility positions are screen positions
    bool floating = false;
    bool focused = false;
};

// The windows sway shows now, tiled before floating ones (bottom to top), asked over its IPC
// socket ($SWAYSOCK); nothing where the compositor is not sway or does not answer within a
// moment. Other wlroots compositors tell no client where windows lie.
std::optional<std::vector<ShownWindow>> sway_windows();

// The window that takes a click at `p`: a floating one before a tiled one, the focused one
// first among overlapping ones.
std::optional<ShownWindow> window_at(const std::vector<ShownWindow>& windows, Point p);

}  // namespace tarvin::control::wlr
