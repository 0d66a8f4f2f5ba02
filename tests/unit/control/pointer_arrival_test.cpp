/*
 * Checks move_until_seen, which sends a pointer motion, asks where the desktop shows the pointer
 * and resends until the pointer is seen at the target or time runs out. Desktop scripts dropped
 * motions, a stuck pointer or no reported pointer. The lambdas in each case play send and pointer
 * against it, and the fake clock measures the time spent.
 */
#include "control/input/pointer_arrival.h"

#include <gtest/gtest.h>

#include "tests/unit/control/fakes.h"

namespace tarvin::control {
namespace {

using namespace std::chrono_literals;

// A desktop that drops the first `dropped` motions, then puts the pointer where it was sent
// (or at `stuck`, when set); `shows` says whether it reports the pointer at all.
struct Desktop {
    int dropped = 0;
    bool shows = true;
    std::optional<PointF> stuck{};
    int sends = 0;
    std::optional<PointF> at{};
};

// Resends come every 200 ms and the attempt stops at 1500 ms. With two motions dropped, sends go
// at 0, 200 and 400 ms. A pointer never seen at the target gets eight sends, from 0 to 1400 ms,
// then the last 100 ms are waited out. A pointer never reported gives cannot_tell; one reported
// elsewhere gives missed.
TEST(MoveUntilSeen, ResendsUntilTheDesktopShowsThePointerThereAndSaysWhenItCannotTell) {
    const struct {
        const char* what;
        Desktop desktop;
        Arrival want;
        int sends;
        std::chrono::milliseconds took;
    } cases[] = {
        {"taken at once", {}, Arrival::arrived, 1, 0ms},
        {"first two dropped", {.dropped = 2}, Arrival::arrived, 3, 400ms},
        {"no pointer shown", {.shows = false}, Arrival::cannot_tell, 8, 1500ms},
        {"pointer elsewhere", {.stuck = PointF{5, 5}}, Arrival::missed, 8, 1500ms},
        {"every motion dropped", {.dropped = 1000}, Arrival::missed, 8, 1500ms},
    };
    for (const auto& c : cases) {
        testing::FakeClock clock;
        Desktop d = c.desktop;
        d.at = PointF{0, 0};
        const Point to{300, 200};
        auto send = [&]() -> Result<void> {
            // When a motion is taken, the pointer lands half a pixel right of the target, and that
            // still counts as arrived.
            if (++d.sends > d.dropped) d.at = d.stuck.value_or(PointF{to.x + 0.5, static_cast<double>(to.y)});
            return {};
        };
        auto pointer = [&]() -> std::optional<PointF> { return d.shows ? d.at : std::nullopt; };
        auto r = move_until_seen(to, send, pointer, clock, 200ms, 1500ms);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(*r, c.want) << c.what;
        EXPECT_EQ(d.sends, c.sends) << c.what;
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(clock.elapsed), c.took) << c.what;
    }
}

TEST(MoveUntilSeen, AFailedSendEndsIt) {
    testing::FakeClock clock;
    auto r = move_until_seen({1, 1}, [] { return Result<void>(fail(ErrorKind::refused, "the portal refused")); },
                             [] { return std::optional<PointF>(); }, clock, 200ms, 1500ms);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "the portal refused");
}

}  // namespace
}  // namespace tarvin::control
