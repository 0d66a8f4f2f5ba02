// The guard at the performer against real GTK windows: what the service asks for is checked
// against the desktop as it is at the moment of input, through the window manager and AT-SPI.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "control/guard/guard.h"
#include "control/input/perform.h"
#include "control/platform/x11/x11_platform.h"
#include "tests/x11/support/processes.h"

namespace tarvin::control {
namespace {

using namespace tarvin::x11test;
using nlohmann::json;
namespace fs = std::filesystem;

// The desktop entry of a password store whose windows have the class "tarvin-vault".
constexpr const char* vault_entry =
    "[Desktop Entry]\nType=Application\nName=Vault\nCategories=Utility;Security;\nStartupWMClass=tarvin-vault\n";

class GuardOnX11 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        data = fs::temp_directory_path() / ("tarvin-guard-" + std::to_string(getpid()));
        fs::create_directories(data / "applications");
        std::ofstream(data / "applications/org.example.Vault.desktop") << vault_entry;
    }
    static void TearDownTestSuite() { fs::remove_all(data); }

    void SetUp() override {
        auto p = make_x11_platform();
        ASSERT_TRUE(p) << p.error();
        platform = std::move(*p);
        apps = std::make_unique<BlockedApps>([] { return AppCatalog::read({data}); }, *platform->clock);
        guard = std::make_unique<Guard>(*platform->access, *apps, *platform->clock);
    }

    // A fresh window in front, reset, and named by AT-SPI before anything is done to it.
    std::unique_ptr<FixtureWindow> open(const std::string& title = "Tarvin Fixture", std::vector<std::string> args = {}) {
        auto w = FixtureWindow::start(title, true, args);
        if (!w) return nullptr;
        w->send("reset");
        w->wait_for([](const json& s) { return s["clicks"] == 0; });
        const auto send = at(*w, "send");
        EXPECT_TRUE(eventually([&] { return platform->access->element_at(send).name == "Send"; }, 10s));
        return w;
    }

    static Point at(FixtureWindow& w, const char* widget) {
        const auto [x, y] = FixtureWindow::centre(w.state(), widget);
        return {x, y};
    }

    // Runs one action; picture and screen pixels are the same.
    Performed act_on(const json& action, bool confirmed = false) {
        const Geo geo{1920, 1080, 0, 0, 1920, 1080};
        auto a = decode_action(action);
        EXPECT_TRUE(a) << a.error();
        auto done = act(*platform->input, *platform->access, *platform->clock, gate, geo, *a, *guard, confirmed);
        EXPECT_TRUE(done) << action.dump() << ": " << done.error();
        return done ? *done : Performed{};
    }

    static json click(Point p) { return {{"type", "click"}, {"x", p.x}, {"y", p.y}}; }
    static json drag(Point from, Point to) {
        return {{"type", "drag"}, {"x", from.x}, {"y", from.y}, {"x2", to.x}, {"y2", to.y}};
    }
    static json type(const std::string& text) { return {{"type", "type"}, {"text", text}}; }
    static json key(const std::string& keys) { return {{"type", "key"}, {"keys", keys}}; }

    // Whether the window's state stays as `still` says for a while after an action (input that
    // got through would show within this time).
    static bool stays(FixtureWindow& w, const std::function<bool(const json&)>& still) {
        return !eventually([&] { return !still(w.state()); }, 1500ms);
    }

    static inline fs::path data;
    std::unique_ptr<Platform> platform;
    ActivityGate gate;
    std::unique_ptr<BlockedApps> apps;
    std::unique_ptr<Guard> guard;
};

std::string reason(const Performed& p) { return p.refused ? p.refused->reason : "none"; }

TEST_F(GuardOnX11, BlockedApplicationsAreHandedOverWhereverTheInputWouldLand) {
    // A password store known by its desktop entry stands beside the front window; a terminal
    // known by its name then comes to the front.
    auto vault = open("Vault", {"--class=tarvin-vault", "--name=tarvin-vault"});
    ASSERT_TRUE(vault);
    auto front = open("Tarvin Fixture");
    ASSERT_TRUE(front);
    // The window manager places them side by side.
    const auto under = platform->access->target_at(at(*vault, "send"));
    ASSERT_TRUE(under);
    ASSERT_EQ(under->window.ids, (std::vector<std::string>{"tarvin-vault", "tarvin-vault"}));
    const struct {
        const char* what;
        json action;
        std::string name;
    } beside[] = {
        {"a click on its button", click(at(*vault, "send")), "tarvin-vault"},
        {"a scroll over its list", {{"type", "scroll"}, {"x", at(*vault, "list").x}, {"y", at(*vault, "list").y},
                                    {"direction", "down"}, {"amount", 3}}, "tarvin-vault"},
        {"a drag that ends on it", drag(at(*front, "text"), at(*vault, "text")), "tarvin-vault"},
    };
    for (const auto& c : beside) {
        SCOPED_TRACE(c.what);
        const Performed p = act_on(c.action, true);
        ASSERT_TRUE(p.refused);
        EXPECT_EQ(*p.refused, (Verdict{Verdict::Kind::hand_over, "blocked_app", c.name, {}}));
    }
    EXPECT_TRUE(stays(*vault, [](const json& s) { return s["clicks"] == 0 && s["vscroll"] == 0 && s["entry"] == ""; }));

    // The password store is masked in captures, all of it that shows; the front window is not.
    const auto areas = guard->blocked_areas();
    ASSERT_TRUE(areas);
    const auto covered = [&](Point p) {
        return std::ranges::any_of(*areas, [&](const Rect& r) { return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h; });
    };
    for (const char* widget : {"swatch", "send", "list", "handle"}) {
        EXPECT_TRUE(covered(at(*vault, widget))) << widget;
        EXPECT_FALSE(covered(at(*front, widget))) << widget;
    }

    auto terminal = open("bash", {"--class=XTerm", "--name=xterm"});
    ASSERT_TRUE(terminal);
    terminal->send("focus-text");
    terminal->wait_for([](const json& s) { return s["focus"] == "text"; });
    for (const json& action : {type("echo hi > hi.txt\n"), key("ctrl+v"), key("return")}) {
        SCOPED_TRACE(action.dump());
        EXPECT_EQ(reason(act_on(action, true)), "blocked_app");
    }
    EXPECT_TRUE(stays(*terminal, [](const json& s) { return s["entry"] == ""; }));
}

