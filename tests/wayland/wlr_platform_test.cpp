// The wlroots platform layer on a real headless sway: capture at true positions (logical
// points to the output's pixels), the app's own XWayland window masked, and input landing in a
// native Wayland GTK window: a click, a double click, a drag, wheel scrolling, Persian text and
// a key combination; then focus, the front window and the person's activity.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <array>
#include <cstdlib>

#include "base/base64.h"
#include "control/capture/grab.h"
#include "control/guard/guard.h"
#include "control/input/keys.h"
#include "control/platform/wayland/wlr/wlr_platform.h"
#include "tests/wayland/sway_tree.h"
#include "tests/x11/support/processes.h"

namespace tarvin::control {
namespace {

using namespace tarvin::x11test;
using nlohmann::json;

class WlrPlatformTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto p = make_wlr_platform();
        ASSERT_TRUE(p) << p.error();
        platform = p->release();
        native = FixtureWindow::start("Wayland Fixture").release();
    }
    static void TearDownTestSuite() {
        delete native;
        delete platform;
    }

    void SetUp() override {
        ASSERT_NE(platform, nullptr);
        ASSERT_NE(native, nullptr);
        native->send("reset");
        native->wait_for([](const json& s) { return s["clicks"] == 0 && s["entry"] == "" && s["vscroll"] == 0; });
        ASSERT_TRUE(settled());
    }

    // Laid out for the size sway gives it (another window may just have come or gone).
    static bool settled() {
        return eventually([&] {
            const auto content = wltest::window_content(native->pid());
            return content && native->state()["geom"]["swatch"][2] == content->w - 16;
        });
    }

    // A widget's rectangle in global screen points: sway's window origin plus the widget's
    // place in the window (a native Wayland window knows no more than that).
    static Rect on_screen(FixtureWindow& w, const char* widget) {
        const Rect origin = *wltest::window_content(w.pid());
        const auto g = w.state()["geom"][widget];
        return {origin.x + g[0].get<int>(), origin.y + g[1].get<int>(), g[2].get<int>(), g[3].get<int>()};
    }
    static Point centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

    std::unique_ptr<InputSynth> synth() {
        auto s = platform->input->create();
        EXPECT_TRUE(s) << s.error();
        return s ? std::move(*s) : nullptr;
    }

    void click(Point p) {
        auto s = synth();
        ASSERT_TRUE(s->move(p));
        ASSERT_TRUE(s->click(Button::left));
    }

    void focus_text() {
        click(centre(on_screen(*native, "text")));
        native->wait_for([](const json& s) { return s["focus"] == "text"; });
    }

    static inline Platform* platform = nullptr;
    static inline FixtureWindow* native = nullptr;
};

// The colour at a screen point of a capture whose display has `bounds` in points.
std::array<int, 3> colour_at(const Image& img, const Rect& bounds, Point p) {
    const double s = double(img.width) / bounds.w;
    const auto* px = img.row(std::uint32_t((p.y - bounds.y) * s)) + 4 * std::uint32_t((p.x - bounds.x) * s);
    return {px[0], px[1], px[2]};
}

TEST_F(WlrPlatformTest, CapturesTheOutputWithWindowsAtTheirTruePositions) {
    auto displays = platform->screen->displays();
    ASSERT_TRUE(displays) << displays.error();
    ASSERT_FALSE(displays->empty());
    const Display& d = displays->front();
    EXPECT_TRUE(d.main);
    EXPECT_EQ(d.bounds.x, 0);
    EXPECT_EQ(d.bounds.y, 0);

    Image img;
    const Rect swatch = on_screen(*native, "swatch");
    const std::array<int, 3> magenta{230, 40, 170};
    // The window may still be drawing its first frames.
    ASSERT_TRUE(eventually([&] {
        return platform->screen->capture(d, img) && colour_at(img, d.bounds, centre(swatch)) == magenta;
    })) << "the swatch's colour is not where sway puts the window";
    // The output's pixels: a scaled output gives more pixels than points.
    const char* scale = std::getenv("TARVIN_EXPECT_SCALE");
    EXPECT_EQ(img.width, std::uint32_t(d.bounds.w * (scale ? std::atoi(scale) : 1)));
    EXPECT_EQ(img.height, std::uint32_t(d.bounds.h * (scale ? std::atoi(scale) : 1)));
    // Just outside the swatch it is something else.
    EXPECT_NE(colour_at(img, d.bounds, {swatch.x + swatch.w + 3, swatch.y + swatch.h / 2}), magenta);
    EXPECT_NE(colour_at(img, d.bounds, {swatch.x + swatch.w / 2, swatch.y - 3}), magenta);
}

