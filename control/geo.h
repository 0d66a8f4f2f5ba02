#pragma once
#include <cstdint>

namespace tarvin::control {

// How the pixels of the last capture lie on the screen; never leaves the host.
struct Geo {
    std::uint32_t shot_w = 0;
    std::uint32_t shot_h = 0;
    std::int32_t screen_x = 0;
    std::int32_t screen_y = 0;
    std::uint32_t screen_w = 0;
    std::uint32_t screen_h = 0;

    friend bool operator==(const Geo&, const Geo&) = default;
};

// A point in global screen points (origin at the top left of the main display, y down).
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

// An axis-aligned rectangle; the unit depends on where it is used and is named there.
struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;

    friend bool operator==(const Rect&, const Rect&) = default;
};

// Rounds half away from zero to a signed 32-bit integer, saturating at its limits; NaN gives 0.
std::int32_t to_i32(double v);

// Maps a point in picture pixels of the capture described by `g` to global screen points.
Point to_screen(const Geo& g, std::int32_t px, std::int32_t py);

}  // namespace tarvin::control
