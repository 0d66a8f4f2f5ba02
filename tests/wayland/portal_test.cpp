// The portal platform layer on a real GNOME Wayland desktop: the desktop's dialog as the
// permission, capture through the screen cast, and input through the remote desktop session
// landing in a native Wayland GTK window.
#include <gtest/gtest.h>

#include <thread>

#include "control/capture/grab.h"
#include "control/input/keys.h"
#include "control/capture/mask.h"
#include "control/platform/wayland/portal/portal_platform.h"
#include "control/platform/x11/x_clipboard.h"
#include "tests/wayland/support/portal_desktop.h"

namespace tarvin::control {
namespace {

using namespace tarvin::portaltest;
using namespace std::chrono_literals;
using nlohmann::json;
using x11test::eventually;

std::unique_ptr<Platform> make_platform() {
    auto p = make_portal_platform();
    EXPECT_TRUE(p) << p.error();
    return p ? std::move(*p) : nullptr;
}

TEST(PortalPermissionTest, ACancelledDialogGrantsNothing) {
    auto platform = make_platform();
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->permissions->perms(), (Perms{false, false}));
    EXPECT_TRUE(platform->limits.permission_dialog);
    EXPECT_FALSE(platform->limits.silent_grant);  // GNOME asks in its own dialog

    EXPECT_FALSE(while_answering(false, [&] { return platform->permissions->request("screen"); }));
    EXPECT_EQ(platform->permissions->perms(), (Perms{false, false}));
    EXPECT_FALSE(platform->screen->displays());
    EXPECT_FALSE(platform->input->create());
}

class PortalTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        platform = make_platform().release();
        ASSERT_NE(platform, nullptr);
        // Nothing is granted until the person has answered the desktop's dialog.
        ASSERT_EQ(platform->permissions->perms(), (Perms{false, false}));
        ASSERT_TRUE(while_answering(true, [] { return platform->permissions->request("accessibility"); }));
        ASSERT_EQ(platform->permissions->perms(), (Perms{true, true}));
    }
    static void TearDownTestSuite() { delete platform; }

    static Display display() {
        auto d = platform->screen->displays();
        EXPECT_TRUE(d) << d.error();
        return d && !d->empty() ? d->front() : Display{};
    }

    // Captures until `ready` holds for the picture (the cast sends a frame once the screen
    // has changed).
    static Image capture_until(const std::function<bool(const Image&)>& ready) {
        Image img;
        const bool ok = eventually(
            [&] {
                auto r = platform->screen->capture(display(), img);
                EXPECT_TRUE(r) << r.error();
                return r && ready(img);
            },
            30s);  // a loaded machine may take long to map and draw a new window
        EXPECT_TRUE(ok) << "the capture never showed what was expected";
        return img;
    }

    static inline Platform* platform = nullptr;
};

TEST_F(PortalTest, TheDisplayIsTheSharedMonitorInLogicalPoints) {
    const Display d = display();
    EXPECT_TRUE(d.main);
    EXPECT_EQ(d.bounds, (Rect{0, 0, 1440, 900}));
    Image img;
    ASSERT_TRUE(platform->screen->capture(d, img));
    EXPECT_EQ(img.width, 1440u);  // scale 1
    EXPECT_EQ(img.height, 900u);
}

// Input into a native Wayland window, found on the screen by its swatch's colour.
class PortalInputTest : public PortalTest {
protected:
    static void SetUpTestSuite() {
        PortalTest::SetUpTestSuite();
        window = start_fixture(true).release();
    }
    static void TearDownTestSuite() {
        delete window;
        PortalTest::TearDownTestSuite();
    }

    void SetUp() override {
        ASSERT_NE(window, nullptr);
        window->send("reset");
        window->wait_for([](const json& s) { return s["clicks"] == 0 && s["entry"] == "" && s["vscroll"] == 0; });
        // A native window's widgets are placed relative to the window; the window's place on
        // the screen shows in the picture.
        const Rect local = widget(window->state(), "swatch");
        const Image img = capture_until([&](const Image& i) {
            const auto found = find_colour(i, swatch_rgb);
            return found && found->w == local.w && found->h == local.h;
        });
        const auto found = find_colour(img, swatch_rgb);
        ASSERT_TRUE(found);
        offset = {found->x - local.x, found->y - local.y};
        if (!window->state().value("active", false)) {
            click(centre("swatch"));
            window->wait_for([](const json& s) { return s["active"] == true; });
        }
    }