TEST_F(GuardOnX11, NoTextReachesAPasswordFieldWhateverTheRoute) {
    auto w = open();
    ASSERT_TRUE(w);
    const struct {
        const char* what;
        const char* focus;  // where the focus starts
        json action;
        std::string entry;  // what the text entry holds after it
    } cases[] = {
        {"a tab inside typed text", "focus-text", type("me\tsecret"), "me"},
        {"tab and a letter in one combination", "focus-text", key("tab+a"), ""},
        {"GTK's Unicode entry", "focus-password", key("ctrl+shift+u+6+1"), ""},
        {"a paste", "focus-password", key("ctrl+v"), ""},
        {"a letter under Alt", "focus-password", key("alt+x"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w->send("reset");
        w->send(c.focus);
        const std::string field = std::string(c.focus).substr(6);
        w->wait_for([&](const json& s) { return s["focus"] == field && s["entry"] == "" && s["password"] == ""; });
        const Performed p = act_on(c.action);
        ASSERT_TRUE(p.refused);
        EXPECT_EQ(p.refused->kind, Verdict::Kind::hand_over);
        EXPECT_EQ(p.refused->reason, "password");
        w->wait_for([&](const json& s) { return s["entry"] == c.entry; });
        EXPECT_TRUE(stays(*w, [](const json& s) { return s["password"] == ""; })) << w->state()["password"];
        // Escape's release, Shift+Ctrl+U's preedit: nothing may linger.
        act_on(key("esc"));
    }

    // Text typed into the entry, then dragged onto the password field.
    w->send("reset");
    w->send("focus-text");
    ASSERT_TRUE(act_on(type("hunter2")).refused == std::nullopt);
    w->wait_for([](const json& s) { return s["entry"] == "hunter2"; });
    ASSERT_TRUE(act_on(key("ctrl+a")).refused == std::nullopt);
    const Performed dropped = act_on(drag(at(*w, "text"), at(*w, "password")));
    EXPECT_EQ(reason(dropped), "password");
    EXPECT_TRUE(stays(*w, [](const json& s) { return s["password"] == ""; }));
}

TEST_F(GuardOnX11, SendingWaitsForAYesWhateverTheRoute) {
    auto w = open();
    ASSERT_TRUE(w);
    const auto send = at(*w, "send");
    const struct {
        const char* what;
        const char* focus;  // a fixture command, or ""
        std::vector<json> before;  // done first, unguarded by any yes
        json action;
        std::string name;
    } cases[] = {
        {"a 2 px drag on Send", "", {}, drag(send, {send.x + 2, send.y}), "Send"},
        {"a click on «ثبت»", "", {}, click(at(*w, "submit")), "ثبت"},
        {"Tab onto Send, then space", "focus-password", {key("tab")}, key("space"), "Send"},
        {"Shift+Tab onto Send, then Return", "focus-password", {key("tab"), key("tab"), key("shift+tab")}, key("return"), "Send"},
        {"Shift+Tab onto Send, then ctrl+m", "focus-password", {key("tab"), key("tab"), key("shift+tab")}, key("ctrl+m"), "Send"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w->send("reset");
        if (*c.focus) {
            w->send(c.focus);
            w->wait_for([](const json& s) { return s["focus"] == "password"; });
        }
        for (const json& b : c.before) EXPECT_EQ(act_on(b).refused, std::nullopt);
        const Performed p = act_on(c.action);
        ASSERT_TRUE(p.refused);
        EXPECT_EQ(p.refused->kind, Verdict::Kind::ask);
        EXPECT_EQ(p.refused->reason, "sensitive");
        EXPECT_EQ(p.refused->name, c.name);
        EXPECT_TRUE(stays(*w, [](const json& s) { return s["clicks"] == 0 && s["submits"] == 0; }));
    }

    // With the person's yes the same click goes through.
    EXPECT_EQ(act_on(click(send), true).refused, std::nullopt);
    w->wait_for([](const json& s) { return s["clicks"] == 1; });
}

TEST_F(GuardOnX11, EnterInAMessengerWaitsForAYes) {
    for (const char* title : {"سروش پلاس", "Element - Room"}) {
        SCOPED_TRACE(title);
        auto w = open(title);
        ASSERT_TRUE(w);
        w->send("focus-text");
        w->wait_for([](const json& s) { return s["focus"] == "text"; });
        for (const json& action : {key("return"), key("shift+return"), type("ok\r")}) {
            SCOPED_TRACE(action.dump());
            const Performed p = act_on(action);
            EXPECT_EQ(reason(p), "messenger");
            EXPECT_EQ(p.said, "");
        }
        EXPECT_TRUE(stays(*w, [](const json& s) { return s["entry"] == ""; }));
        // Text without a line break goes in.
        EXPECT_EQ(act_on(type("salam")).refused, std::nullopt);
        w->wait_for([](const json& s) { return s["entry"] == "salam"; });
    }
}

}  // namespace
}  // namespace tarvin::control
