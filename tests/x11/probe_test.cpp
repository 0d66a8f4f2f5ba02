// The activity watcher's readings, taken while another client (xdotool) presses Escape and
// moves the pointer; and the permission report of a working display.
#include <gtest/gtest.h>

#include "control/platform/x11/x11_platform.h"
#include "tests/x11/support/processes.h"

namespace tarvin::control {
namespace {

using namespace tarvin::x11test;

TEST(Probe, SeesEscapeAndThePointerMovedByAnotherClient) {
    auto platform = make_x11_platform();
    ASSERT_TRUE(platform) << platform.error();
    ActivityProbe& probe = *(*platform)->probe;

    EXPECT_FALSE(probe.escape_down());
    ASSERT_EQ(run({"xdotool", "keydown", "Escape"}), 0);
    EXPECT_TRUE(eventually([&] { return probe.escape_down(); }));
    ASSERT_EQ(run({"xdotool", "keyup", "Escape"}), 0);
    EXPECT_TRUE(eventually([&] { return !probe.escape_down(); }));

    for (auto [x, y] : {std::pair{321, 234}, std::pair{1000, 700}}) {
        ASSERT_EQ(run({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}), 0);
        EXPECT_TRUE(eventually([&, x = x, y = y] {
            const auto p = probe.pointer();
            return p && p->x == x && p->y == y;
        }));
    }
}

TEST(Permissions, AWorkingDisplayGrantsBothAndAskingShowsNothing) {
    auto platform = make_x11_platform();
    ASSERT_TRUE(platform) << platform.error();
    Permissions& p = *(*platform)->permissions;
    EXPECT_EQ(p.perms(), (Perms{true, true}));
    EXPECT_TRUE(p.request("screen"));
    EXPECT_TRUE(p.request("accessibility"));
}

TEST(Platform, AnUnknownDisplayFailsWithItsName) {
    auto platform = make_x11_platform(":4242");
    ASSERT_FALSE(platform);
    EXPECT_NE(platform.error().find(":4242"), std::string::npos) << platform.error();
}

}  // namespace
}  // namespace tarvin::control
