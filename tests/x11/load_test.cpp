// Typing under load, in a program of its own: after it the window manager activates new windows
// late (to be looked into), which the other X11 tests, each suite with a window of its own,
// cannot bear.
#include <gtest/gtest.h>
// Xlib after GoogleTest: its macros (None, Bool) clash with GoogleTest's names.
#include <X11/Xlib.h>

#include "control/platform/x11/x11_accessibility.h"
#include "control/platform/x11/x11_input.h"
#include "tests/x11/support/browser.h"
#include "tests/x11/support/desktop.h"
#include "tests/x11/support/keymap.h"

namespace tarvin::control::x11 {
namespace {

using namespace tarvin::x11test;
using nlohmann::json;

// Both cores kept busy by spin loops while this lives, ended by their ids at the end.
class CoresBusy {
public:
    CoresBusy() {
        for (int i = 0; i < 2; ++i) spinners_.push_back(Child::start({"sh", "-c", "while :; do :; done"}, false));
    }

private:
    std::vector<std::unique_ptr<Child>> spinners_;
};

// More characters the layout lacks than Xvfb has spare keycodes, so keycodes are lent again
// while the window, busy, has not read the keys typed with them yet: each must still arrive
// as the character it was typed as, and the keys lent are all given back at the end.
TEST(LoadedInput, ALongTextArrivesWholeWhileTheWindowIsBusyAndTheCoresAreLoaded) {
    auto window = FixtureWindow::start();
    ASSERT_TRUE(window);
    const std::string line =
        "ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی ۰۱۲۳۴۵۶۷۸۹ «سلام»، چطوری؟ Hello, World! ";
    std::string text;
    for (int i = 0; i < 4; ++i) text += line;
    ::Display* dpy = XOpenDisplay(nullptr);
    const int mapped = keycodes_with_symbols(dpy);
    window->send("focus-text");
    window->wait_for([](const json& s) { return s["focus"] == "text"; });
    {
        CoresBusy busy;
        window->send("stall 2000");
        auto synth = XTestInput("").create();
        ASSERT_TRUE(synth) << synth.error();
        ASSERT_TRUE((*synth)->type_text(text));
    }
    window->wait_for([&](const json& s) { return s["entry"] == text; }, 30s);
    EXPECT_EQ(keycodes_with_symbols(dpy), mapped);
    XCloseDisplay(dpy);
}

// A real browser reads its keys in its own time, later still with both cores busy: every
// character typed into its field arrives, Persian (the zero-width non-joiner included) and ASCII,
// though there are more characters the layout lacks than spare keycodes to lend them.
TEST(LoadedInput, TextTypedIntoABrowserArrivesWholeWhileTheCoresAreLoaded) {
    // Made first, as in the app: it follows the focus events from then on.
    auto access_conn = Connection::open("");
    ASSERT_TRUE(access_conn);
    X11Accessibility access(std::move(*access_conn));
    auto browser = FieldBrowser::start();
    ASSERT_TRUE(browser) << "the browser did not show its field with the focus";
    const std::string line = "می‌خواهم نامه‌ای بنویسم: ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی ۰۱۲۳۴۵۶۷۸۹ «سلام»، Hello, World! ";
    std::string text;
    for (int i = 0; i < 3; ++i) text += line;
    ::Display* dpy = XOpenDisplay(nullptr);
    const int mapped = keycodes_with_symbols(dpy);
    {
        CoresBusy busy;
        auto synth = XTestInput("", &access).create();
        ASSERT_TRUE(synth) << synth.error();
        ASSERT_TRUE((*synth)->type_text(text));
    }
    std::optional<std::string> got;
    EXPECT_TRUE(eventually([&] { return (got = browser->value()) == text; }, 30s))
        << "the field holds \"" << got.value_or("(no focus)") << "\"";
    // What the app reads back to say what arrived.
    EXPECT_EQ(access.text_before_caret(), text);
    EXPECT_EQ(keycodes_with_symbols(dpy), mapped);
    XCloseDisplay(dpy);
}

}  // namespace
}  // namespace tarvin::control::x11
