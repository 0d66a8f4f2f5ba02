/*
 * Turns a monitor's physical frame into logical points and lays the bar, the dialog and the four
 * frame strips out within such a frame, each result in the same units as its input.
 */
#include "host/core/window_geometry.h"

#include <algorithm>
#include <cmath>

namespace tarvin {

namespace {
constexpr double bar_w = 520, bar_h = 60;
constexpr double dialog_w = 540, dialog_min_h = 160, dialog_max_h = 660, dialog_margin = 60;
constexpr double top_gap = 12;
constexpr double border = 4;
}  // namespace

Rect logical_frame(const Monitor& m) {
    // A zero or negative scale reads as 1, so nothing is divided by zero.
    const double s = m.scale > 0 ? m.scale : 1.0;
    return Rect{m.x / s, m.y / s, m.width / s, m.height / s};
}

Rect bar_rect(const Rect& d) {
    return Rect{d.x + (d.width - bar_w) / 2, d.y + top_gap, bar_w, bar_h};
}

Rect dialog_rect(const Rect& d, std::optional<double> content_height) {
    const double most = std::min(d.height - dialog_margin, dialog_max_h);
    // For a 700-point display the most is 640; a measured 100.3 rounds up to 101 and is raised to
    // 160, while with no measurement the dialog takes the most.
    const double h = content_height ? std::clamp(std::ceil(*content_height), std::min(dialog_min_h, most), most) : most;
    return Rect{d.x + (d.width - dialog_w) / 2, d.y + (d.height - h) / 2, dialog_w, h};
}

std::array<FramePiece, 4> frame_rects(const Rect& d) {
    return {{
        {std::string(frame_labels[0]), {d.x, d.y, d.width, border}},
        {std::string(frame_labels[1]), {d.x, d.y + d.height - border, d.width, border}},
        {std::string(frame_labels[2]), {d.x, d.y, border, d.height}},
        {std::string(frame_labels[3]), {d.x + d.width - border, d.y, border, d.height}},
    }};
}

}  // namespace tarvin
