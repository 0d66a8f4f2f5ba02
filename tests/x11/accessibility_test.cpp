// Focus, elements and the front application, read from a real GTK window through the window
// manager and AT-SPI.
#include <gtest/gtest.h>

#include <atspi/atspi-constants.h>

#include "control/platform/linux/focus_tracker.h"
#include "control/platform/x11/x11_accessibility.h"
#include "control/platform/x11/x11_input.h"
#include "tests/x11/support/processes.h"

namespace tarvin::control::x11 {
namespace {

using namespace tarvin::x11test;
using linux_shared::AtspiBus;
using linux_shared::FocusTracker;
using nlohmann::json;

class AccessibilityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window = FixtureWindow::start().release(); }
    static void TearDownTestSuite() { delete window; }

    void SetUp() override {
        ASSERT_NE(window, nullptr);
        auto conn = Connection::open("");
        ASSERT_TRUE(conn);
        access = std::make_unique<X11Accessibility>(std::move(*conn));
    }

    static Point centre(const char* widget) {
        const auto [x, y] = FixtureWindow::centre(window->state(), widget);
        return {x, y};
    }

    void click(Point p) {
        auto s = XTestInput("").create();
        ASSERT_TRUE(s);
        ASSERT_TRUE((*s)->move(p));
        ASSERT_TRUE((*s)->click(Button::left));
    }

    std::unique_ptr<X11Accessibility> access;
    static inline FixtureWindow* window = nullptr;
};

TEST_F(AccessibilityTest, TheElementUnderAPointHasItsNameRoleAndPasswordFlag) {
    // The accessibility tree can lag the window's first frames: wait for the button to show.
    Element send;
    ASSERT_TRUE(eventually([&] { return (send = access->element_at(centre("send"))).name == "Send"; }))
        << "got \"" << send.name << "\"";
    EXPECT_EQ(send.role, "push button");
    EXPECT_FALSE(send.password);

    const Element password = access->element_at(centre("password"));
    EXPECT_TRUE(password.password);
    EXPECT_EQ(password.role, "password text");
    EXPECT_FALSE(access->element_at(centre("text")).password);

    // Over the bare desktop there is nothing.
    EXPECT_EQ(access->element_at({1910, 1070}), Element{});
}

TEST_F(AccessibilityTest, FocusNamesTheApplicationAndWindowAndSeesThePasswordField) {
    click(centre("password"));
    window->wait_for([](const json& s) { return s["focus"] == "password"; });
    Focus f;
    ASSERT_TRUE(eventually([&] { return (f = access->focus()).password_focused; }));
    EXPECT_EQ(f.app, "Tarvin Fixture");
    EXPECT_EQ(f.title, "Tarvin Fixture");

    click(centre("text"));
    window->wait_for([](const json& s) { return s["focus"] == "text"; });
    ASSERT_TRUE(eventually([&] { return !(f = access->focus()).password_focused; }));
    EXPECT_EQ(f.title, "Tarvin Fixture");
}

TEST_F(AccessibilityTest, FocusEventsNameTheFocusedElement) {
    AtspiBus bus(std::chrono::milliseconds(800));
    FocusTracker tracker(bus);
    // The tracker registers for focus events when it starts; the application learns of it
    // from the registry. Move the focus until an event names the password field.
    const auto role_of_last = [&]() -> std::optional<std::uint32_t> {
        const auto last = tracker.last();
        return last ? bus.role(*last) : std::nullopt;
    };
    ASSERT_TRUE(eventually([&] {
        click(centre("text"));
        click(centre("password"));
        return role_of_last() == std::uint32_t{ATSPI_ROLE_PASSWORD_TEXT};
    }));
    click(centre("text"));
    EXPECT_TRUE(eventually([&] { return role_of_last() == std::uint32_t{ATSPI_ROLE_TEXT}; }));
}

TEST_F(AccessibilityTest, FrontIsTheActiveWindowsProcessAndRestoreBringsItBack) {
    ASSERT_TRUE(eventually([&] { return access->front() == window->pid(); }));

    auto other = FixtureWindow::start("Another Window");
    ASSERT_TRUE(other);
    ASSERT_TRUE(eventually([&] { return access->front() == other->pid(); }));
    ASSERT_TRUE(eventually([&] { return access->focus().title == "Another Window"; }));

    access->restore(window->pid());
    window->wait_for([](const json& s) { return s["active"] == true; });
    EXPECT_TRUE(eventually([&] { return access->front() == window->pid(); }));
    // Twice in a row does the same.
    access->restore(window->pid());
    EXPECT_EQ(access->front(), window->pid());
}

}  // namespace
}  // namespace tarvin::control::x11
