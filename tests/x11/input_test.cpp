// Synthesized input landing in a real GTK window: clicks, typing on several keyboard layouts,
// key combinations, wheel scrolling and dragging; and what a synthesizer leaves behind.
#include <gtest/gtest.h>
// Xlib after GoogleTest: its macros (None, Bool) clash with GoogleTest's names.
#include <X11/Xlib.h>

#include "control/input/keys.h"
#include "control/platform/x11/x11_input.h"
#include "control/platform/x11/x11_permissions.h"
#include "tests/x11/support/desktop.h"
#include "tests/x11/support/keymap.h"

namespace tarvin::control::x11 {
namespace {

using namespace tarvin::x11test;
using nlohmann::json;

class InputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window = FixtureWindow::start().release(); }
    static void TearDownTestSuite() { delete window; }

    void SetUp() override {
        ASSERT_NE(window, nullptr);
        window->send("reset");
        window->wait_for([](const json& s) { return s["clicks"] == 0 && s["entry"] == "" && s["vscroll"] == 0; });
    }

    std::unique_ptr<InputSynth> synth() {
        auto s = input.create();
        EXPECT_TRUE(s) << s.error();
        return s ? std::move(*s) : nullptr;
    }

    static Point at(std::pair<int, int> p) { return {p.first, p.second}; }
    static Point centre(const char* widget) { return at(FixtureWindow::centre(window->state(), widget)); }

    void click(Point p) {
        auto s = synth();
        ASSERT_TRUE(s->move(p));
        ASSERT_TRUE(s->click(Button::left));
    }

    void focus_text() {
        click(centre("text"));
        window->wait_for([](const json& s) { return s["focus"] == "text"; });
    }

    XTestInput input{""};
    static inline FixtureWindow* window = nullptr;
};

TEST_F(InputTest, AClickPressesTheButtonAndTwoQuickOnesAreADoubleClick) {
    const auto g = window->state()["geom"]["send"];
    const Point left{g[0].get<int>() + 20, g[1].get<int>() + g[3].get<int>() / 2};
    const Point right{left.x + 100, left.y};  // far enough apart not to pair with the first click
    click(left);
    window->wait_for([](const json& s) { return s["clicks"] == 1; });
    EXPECT_EQ(window->state()["doubles"], 0);

    auto s = synth();
    ASSERT_TRUE(s->move(right));
    ASSERT_TRUE(s->click(Button::left, 1));
    std::this_thread::sleep_for(70ms);  // the pause the action performer keeps between the two clicks
    ASSERT_TRUE(s->click(Button::left, 2));
    window->wait_for([](const json& st) { return st["clicks"] == 3 && st["doubles"] == 1; });
}

// The keycode bound to a keysym now, if any.
std::optional<int> keycode_with(::Display* dpy, KeySym sym) {
    int min = 0, max = 0, per = 0;
    XDisplayKeycodes(dpy, &min, &max);
    KeySym* map = XGetKeyboardMapping(dpy, static_cast<KeyCode>(min), max - min + 1, &per);
    std::optional<int> found;
    for (int kc = min; kc <= max && !found; ++kc)
        for (int i = 0; i < per; ++i)
            if (map[(kc - min) * per + i] == sym) found = kc;
    XFree(map);
    return found;
}

bool key_is_down(::Display* dpy, int keycode) {
    char keys[32];
    XQueryKeymap(dpy, keys);
    return (keys[keycode / 8] >> (keycode % 8)) & 1;
}

struct Typing {
    const char* layout;
    const char* text;
};

class TypingTest : public InputTest, public ::testing::WithParamInterface<Typing> {};

TEST_P(TypingTest, TextLandsInTheEntryWhateverTheLayout) {
    LayoutScope layout(GetParam().layout);
    ::Display* dpy = XOpenDisplay(nullptr);
    const int mapped = keycodes_with_symbols(dpy);
    focus_text();
    ASSERT_TRUE(synth()->type_text(GetParam().text));
    const std::string want = GetParam().text;
    window->wait_for([&](const json& s) { return s["entry"] == want; });
    // Keys bound for characters the layout lacks were given back.
    EXPECT_EQ(keycodes_with_symbols(dpy), mapped);
    XCloseDisplay(dpy);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TypingTest,
                         ::testing::Values(Typing{"us", "Hello, World! ~{}|\"<>?"},
                                           Typing{"us", "سلام دنیا، چطوری؟ ۱۲۳"},
                                           Typing{"ir", "Hello, World! ~{}|\"<>?"},
                                           Typing{"ir", "سلام دنیا، چطوری؟ ۱۲۳"},
                                           Typing{"de", "Grüße, ça va? ß ж 日本"}),
                         [](const auto& info) { return std::string(info.param.layout) + "_" + std::to_string(info.index); });

class CombinationTest : public InputTest, public ::testing::WithParamInterface<const char*> {};