// A turned output is refused with a reason rather than captured sideways; turned back, it is
// captured again.
TEST_F(WlrPlatformTest, ARotatedOutputIsRefusedClearly) {
    const auto capture = [&] {
        auto displays = platform->screen->displays();
        Image img;
        return displays && !displays->empty() ? platform->screen->capture(displays->front(), img)
                                              : Result<void>(Error{ErrorKind::unavailable, "no display"});
    };
    ASSERT_TRUE(capture());
    ASSERT_EQ(run({"swaymsg", "output * transform 90"}), 0);
    std::string refusal;
    EXPECT_TRUE(eventually([&] {
        const auto r = capture();
        refusal = r ? "" : r.error();
        return !r;
    }));
    EXPECT_NE(refusal.find("rotated"), std::string::npos) << refusal;
    ASSERT_EQ(run({"swaymsg", "output * transform normal"}), 0);
    EXPECT_TRUE(eventually([&] { return capture().ok(); }));
    EXPECT_TRUE(settled());
}

TEST_F(WlrPlatformTest, TheAppsOwnXWaylandWindowIsMaskedWhereItIs) {
    // The app's windows run on XWayland and report X coordinates, the compositor's points.
    setenv("GDK_BACKEND", "x11", 1);
    auto app = FixtureWindow::start("App Window");
    unsetenv("GDK_BACKEND");
    ASSERT_NE(app, nullptr);
    const auto g = app->state()["geom"]["swatch"];
    const Rect app_swatch{g[0].get<int>(), g[1].get<int>(), g[2].get<int>(), g[3].get<int>()};
    // Its X position is where sway shows it (the swatch sits 8 points into the window).
    const auto by_sway = wltest::window_content(app->pid());
    ASSERT_TRUE(by_sway);
    EXPECT_EQ(app_swatch.x, by_sway->x + 8);
    EXPECT_EQ(app_swatch.y, by_sway->y + 8);

    ASSERT_TRUE(settled());  // the person's window, tiled beside it now
    const Rect native_swatch = on_screen(*native, "swatch");
    const Rect masked[] = {app_swatch};
    const auto near = [](std::array<int, 3> a, std::array<int, 3> b) {
        for (int c = 0; c < 3; ++c)
            if (std::abs(a[c] - b[c]) > 12) return false;
        return true;
    };
    // The colour at a screen point of a shot: screen points to picture pixels, the inverse of
    // the action mapping.
    const auto colour = [](const Grabbed& shot, const std::vector<std::uint8_t>& rgb, Point p) {
        const int x = int((p.x - shot.geo.screen_x) * double(shot.geo.shot_w) / shot.geo.screen_w);
        const int y = int((p.y - shot.geo.screen_y) * double(shot.geo.shot_h) / shot.geo.screen_h);
        const std::uint8_t* px = &rgb[(std::size_t(y) * shot.shot.width + x) * 3];
        return std::array<int, 3>{px[0], px[1], px[2]};
    };
    std::array<int, 3> app_colour{}, person_colour{};
    // Until the person's window has drawn itself at its new size.
    const bool drawn = eventually([&] {
        auto shot = grab(*platform->screen, *platform->access, masked);
        if (!shot) return false;
        const auto jpeg = base64_decode(shot->shot.jpeg);
        if (!jpeg) return false;
        std::vector<std::uint8_t> rgb(std::size_t(shot->shot.width) * shot->shot.height * 3);
        tjhandle h = tjInitDecompress();
        const int status = tjDecompress2(h, jpeg->data(), jpeg->size(), rgb.data(), int(shot->shot.width), 0,
                                         int(shot->shot.height), TJPF_RGB, 0);
        tjDestroy(h);
        if (status != 0) return false;
        app_colour = colour(*shot, rgb, centre(app_swatch));
        person_colour = colour(*shot, rgb, centre(native_swatch));
        return near(person_colour, {230, 40, 170});
    });
    EXPECT_TRUE(drawn) << "the person's window is masked too, or missing";
    EXPECT_TRUE(near(app_colour, {0x18, 0x18, 0x1C})) << "the app's window is not masked";
}

