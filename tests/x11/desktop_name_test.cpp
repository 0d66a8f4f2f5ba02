#include "control/platform/linux/desktop_name.h"

#include <gtest/gtest.h>

namespace tarvin::control::linux_shared {
namespace {

TEST(DesktopName, KnowsKdeInTheDesktopList) {
    const struct {
        const char* list;
        bool kde;
    } cases[] = {
        {"KDE", true},     {"kde", true},           {"ubuntu:KDE", true}, {"KDE:", true},
        {"GNOME", false},  {"ubuntu:GNOME", false}, {"", false},          {"KDEX", false},
        {"XFCE:KDEish", false}, {"sway", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_kde(c.list), c.kde) << c.list;
}

}  // namespace
}  // namespace tarvin::control::linux_shared
