/*
 * Maps picture pixels of a capture back to global screen points by scaling each axis by screen
 * size over picture size and adding the screen origin.
 */
#include "control/geo.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvin::control {

std::int32_t to_i32(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::round(v);  // half away from zero
    // Both limits are exactly representable as doubles, so these comparisons catch every
    // out-of-range value before the cast.
    if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

namespace {

std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
    // Adding as unsigned wraps modulo 2^32 instead of overflowing a signed int.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t scale(std::uint32_t screen, std::int32_t p, std::uint32_t shot) {
    // A zero picture size counts as 1, so there is no division by zero; for example, screen 2560,
    // pixel 100 and picture 1280 give 200.
    const double d = static_cast<double>(screen) * static_cast<double>(p) /
                     static_cast<double>(std::max<std::uint32_t>(shot, 1));
    return to_i32(d);
}

}  // namespace

Point to_screen(const Geo& g, std::int32_t px, std::int32_t py) {
    return {wrapping_add(g.screen_x, scale(g.screen_w, px, g.shot_w)),
            wrapping_add(g.screen_y, scale(g.screen_h, py, g.shot_h))};
}

}  // namespace tarvin::control
