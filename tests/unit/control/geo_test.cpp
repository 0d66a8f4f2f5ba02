#include "control/geo.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace tarvin::control {
namespace {

constexpr auto i32_max = std::numeric_limits<std::int32_t>::max();
constexpr auto i32_min = std::numeric_limits<std::int32_t>::min();

TEST(ToI32, RoundsHalfAwayFromZeroAndSaturates) {
    const struct {
        double in;
        std::int32_t out;
    } cases[] = {
        {0.5, 1},          {-0.5, -1},        {1.49, 1},          {2.5, 3},
        {-2.5, -3},        {1e300, i32_max},  {-1e300, i32_min},  {2147483647.4, i32_max},
        {2147483647.5, i32_max}, {-2147483648.6, i32_min}, {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), i32_max}, {-std::numeric_limits<double>::infinity(), i32_min},
    };
    for (const auto& c : cases) EXPECT_EQ(to_i32(c.in), c.out) << c.in;
}

TEST(ToScreen, MapsPicturePixelsToScreenPoints) {
    const struct {
        Geo g;
        std::int32_t px, py;
        Point want;
    } cases[] = {
        // A Retina display: 2880 x 1800 pixels over 1440 x 900 points, shot at 1280 x 800.
        {{1280, 800, 0, 0, 1440, 900}, 640, 400, {720, 450}},
        {{1280, 800, 0, 0, 1440, 900}, 0, 0, {0, 0}},
        {{1280, 800, 0, 0, 1440, 900}, 1, 1, {1, 1}},            // 1.125 rounds down
        {{1280, 800, 0, 0, 1440, 900}, 4, 4, {5, 5}},            // 4.5 rounds away from zero
        {{1280, 800, 0, 0, 1440, 900}, -4, -4, {-5, -5}},        // outside the picture: mapped all the same
        {{1280, 800, -1440, 100, 1440, 900}, 640, 400, {-720, 550}},  // a display left of the main one
        {{0, 0, 10, 20, 100, 100}, 3, 4, {310, 420}},            // no picture size: divided by 1
        {{1, 1, 0, 0, 4294967295u, 4294967295u}, i32_max, i32_min, {i32_max, i32_min}},  // saturates
        {{1, 1, i32_max, i32_min, 1, 1}, 1, -1, {i32_min, i32_max}},  // the additions wrap
    };
    for (const auto& c : cases) {
        const Point p = to_screen(c.g, c.px, c.py);
        EXPECT_EQ(p, c.want) << c.px << "," << c.py << " -> " << p.x << "," << p.y;
    }
}

}  // namespace
}  // namespace tarvin::control