    std::unique_ptr<InputSynth> synth() {
        auto s = platform->input->create();
        EXPECT_TRUE(s) << s.error();
        return s ? std::move(*s) : nullptr;
    }
    Point centre(const char* name) const {
        const Rect r = widget(window->state(), name, offset);
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    void click(Point p) {
        auto s = synth();
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->move(p));
        std::this_thread::sleep_for(90ms);  // the pause the action performer keeps after a move
        ASSERT_TRUE(s->click(Button::left));
    }
    // The focus is moved away first: a field that already had it would satisfy the wait before
    // the click arrives, and the late click would then take the focus back from a later command.
    void focus_text() {
        window->send("focus-send");
        window->wait_for([](const json& s) { return s["focus"] == "send"; });
        click(centre("text"));
        window->wait_for([](const json& s) { return s["focus"] == "text"; });
    }

    Point offset;
    static inline FixtureWindow* window = nullptr;
};

TEST_F(PortalInputTest, AClickPressesTheButtonAndTheCastTellsWhereThePointerIs) {
    const Point send = centre("send");
    click(send);
    window->wait_for([](const json& s) { return s["clicks"] == 1; });
    EXPECT_TRUE(eventually([&] {
        const auto p = platform->probe->pointer();
        return p && std::abs(p->x - send.x) <= 1 && std::abs(p->y - send.y) <= 1;
    }));
}

TEST_F(PortalInputTest, ADragMovesTheHandle) {
    const Point from = centre("handle");
    const Point to{from.x + 80, from.y + 40};
    auto s = synth();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->move(from));
    std::this_thread::sleep_for(90ms);
    ASSERT_TRUE(s->button_down(Button::left));
    for (int k = 1; k <= 12; ++k) {
        ASSERT_TRUE(s->move({from.x + k * (to.x - from.x) / 12, from.y + k * (to.y - from.y) / 12}));
        std::this_thread::sleep_for(25ms);
    }
    ASSERT_TRUE(s->button_up(Button::left));
    window->wait_for([](const json& st) { return st["handle"] == json::array({90, 50}); });
}

TEST_F(PortalInputTest, WheelStepsScrollBothWays) {
    auto s = synth();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->move(centre("list")));
    std::this_thread::sleep_for(90ms);
    ASSERT_TRUE(s->scroll(Axis::vertical, 3));
    window->wait_for([](const json& st) { return st["vscroll"] > 0; });
    ASSERT_TRUE(s->scroll(Axis::horizontal, 3));
    window->wait_for([](const json& st) { return st["hscroll"] > 0; });
    ASSERT_TRUE(s->scroll(Axis::vertical, -3));
    window->wait_for([](const json& st) { return st["vscroll"] == 0; });
}

// Persian letters are missing from the US layout, so the text is pasted, and the person's own
// clipboard, text and HTML or nothing, is there again afterwards. A window that reads the
// pasted text late (a busy one) gets it all the same: the clipboard does not change under its
// read.
TEST_F(PortalInputTest, PersianTextArrivesThroughTheClipboardAndTheClipboardIsGivenBack) {
    const ClipboardCopy own{{{"UTF8_STRING", "UTF8_STRING", 8, "the person's own text"},
                             {"text/html", "text/html", 8, "<b>the person's own text</b>"}}};
    const struct {
        int stall_ms;
        ClipboardCopy person;
    } cases[] = {{0, own}, {700, own}, {700, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE("the window stalls " + std::to_string(c.stall_ms) + " ms after asking for the paste; the person's " +
                     std::to_string(c.person.forms.size()) + " forms");
        auto person = x11::XClipboard::open("");
        ASSERT_TRUE(person) << person.error();
        ASSERT_TRUE((*person)->offer(ClipboardOffer::restored(own)));
        ASSERT_TRUE((*person)->give_back(c.person));
        window->send("reset");
        window->send("slow-paste " + std::to_string(c.stall_ms));
        window->wait_for([](const json& s) { return s["entry"] == ""; });
        focus_text();
        const std::string text = "سلام، دنیا‌ی من";
        ASSERT_TRUE(synth()->type_text(text));
        window->wait_for([&](const json& s) { return s["entry"] == text; });
        EXPECT_TRUE(eventually([&] {
            auto now = (*person)->copy(1s);
            return now && now->forms == c.person.forms;
        })) << "the person's clipboard did not come back";
    }
}

TEST_F(PortalInputTest, LatinTextGoesByKeysAndAKeyCombinationSelectsIt) {
    focus_text();
    auto s = synth();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->type_text("Hello, World!"));
    window->wait_for([](const json& st) { return st["entry"] == "Hello, World!"; });

    const auto ctrl = key_of("ctrl"), a = key_of("a");
    ASSERT_TRUE(ctrl && a);
    ASSERT_TRUE(s->key_down(*ctrl));
    ASSERT_TRUE(s->key_click(*a));
    ASSERT_TRUE(s->key_up(*ctrl));
    window->wait_for([](const json& st) { return st["sel"] == json::array({0, 13}); });
    ASSERT_TRUE(s->key_click(*key_of("backspace")));
    window->wait_for([](const json& st) { return st["entry"] == ""; });
}

