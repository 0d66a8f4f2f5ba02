#pragma once
#include <array>
#include <string>
#include <string_view>

namespace tarvin {

// A display as the shell reports it: its whole frame in physical pixels and its scale factor.
struct Monitor {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    double scale = 1.0;
};

// Positions and sizes in logical points.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Rect&) const = default;
};

Rect logical_frame(const Monitor& m);

// The runner window's two visible faces, centred 12 points below the display's top edge.
Rect bar_rect(const Rect& display);
Rect dialog_rect(const Rect& display);

inline constexpr std::array<std::string_view, 4> frame_labels = {"frame-t", "frame-b", "frame-l", "frame-r"};

struct FramePiece {
    std::string label;
    Rect rect;
};
// The four orange strips along the display's edges, in the order they are built.
std::array<FramePiece, 4> frame_rects(const Rect& display);

}  // namespace tarvin
