#pragma once
#include <array>
#include <optional>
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

// The bar, centred 12 points below the display's top edge.
Rect bar_rect(const Rect& display);
// The dialog, centred on the display: as tall as its content where the page measured it, within
// a least and a most height and never taller than the display allows.
Rect dialog_rect(const Rect& display, std::optional<double> content_height = std::nullopt);

inline constexpr std::array<std::string_view, 4> frame_labels = {"frame-t", "frame-b", "frame-l", "frame-r"};

struct FramePiece {
    std::string label;
    Rect rect;
};
// The four orange strips along the display's edges, in the order they are built.
std::array<FramePiece, 4> frame_rects(const Rect& display);

}  // namespace tarvin
