/*
 * Fills each window rectangle's overlap with the image in the mask colour. Each rectangle is moved
 * by the display origin with wrapping arithmetic. It is clamped to the image in 64 bits, and
 * rectangles outside the image are skipped.
 */
#include "control/capture/mask.h"

#include <algorithm>
#include <cstring>

namespace tarvin::control {

namespace {

// Signed 32-bit arithmetic that wraps, so that extreme rectangles cannot overflow.
std::int32_t sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
std::int32_t add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Clamps the half-open range [from, from + len) to [0, limit).
std::pair<std::int64_t, std::int64_t> clamp_range(std::int32_t from, std::int32_t len, std::uint32_t limit) {
    const std::int64_t lo = std::max<std::int64_t>(from, 0);
    // Example: from = -10, len = 30, limit = 100 gives [0, 20). If from + len wraps negative, hi
    // falls below lo and the rectangle is dropped.
    const std::int64_t hi = std::min<std::int64_t>(add(from, len), limit);
    return {lo, hi};
}

}  // namespace

void paint_mask(Image& img, std::int32_t ox, std::int32_t oy, std::span<const Rect> windows) {
    for (const Rect& r : windows) {
        const auto [y0, y1] = clamp_range(sub(r.y, oy), r.h, img.height);
        const auto [x0, x1] = clamp_range(sub(r.x, ox), r.w, img.width);
        // Also catches zero or negative sizes, and rectangles wholly left, right, above or below
        // the image.
        if (y0 >= y1 || x0 >= x1) continue;
        const std::size_t n = static_cast<std::size_t>(x1 - x0);
        for (auto y = y0; y < y1; ++y) {
            // x0 is at least 0 after clamping; four bytes a pixel.
            std::uint8_t* p = img.row(static_cast<std::uint32_t>(y)) + x0 * 4;
            for (std::size_t i = 0; i < n; ++i) std::memcpy(p + i * 4, mask_rgba, 4);
        }
    }
}

}  // namespace tarvin::control
