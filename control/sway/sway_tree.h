#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/geo.h"

namespace tarvin::control {

// A window that sway shows, as its own window tree has it.
struct ShownWindow {
    std::int64_t pid = 0;
    std::uint64_t x11_window = 0;  // an X client's window id; 0 for a native one
    std::string title;
    std::vector<std::string> ids;  // a native window's app id, an X client's WM_CLASS instance and class
    Rect frame;                    // the whole window with what sway draws around it, in logical points
    Rect content;                  // where its content lies, in logical points
    bool xwayland = false;         // an X client: its accessibility positions are screen positions
    bool floating = false;
    bool sticky = false;
    bool focused = false;
};

// Nesting of the tree's text beyond which it is refused; sway's own trees stay far below.
inline constexpr int sway_tree_max_depth = 256;

// The windows of a tree that sway's `get_tree` answered, tiled before floating ones (bottom
// to top); nothing when the text is not such a tree: not JSON, nested too deeply, or a window
// whose position is missing or not a number. Sums of positions saturate at 32 bits.
std::optional<std::vector<ShownWindow>> parse_sway_tree(std::string_view text);

// The window that takes a click at `p`: a floating one before a tiled one, the focused one
// first among overlapping ones.
std::optional<ShownWindow> window_at(const std::vector<ShownWindow>& windows, Point p);

// The command that makes the X window `x11_window` of process `pid` float on every workspace
// without a border at `at` (logical points), even where that is smaller than sway's least size
// for floating windows: the least size is lifted for the move and set back to `minimum` after.
std::string sway_place_command(std::uint64_t x11_window, std::int64_t pid, const Rect& at, std::string_view minimum);

// Whether sway shows `w` as sway_place_command asks.
bool placed_as_asked(const ShownWindow& w, const Rect& at);

// The value of `floating_minimum_size` that sway's configuration text sets last, as the
// command takes it ("W x H"); sway's own default where it sets none.
std::string floating_minimum_of(std::string_view config);

}  // namespace tarvin::control