// The guard checks Space and Enter against the control that has the focus: AT-SPI reads it in a
// native window too: a text field as editable, a password field as a password, a button by name.
TEST_F(PortalInputTest, TheFocusedControlOfANativeWindowIsRead) {
    const auto focused = [&](const char* what, auto check) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        std::optional<InputTarget> t;
        while (std::chrono::steady_clock::now() < deadline) {
            t = platform->access->focus_target();
            if (t && check(t->element)) return true;
            std::this_thread::sleep_for(100ms);
        }
        ADD_FAILURE() << what << ": the focus read " << (t ? t->element.name + " / " + t->element.role : "nothing");
        return false;
    };
    focus_text();
    EXPECT_TRUE(focused("the text field", [](const Element& e) { return e.editable && !e.password; }));
    window->send("focus-password");
    window->wait_for([](const json& st) { return st["focus"] == "password"; });
    EXPECT_TRUE(focused("the password field", [](const Element& e) { return e.password; }));
    window->send("focus-send");
    window->wait_for([](const json& st) { return st["focus"] == "send"; });
    EXPECT_TRUE(focused("the Send button", [](const Element& e) { return e.name == "Send" && !e.editable; }));
}

// Runs after the input tests, whose window shows the same colour: a picture counts only once
// it shows the colour exactly where this window is.
class PortalCaptureTest : public PortalTest {};

// An XWayland window's position is known independently (X tells it), so the picture must show
// its colours exactly there, and grab() must paint the app's windows over exactly that place.
TEST_F(PortalCaptureTest, CaptureShowsAWindowWhereItIsAndMasksTheAppsOwnWindows) {
    auto xwindow = start_fixture(false);
    ASSERT_NE(xwindow, nullptr);
    // The window manager may still move the window after it is shown: its latest word counts.
    Rect swatch;
    const Image img = capture_until([&](const Image& i) {
        swatch = widget(xwindow->state(), "swatch");
        return find_colour(i, swatch_rgb) == swatch;
    });
    const auto found = find_colour(img, swatch_rgb);
    EXPECT_EQ(found, swatch) << "found " << (found ? found->x : -1) << "," << (found ? found->y : -1) << " "
                             << (found ? found->w : -1) << "x" << (found ? found->h : -1) << "; the window says "
                             << swatch.x << "," << swatch.y << " " << swatch.w << "x" << swatch.h;

    const Rect own[] = {swatch};
    auto g = grab(*platform->screen, *platform->access, own);
    ASSERT_TRUE(g) << g.error();
    EXPECT_EQ(g->geo, (Geo{1280, 800, 0, 0, 1440, 900}));
    const Image shot = decode_shot(g->shot.jpeg);
    ASSERT_EQ(shot.width, 1280u);
    const double s = 1280.0 / 1440.0;
    auto near = [](std::array<std::uint8_t, 3> p, const std::uint8_t* want) {
        for (int c = 0; c < 3; ++c)
            if (std::abs(p[c] - want[c]) > 12) return false;
        return true;
    };
    const auto inside = pixel(shot, static_cast<int>((swatch.x + swatch.w / 2) * s), static_cast<int>((swatch.y + swatch.h / 2) * s));
    EXPECT_TRUE(near(inside, mask_rgba)) << int(inside[0]) << "," << int(inside[1]) << "," << int(inside[2]);
    const Rect text = widget(xwindow->state(), "text");
    const auto outside = pixel(shot, static_cast<int>((text.x + text.w / 2) * s), static_cast<int>((text.y + text.h / 2) * s));
    EXPECT_FALSE(near(outside, mask_rgba));
}

}  // namespace
}  // namespace tarvin::control