TEST_F(WlrPlatformTest, AClickPressesTheButtonAndTwoQuickOnesAreADoubleClick) {
    const Rect send = on_screen(*native, "send");
    click({send.x + 20, send.y + send.h / 2});
    native->wait_for([](const json& s) { return s["clicks"] == 1; });

    auto s = synth();
    ASSERT_TRUE(s->move({send.x + 120, send.y + send.h / 2}));
    ASSERT_TRUE(s->click(Button::left, 1));
    std::this_thread::sleep_for(70ms);
    ASSERT_TRUE(s->click(Button::left, 2));
    native->wait_for([](const json& st) { return st["clicks"] == 3 && st["doubles"] == 1; });
}

TEST_F(WlrPlatformTest, ADragMovesTheHandle) {
    const Point from = centre(on_screen(*native, "handle"));
    auto s = synth();
    ASSERT_TRUE(s->move(from));
    ASSERT_TRUE(s->button_down(Button::left));
    for (int k = 1; k <= 12; ++k) {
        ASSERT_TRUE(s->move({from.x + 120 * k / 12, from.y + 60 * k / 12}));
        std::this_thread::sleep_for(25ms);
    }
    ASSERT_TRUE(s->button_up(Button::left));
    native->wait_for([](const json& st) { return st["handle"] == json::array({130, 70}); });
}

TEST_F(WlrPlatformTest, TheWheelScrollsBothWays) {
    auto s = synth();
    ASSERT_TRUE(s->move(centre(on_screen(*native, "list"))));
    ASSERT_TRUE(s->scroll(Axis::vertical, 3));
    native->wait_for([](const json& st) { return st["vscroll"] > 0; });
    ASSERT_TRUE(s->scroll(Axis::horizontal, 3));
    native->wait_for([](const json& st) { return st["hscroll"] > 0; });
    const int down = native->state()["vscroll"];
    ASSERT_TRUE(s->scroll(Axis::vertical, -1));
    native->wait_for([&](const json& st) { return st["vscroll"] < down; });
}

TEST_F(WlrPlatformTest, TypesAnyTextWhateverTheLayout) {
    focus_text();
    // Persian with a zero-width non-joiner and Persian digits, Latin of both cases, signs.
    const std::string text = "سلام، می‌آید ۱۲۳ Hello World! a-b_c@d.ir";
    ASSERT_TRUE(synth()->type_text(text));
    native->wait_for([&](const json& st) { return st["entry"] == text; });
    // A second text reuses keys bound before and binds new ones.
    ASSERT_TRUE(synth()->type_text(" پژوهش ✓"));
    native->wait_for([&](const json& st) { return st["entry"] == text + " پژوهش ✓"; });
}

TEST_F(WlrPlatformTest, KeyCombinationsHoldTheirModifiers) {
    focus_text();
    ASSERT_TRUE(synth()->type_text("abc def"));
    native->wait_for([](const json& st) { return st["entry"] == "abc def"; });
    {
        auto s = synth();
        for (const char* piece : {"ctrl", "a"}) ASSERT_TRUE(key_of(piece));
        ASSERT_TRUE(s->key_down(*key_of("ctrl")));
        ASSERT_TRUE(s->key_click(*key_of("a")));
        ASSERT_TRUE(s->key_up(*key_of("ctrl")));
    }
    native->wait_for([](const json& st) { return st["sel"] == json::array({0, 7}); });
    {
        // Shift+Home from the end selects back to the start, a Persian character key replaces it.
        auto s = synth();
        ASSERT_TRUE(s->key_click(*key_of("end")));
        ASSERT_TRUE(s->key_down(*key_of("shift")));
        ASSERT_TRUE(s->key_click(*key_of("home")));
        ASSERT_TRUE(s->key_up(*key_of("shift")));
        ASSERT_TRUE(s->key_click(*key_of("ش")));
    }
    native->wait_for([](const json& st) { return st["entry"] == "ش"; });
}

TEST_F(WlrPlatformTest, FocusNamesTheActiveWindowAndSeesAPasswordField) {
    focus_text();
    const Focus f = platform->access->focus();
    EXPECT_EQ(f.title, "Wayland Fixture");
    EXPECT_FALSE(f.password_focused);
    click(centre(on_screen(*native, "password")));
    native->wait_for([](const json& s) { return s["focus"] == "password"; });
    EXPECT_TRUE(eventually([] { return platform->access->focus().password_focused; }));
}