// The letter goes by its ANSI position, so Control+A also works while a non-Latin group
// (Persian, with a Latin one beside it) is active.
TEST_P(CombinationTest, CtrlASelectsTheEntry) {
    LayoutScope layout(GetParam());
    focus_text();
    ASSERT_TRUE(synth()->type_text("select me"));
    window->wait_for([](const json& s) { return s["entry"] == "select me"; });
    ASSERT_TRUE(synth()->key_click(Key::of_code(vk::end)));
    window->wait_for([](const json& s) { return s["sel"] == json::array({9, 9}); });

    auto keys = parse_keys("ctrl+a");
    ASSERT_TRUE(keys);
    auto s = synth();
    ASSERT_TRUE(s->key_down((*keys)[0]));
    ASSERT_TRUE(s->key_click((*keys)[1]));
    ASSERT_TRUE(s->key_up((*keys)[0]));
    window->wait_for([](const json& st) { return st["sel"] == json::array({0, 9}); });
}

INSTANTIATE_TEST_SUITE_P(Layouts, CombinationTest, ::testing::Values("us", "ir,us"),
                         [](const auto& info) { return info.index == 0 ? std::string("us") : std::string("ir_us"); });

TEST_F(InputTest, CharacterKeysTypeTheirCharacter) {
    focus_text();
    auto s = synth();
    for (char32_t c : {U'!', U'ش', U'é', U'5'}) ASSERT_TRUE(s->key_click(Key::of_char(c)));
    s.reset();
    window->wait_for([](const json& st) { return st["entry"] == "!شé5"; });
}

TEST_F(InputTest, TheWheelScrollsTheListBothWays) {
    auto s = synth();
    ASSERT_TRUE(s->move(centre("list")));
    ASSERT_TRUE(s->scroll(Axis::vertical, 3));
    window->wait_for([](const json& st) { return st["vscroll"] > 0; });
    ASSERT_TRUE(s->scroll(Axis::vertical, -15));  // more than enough to reach the top again
    window->wait_for([](const json& st) { return st["vscroll"] == 0; });
    ASSERT_TRUE(s->scroll(Axis::horizontal, 2));
    window->wait_for([](const json& st) { return st["hscroll"] > 0; });
    ASSERT_TRUE(s->scroll(Axis::horizontal, -15));
    window->wait_for([](const json& st) { return st["hscroll"] == 0; });
}

TEST_F(InputTest, ADragMovesTheHandle) {
    const Point from = centre("handle");
    const json before = window->state()["handle"];
    auto s = synth();
    ASSERT_TRUE(s->move(from));
    ASSERT_TRUE(s->button_down(Button::left));
    for (int k = 1; k <= 12; ++k) ASSERT_TRUE(s->move({from.x + k * 200 / 12, from.y + k * 60 / 12}));
    ASSERT_TRUE(s->button_up(Button::left));
    const json want = json::array({before[0].get<int>() + 200, before[1].get<int>() + 60});
    window->wait_for([&](const json& st) { return st["handle"] == want; });
}

TEST_F(InputTest, ADiscardedSynthesizerReleasesItsKeysAndGivesBoundKeysBack) {
    focus_text();
    ::Display* dpy = XOpenDisplay(nullptr);
    const KeySym zhe = 0x01000436;  // U+0436, on no key of the US layout
    ASSERT_FALSE(keycode_with(dpy, zhe));

    auto s = synth();
    ASSERT_TRUE(s->key_down(Key::of_code(vk::shift)));
    ASSERT_TRUE(s->key_down(Key::of_char(U'ж')));
    ASSERT_TRUE(s->move(centre("swatch")));
    ASSERT_TRUE(s->button_down(Button::left));
    const auto bound = keycode_with(dpy, zhe);
    ASSERT_TRUE(bound);
    EXPECT_TRUE(key_is_down(dpy, 50));
    EXPECT_TRUE(key_is_down(dpy, *bound));

    s.reset();
    EXPECT_FALSE(key_is_down(dpy, 50));
    EXPECT_FALSE(key_is_down(dpy, *bound));
    EXPECT_FALSE(keycode_with(dpy, zhe));
    Window r, c;
    int rx, ry, wx, wy;
    unsigned mask = 0;
    XQueryPointer(dpy, DefaultRootWindow(dpy), &r, &c, &rx, &ry, &wx, &wy, &mask);
    EXPECT_EQ(mask & Button1Mask, 0u);
    // What was typed while bound arrived as the character.
    window->wait_for([](const json& st) { return st["entry"] == "ж"; });
    XCloseDisplay(dpy);
}

// Both cores kept busy by spin loops while this lives, ended by their ids at the end.
TEST(Input, WithoutXTestCreationFailsClearlyAndThePermissionSaysSo) {
    auto server = ExtraServer::start({"-extension", "XTEST"});
    ASSERT_TRUE(server);
    auto s = XTestInput(server->display()).create();
    ASSERT_FALSE(s);
    EXPECT_NE(s.error().find("XTest"), std::string::npos) << s.error();

    auto conn = Connection::open(server->display());
    ASSERT_TRUE(conn);
    X11Permissions permissions(std::move(*conn));
    EXPECT_EQ(permissions.perms(), (Perms{true, false}));
    EXPECT_FALSE(permissions.request("accessibility"));
    EXPECT_TRUE(permissions.request("screen"));
}

}  // namespace
}  // namespace tarvin::control::x11
