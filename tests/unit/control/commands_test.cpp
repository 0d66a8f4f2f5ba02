#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "control/cells.h"
#include "control/platform/platform.h"
#include "host/core/command_table.h"
#include "tests/unit/control/fakes.h"
#include "tests/unit/host/fake_shell.h"

namespace tarvin {
namespace {

using control::testing::FakeAccess;
using control::testing::FakeClock;
using control::testing::FakePermissions;
using control::testing::FakeScreen;
using control::testing::RecordingInput;
using control::testing::ScriptedProbe;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The host's services over a platform of fakes; the fakes stay reachable through the
// observer pointers.
struct Harness {
    Harness() {
        control::testing::reset_cells();
        auto c = std::make_unique<FakeClock>();
        clock = c.get();
        auto sc = std::make_unique<FakeScreen>();
        screen = sc.get();
        screen->list = {{1, true, {0, 0, 1440, 900}}};
        auto in = std::make_unique<RecordingInput>(*clock);
        input = in.get();
        auto ac = std::make_unique<FakeAccess>();
        access = ac.get();
        auto pe = std::make_unique<FakePermissions>();
        permissions = pe.get();
        auto pr = std::make_unique<ScriptedProbe>(*clock);
        probe = pr.get();
        platform.screen = std::move(sc);
        platform.input = std::move(in);
        platform.access = std::move(ac);
        platform.permissions = std::move(pe);
        platform.probe = std::move(pr);
        platform.clock = std::move(c);
    }

    Result<Json> call(std::string_view window, std::string_view name, Json args = Json::object()) {
        const Command* command = find_command(name);
        if (auto refusal = check_call(command, name, window, args)) return *refusal;
        return command->body(services, Call{window, args});
    }