TEST_F(WlrPlatformTest, TheElementUnderAPointIsFoundWithTheWindowsOriginFromSway) {
    // Away from the screen's origin, where window and screen positions differ.
    const std::string pid = std::to_string(native->pid());
    ASSERT_EQ(run({"swaymsg", "[pid=" + pid + "] floating enable, move position 300 200"}), 0);
    ASSERT_TRUE(eventually([&] { return wltest::window_content(native->pid())->x == 300; }));
    ASSERT_TRUE(settled());
    const Element send = platform->access->element_at(centre(on_screen(*native, "send")));
    EXPECT_EQ(send.name, "Send");
    EXPECT_FALSE(send.role.empty());
    EXPECT_FALSE(send.password);
    EXPECT_TRUE(platform->access->element_at(centre(on_screen(*native, "password"))).password);
    EXPECT_FALSE(platform->access->element_at(centre(on_screen(*native, "text"))).password);
    EXPECT_EQ(run({"swaymsg", "[pid=" + pid + "] floating disable"}), 0);
    EXPECT_TRUE(settled());
}

TEST_F(WlrPlatformTest, TheFrontWindowIsRememberedAndBroughtBack) {
    ASSERT_TRUE(platform->limits.front_window);
    focus_text();
    const auto front = platform->access->front();
    ASSERT_TRUE(front);
    setenv("GDK_BACKEND", "x11", 1);
    auto other = FixtureWindow::start("Other Window");  // takes the focus
    unsetenv("GDK_BACKEND");
    native->wait_for([](const json& s) { return s["active"] == false; }, 15s);
    EXPECT_TRUE(eventually([&] { return platform->access->front() != front; }));
    platform->access->restore(*front);
    native->wait_for([](const json& s) { return s["active"] == true; }, 15s);
}

TEST_F(WlrPlatformTest, TheGuardKnowsATerminalBySwaysTreeWhereverItIs) {
    // A native window whose app id names a terminal, tiled beside the fixture.
    auto terminal = FixtureWindow::start("bash", true, {"--name=xterm"});
    ASSERT_TRUE(terminal);
    ASSERT_TRUE(eventually([&] { return wltest::window_content(terminal->pid()).has_value(); }));
    BlockedApps apps([] { return AppCatalog{}; }, *platform->clock);
    Guard guard(*platform->access, apps, *platform->clock);
    const Verdict blocked{Verdict::Kind::hand_over, "blocked_app", "xterm", {}};
    EXPECT_EQ(guard.at_focus({true, false, false}), blocked);
    ASSERT_TRUE(eventually([&] {
        return guard.at_point(centre(on_screen(*terminal, "send")), Guard::PointUse::press, "") == blocked;
    }));

    // Masked wherever it shows, and the fixture beside it not; clicks beside it go ahead.
    const auto areas = guard.blocked_areas();
    ASSERT_TRUE(areas);
    EXPECT_EQ(*areas, std::vector<Rect>{*wltest::window_content(terminal->pid())});
    ASSERT_TRUE(settled());
    EXPECT_EQ(guard.at_point(centre(on_screen(*native, "text")), Guard::PointUse::press, ""), Verdict{});
    terminal.reset();
    EXPECT_TRUE(settled());
}

TEST_F(WlrPlatformTest, TheCompositorTellsOfInputButNotWhereThePointerIs) {
    EXPECT_FALSE(platform->limits.esc_twice);
    ASSERT_TRUE(platform->limits.pointer_moves);
    EXPECT_FALSE(platform->probe->pointer());
    platform->probe->listen(true);
    EXPECT_TRUE(platform->probe->wait(300ms).empty());  // idle, as after the app's own action
    // Any input after an idle moment counts, from whichever device (here our own).
    ASSERT_TRUE(synth()->move({5, 5}));
    const std::vector<InputNotice> input{{InputNotice::Kind::input, false, {}}};
    EXPECT_TRUE(eventually([&] { return platform->probe->wait(50ms) == input; }, 2s));
    platform->probe->listen(false);
}

}  // namespace
}  // namespace tarvin::control
