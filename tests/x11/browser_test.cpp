// Typing into a real browser with both cores busy, in a program and a desktop of its own: after a
// browser the window manager activates new windows late, and after typing under load the same
// holds for the browser.
#include <gtest/gtest.h>
// Xlib after GoogleTest: its macros (None, Bool) clash with GoogleTest's names.
#include <X11/Xlib.h>

#include "control/platform/x11/x11_accessibility.h"
#include "control/platform/x11/x11_input.h"
#include "tests/x11/support/browser.h"
#include "tests/x11/support/keymap.h"

namespace tarvin::control::x11 {
namespace {

using namespace tarvin::x11test;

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
