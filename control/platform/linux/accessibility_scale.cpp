#include "control/platform/linux/accessibility_scale.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace tarvin::control::linux_shared {

namespace {
constexpr int max_scale = 8;
// Pixels the two may differ by at scale 1 (a frame's border drawn or not).
constexpr std::int64_t slack = 4;
}  // namespace

int accessibility_scale(const Rect& x_frame, const Rect& extents) {
    if (extents.w <= 0 || extents.h <= 0 || x_frame.w <= 0 || x_frame.h <= 0) return 1;
    const double ratio = static_cast<double>(x_frame.w) / extents.w;
    const auto s = static_cast<std::int64_t>(std::lround(ratio));
    if (s < 2 || s > max_scale) return 1;
    const auto off = [s](std::int64_t frame, std::int64_t accessible) { return std::llabs(frame - s * accessible) <= slack * s; };
    return off(x_frame.w, extents.w) && off(x_frame.h, extents.h) ? static_cast<int>(s) : 1;
}

// Toolkits divide root coordinates by their scale, rounding down.
Point to_accessible(Point root, int scale) {
    if (scale <= 1) return root;
    const auto down = [scale](std::int32_t v) {
        return static_cast<std::int32_t>(std::floor(static_cast<double>(v) / scale));
    };
    return {down(root.x), down(root.y)};
}

}  // namespace tarvin::control::linux_shared