    Config config;
    test::FakeShell shell;
    test::FakeKeys keys;
    test::FakeDesktop desktop;
    AppState state;
    control::Platform platform;
    Services services{config, shell, keys, desktop, state, &platform};
    FakeClock* clock;
    FakeScreen* screen;
    RecordingInput* input;
    FakeAccess* access;
    FakePermissions* permissions;
    ScriptedProbe* probe;
};

TEST(ControlCommands, GrantsAndPlaceOfWork) {
    const struct {
        std::string_view name;
        unsigned grants;
        Runs runs;
    } cases[] = {
        {"capture", to_agent, Runs::worker},        {"perform", to_agent, Runs::worker},
        {"watch", to_agent, Runs::ui},              {"inspect", to_agent, Runs::worker},
        {"remember_front", to_agent, Runs::worker}, {"restore_front", to_agent, Runs::worker},
        {"perms", to_both, Runs::ui},               {"request_perm", to_both, Runs::worker},
        {"control_limits", to_agent, Runs::ui},
    };
    for (const auto& c : cases) {
        const Command* command = find_command(c.name);
        ASSERT_NE(command, nullptr) << c.name;
        EXPECT_EQ(command->grants, c.grants) << c.name;
        EXPECT_EQ(command->runs, c.runs) << c.name;
    }
    Harness h;
    EXPECT_THAT(h.call("main", "capture").error(), HasSubstr("not allowed"));
    EXPECT_TRUE(h.screen->captured.empty());
}

TEST(ControlCommands, CaptureAnswersTheShotAndKeepsItsGeometry) {
    Harness h;
    h.screen->pixels = {2880, 1800};
    auto shot = h.call("agent", "capture");
    ASSERT_TRUE(shot.ok()) << shot.error();
    EXPECT_EQ((*shot)["width"], 1280);
    EXPECT_EQ((*shot)["height"], 800);
    EXPECT_EQ((*shot)["app"], "Files");
    EXPECT_EQ((*shot)["title"], "Downloads");
    EXPECT_EQ((*shot)["password_focused"], true);
    EXPECT_TRUE((*shot)["jpeg"].get<std::string>().starts_with("/9j/"));  // a JPEG's first bytes
    EXPECT_EQ(h.state.geo.get(), (control::Geo{1280, 800, 0, 0, 1440, 900}));

    // A failed capture leaves the earlier geometry, which the next action still uses.
    h.screen->capture_error = "the display went away";
    EXPECT_EQ(h.call("agent", "capture").error(), "the display went away");
    EXPECT_EQ(h.state.geo.get(), (control::Geo{1280, 800, 0, 0, 1440, 900}));
    auto said = h.call("agent", "perform", {{"action", {{"type", "move"}, {"x", 640}, {"y", 400}}}});
    ASSERT_TRUE(said.ok()) << said.error();
    EXPECT_EQ(*said, "Moved the mouse to (640, 400).");
    EXPECT_EQ(h.input->log.front(), "move 720,450 q800 e(0,0)");
}

TEST(ControlCommands, NothingIsPerformedOrInspectedBeforeACapture) {
    Harness h;
    EXPECT_EQ(h.call("agent", "perform", {{"action", {{"type", "click"}, {"x", 1}, {"y", 1}}}}).error(),
              "هنوز عکسی از صفحه گرفته نشده");
    EXPECT_EQ(h.call("agent", "inspect", {{"x", 1}, {"y", 1}}).error(), "هنوز عکسی از صفحه گرفته نشده");
    EXPECT_THAT(h.input->log, IsEmpty());
    EXPECT_THAT(h.access->asked_at, IsEmpty());
    EXPECT_EQ(control::QUIET_UNTIL.load(), 0u);
}

TEST(ControlCommands, AnUndecodableActionFailsBeforeAnythingElse) {
    Harness h;  // no capture either: the decoder speaks first
    EXPECT_EQ(h.call("agent", "perform", {{"action", {{"type", "click"}, {"x", 1.5}, {"y", 1}}}}).error(),
              "invalid type: floating point `1.5`, expected i32 for field `x`");
    EXPECT_THAT(h.input->log, IsEmpty());
}

TEST(ControlCommands, InspectHitTestsWhereAClickWouldLand) {
    Harness h;
    h.state.geo.set(control::Geo{1280, 800, 0, 0, 1440, 900});
    auto e = h.call("agent", "inspect", {{"x", 640}, {"y", 400}});
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(*e, (Json{{"name", "Send"}, {"role", "push button"}, {"password", false}}));
    EXPECT_THAT(h.access->asked_at, ElementsAre(control::Point{720, 450}));
}

TEST(ControlCommands, FrontApplicationIsRememberedUntilReplaced) {
    Harness h;
    EXPECT_EQ(*h.call("agent", "restore_front"), Json(nullptr));
    EXPECT_THAT(h.access->restored, IsEmpty());

    h.access->front_pid = 4242;
    EXPECT_EQ(*h.call("agent", "remember_front"), Json(nullptr));
    h.access->front_pid = 7;  // whatever is in front now does not matter to restore
    (void)h.call("agent", "restore_front");
    (void)h.call("agent", "restore_front");
    EXPECT_THAT(h.access->restored, ElementsAre(4242, 4242));

    h.access->front_pid.reset();
    (void)h.call("agent", "remember_front");  // no focused application: forgets 4242
    (void)h.call("agent", "restore_front");
    EXPECT_THAT(h.access->restored, ElementsAre(4242, 4242));
}

TEST(ControlCommands, WithoutTheFrontWindowRememberAndRestoreDoNothingAndSaySo) {
    Harness h;
    h.platform.limits = {.esc_twice = false, .front_window = false, .pointer_moves = true};
    h.access->front_pid = 4242;
    const Json said("the front window cannot be read or raised on this desktop");
    EXPECT_EQ(*h.call("agent", "remember_front"), said);
    EXPECT_EQ(*h.call("agent", "restore_front"), said);
    EXPECT_THAT(h.access->restored, IsEmpty());
    EXPECT_FALSE(h.state.front_pid.get().has_value());
    EXPECT_EQ(*h.call("agent", "control_limits"),
              (Json{{"esc_twice", false},
                    {"front_window", false},
                    {"pointer_moves", true},
                    {"keyboard_typing", true},
                    {"permission_dialog", false}}));
}

TEST(ControlCommands, PermissionsPassThrough) {
    Harness h;
    EXPECT_EQ(*h.call("main", "perms"), (Json{{"screen", true}, {"accessibility", false}}));
    EXPECT_EQ(*h.call("agent", "request_perm", {{"kind", "screen"}}), Json(true));
    EXPECT_EQ(*h.call("main", "request_perm", {{"kind", "other"}}), Json(false));
    EXPECT_THAT(h.permissions->requested, ElementsAre("screen", "other"));
}

TEST(ControlCommands, WatchArmsWithThePointerAsExpected) {
    Harness h;
    h.probe->at = [](std::uint64_t) { return control::PointF{321.5, -10.4}; };
    EXPECT_EQ(*h.call("agent", "watch", {{"on", true}}), Json(nullptr));
    EXPECT_TRUE(control::WATCH.load());
    EXPECT_EQ(control::EXP_X.load(), 322);
    EXPECT_EQ(control::EXP_Y.load(), -10);
    EXPECT_EQ(control::QUIET_UNTIL.load(), h.clock->now_ms() + 300);

    control::QUIET_UNTIL = 5;
    (void)h.call("agent", "watch", {{"on", false}});
    EXPECT_FALSE(control::WATCH.load());
    EXPECT_EQ(control::QUIET_UNTIL.load(), 5u);  // disarming changes nothing else
    EXPECT_EQ(control::EXP_X.load(), 322);
}

TEST(ControlCommands, WithoutComputerControl) {
    Harness h;
    h.services.control = nullptr;
    h.state.geo.set(control::Geo{1, 1, 0, 0, 1, 1});
    EXPECT_EQ(h.call("agent", "capture").error(), "computer control is unavailable");
    EXPECT_EQ(h.call("agent", "perform", {{"action", {{"type", "wait"}, {"seconds", 1}}}}).error(),
              "computer control is unavailable");
    EXPECT_EQ(*h.call("main", "perms"), (Json{{"screen", false}, {"accessibility", false}}));
    EXPECT_EQ(*h.call("main", "request_perm", {{"kind", "screen"}}), Json(false));
}

}  // namespace
}  // namespace tarvin
