/*
 * Tests that session_kind decides from the session type first and looks at the Wayland display
 * only when the type names neither Wayland nor X11.
 */
#include "host/core/session_kind.h"

#include <gtest/gtest.h>

namespace tarvin {
namespace {

TEST(SessionKind, TheSessionTypeDecidesAndTheWaylandDisplayOnlyWithoutOne) {
    const struct {
        const char* type;
        const char* wayland;
        SessionKind want;
    } cases[] = {
        {"wayland", "wayland-0", SessionKind::wayland},
        {"wayland", "", SessionKind::wayland},
        {"x11", "wayland-0", SessionKind::x11},  // an X session with a nested compositor
        {"x11", "", SessionKind::x11},
        {"", "/run/user/1000/wayland-1", SessionKind::wayland},
        {"tty", "wayland-1", SessionKind::wayland},
        {"", "", SessionKind::x11},
        {"mir", "", SessionKind::x11},
    };
    // An unrecognised or empty type, such as "tty" or "mir", falls back to the display: any
    // non-empty value, a full path included, means Wayland, and an empty one means X11.
    for (const auto& c : cases)
        EXPECT_EQ(session_kind(c.type, c.wayland), c.want) << "'" << c.type << "' '" << c.wayland << "'";
}

}  // namespace
}  // namespace tarvin
