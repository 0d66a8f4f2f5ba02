// Typing under load, in a program of its own: after it the window manager activates new windows
// late (to be looked into), which the other X11 tests, each suite with a window of its own,
// cannot bear.
#include <gtest/gtest.h>
// Xlib after GoogleTest: its macros (None, Bool) clash with GoogleTest's names.
#include <X11/Xlib.h>

#include "control/platform/x11/x11_input.h"
#include "tests/x11/support/desktop.h"
#include "tests/x11/support/keymap.h"

namespace tarvin::control::x11 {
namespace {

using namespace tarvin::x11test;
using nlohmann::json;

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

}  // namespace
}  // namespace tarvin::control::x11
