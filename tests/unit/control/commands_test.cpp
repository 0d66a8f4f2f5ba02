/*
 * Runs host commands through a harness of fakes and checks what each one answers and what it
 * leaves behind. Each test builds a Harness and sends commands with h.call under a caller name,
 * "main" or "agent", then reads the fakes' logs and the host state. The capture command stores a
 * geometry in h.state.geo, and perform and inspect map the page's coordinates through it, so most
 * action tests either capture first or set that geometry by hand. The watcher, the stop request
 * and the remembered front process live in the host's activity gate and state, so they carry over
 * from one call to the next.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "control/guard/guard.h"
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

// The host's services over a platform of fakes, with no desktop entries.
struct Harness : test::HostDoubles, control::testing::FakePlatform {
    // HostDoubles is listed as a base before FakePlatform, so its activity gate already exists
    // when FakePlatform hands it to the recording synthesizers; the services then point at this
    // platform and guard.
    Harness() : FakePlatform(activity) {
        services.control = &platform;
        services.guard = &guard;
    }
    // Bases are built before members, so clock and access are set by the time apps and guard use
    // them. apps is declared before guard, so it exists when guard takes it.
    control::BlockedApps apps{[] { return control::AppCatalog{}; }, *clock};
    control::Guard guard{*access, apps, *clock};
};

// Each command's grants and the thread it runs on are read from the command table. The harness
// part then checks that a refused caller never reaches the screen.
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
    // capture is granted to the agent only, so the main caller is refused and no display is
    // captured.
    EXPECT_THAT(h.call("main", "capture").error(), HasSubstr("not allowed"));
    EXPECT_TRUE(h.screen->captured.empty());
}

// The display is 1440x900 points with 2880x1800 pixels, and the shot comes back as 1280x800. The
// geometry keeps both sizes, Geo{1280, 800, 0, 0, 1440, 900}, for later actions.
TEST(ControlCommands, CaptureAnswersTheShotAndKeepsItsGeometry) {
    Harness h;
    h.screen->pixels = {2880, 1800};
    auto shot = h.call("agent", "capture");
    ASSERT_TRUE(shot.ok()) << shot.error();
    EXPECT_EQ((*shot)["width"], 1280);
    EXPECT_EQ((*shot)["height"], 800);
    // The app, title and password flag come from FakeAccess's default focus, which has a password
    // field focused.
    EXPECT_EQ((*shot)["app"], "Files");
    EXPECT_EQ((*shot)["title"], "Downloads");
    EXPECT_EQ((*shot)["password_focused"], true);
    EXPECT_TRUE((*shot)["jpeg"].get<std::string>().starts_with("/9j/"));  // a JPEG's first bytes
    EXPECT_EQ(h.state.geo.get(), (control::Geo{1280, 800, 0, 0, 1440, 900}));

    // A desktop whose windows cannot be read gives no picture: a password store might show.
    h.access->shown = std::nullopt;
    // Setting shown to nullopt means the window list could not be read, which is not the same as
    // an empty list. The empty list is put back right after so that it does not affect the later
    // checks.
    EXPECT_EQ(h.call("agent", "capture").error(), "پنجره‌های روی صفحه خوانده نشد");
    h.access->shown = std::vector<control::StackedWindow>{};
    // Nor does one where the app's own windows cannot be found: they might show the chat.
    h.shell.own_frames = std::nullopt;
    EXPECT_EQ(h.call("agent", "capture").error(), "پنجره‌های روی صفحه خوانده نشد");
    // Neither refused capture replaced the geometry the first capture stored.
    EXPECT_EQ(h.state.geo.get(), (control::Geo{1280, 800, 0, 0, 1440, 900}));
    h.shell.own_frames = std::vector<WindowFrame>{};

    // A failed capture leaves the earlier geometry, which the next action still uses.
    h.screen->capture_error = "the display went away";
    EXPECT_EQ(h.call("agent", "capture").error(), "the display went away");
    EXPECT_EQ(h.state.geo.get(), (control::Geo{1280, 800, 0, 0, 1440, 900}));
    // Moving to (640, 400) in shot pixels lands at (720, 450) in display points: 640 * 1440 / 1280
    // = 720 and 400 * 900 / 800 = 450. The record also shows the gate's quiet time at now + 800
    // and the expected point (0, 0).
    auto said = h.call("agent", "perform", {{"action", {{"type", "move"}, {"x", 640}, {"y", 400}}}});
    ASSERT_TRUE(said.ok()) << said.error();
    EXPECT_EQ(*said, "Moved the mouse to (640, 400).");
    EXPECT_EQ(h.input->log.front(), "move 720,450 q800 e(0,0)");
}

// With no geometry stored, both commands refuse before making a synthesizer or asking for an
// element. The activity gate's quiet time also stays at 0.
TEST(ControlCommands, NothingIsPerformedOrInspectedBeforeACapture) {
    Harness h;
    EXPECT_EQ(h.call("agent", "perform", {{"action", {{"type", "click"}, {"x", 1}, {"y", 1}}}}).error(),
              "هنوز عکسی از صفحه گرفته نشده");
    EXPECT_EQ(h.call("agent", "inspect", {{"x", 1}, {"y", 1}}).error(), "هنوز عکسی از صفحه گرفته نشده");
    EXPECT_THAT(h.input->log, IsEmpty());
    EXPECT_THAT(h.access->asked_at, IsEmpty());
    EXPECT_EQ(h.activity.quiet_until(), 0u);
}

// A non-integer x is rejected by the action decoder with its own message, before the missing
// capture would be reported.
TEST(ControlCommands, AnUndecodableActionFailsBeforeAnythingElse) {
    Harness h;  // no capture either: the decoder speaks first
    EXPECT_EQ(h.call("agent", "perform", {{"action", {{"type", "click"}, {"x", 1.5}, {"y", 1}}}}).error(),
              "invalid type: floating point `1.5`, expected i32 for field `x`");
    EXPECT_THAT(h.input->log, IsEmpty());
}

// The geometry is set directly rather than captured. The element is looked up at the mapped point
// (720, 450), not at the page's (640, 400).
TEST(ControlCommands, InspectHitTestsWhereAClickWouldLand) {
    Harness h;
    h.state.geo.set(control::Geo{1280, 800, 0, 0, 1440, 900});
    auto e = h.call("agent", "inspect", {{"x", 640}, {"y", 400}});
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(*e, (Json{{"name", "Send"}, {"role", "push button"}, {"password", false}}));
    EXPECT_THAT(h.access->asked_at, ElementsAre(control::Point{720, 450}));
}

// FakeAccess's default element is a "Send" push button, so the guard asks first. The refusal is a
// successful answer, not an error, so the page can show it.
TEST(ControlCommands, TheGuardsRefusalsReachThePageAsAnswers) {
    Harness h;
    h.state.geo.set(control::Geo{1280, 800, 0, 0, 1440, 900});
    const Json click = {{"type", "click"}, {"x", 640}, {"y", 400}};
    EXPECT_EQ(*h.call("agent", "perform", {{"action", click}}),
              (Json{{"refused", "ask"}, {"reason", "sensitive"}, {"name", "Send"}, {"role", "push button"}, {"done", ""}}));
    // The only record is the synthesizer's destructor, so one was made and then dropped without
    // any input reaching it.
    EXPECT_THAT(h.input->log, ElementsAre("discarded"));
    EXPECT_EQ(*h.call("agent", "perform", {{"action", click}, {"confirmed", true}}), "Clicked at (640, 400).");

    // A yes never lets text into a password field, nor input into a terminal.
    const Json typing = {{"action", {{"type", "type"}, {"text", "secret"}}}, {"confirmed", true}};
    // The default focus has a password field focused, so confirmed typing is handed over to the
    // person rather than asked about again.
    EXPECT_EQ(*h.call("agent", "perform", typing),
              (Json{{"refused", "hand_over"}, {"reason", "password"}, {"name", ""}, {"role", ""}, {"done", ""}}));
    // With no desktop entries in the catalog, a focused xterm is still refused as a blocked app.
    // This holds even for a confirmed click, and the refusal names the window.
    h.access->answer = {"xterm", "bash", false};
    EXPECT_EQ((*h.call("agent", "perform", typing))["reason"], "blocked_app");
    EXPECT_EQ((*h.call("agent", "perform", {{"action", click}, {"confirmed", true}}))["name"], "xterm");
}

TEST(ControlCommands, FrontApplicationIsRememberedUntilReplaced) {
    Harness h;
    // Before anything is remembered, restore answers null and raises nothing.
    EXPECT_EQ(*h.call("agent", "restore_front"), Json(nullptr));
    EXPECT_THAT(h.access->restored, IsEmpty());

    h.access->front_pid = 4242;
    EXPECT_EQ(*h.call("agent", "remember_front"), Json(nullptr));
    // restore raises the remembered process, 4242, on every call, whatever is in front at that
    // moment.
    h.access->front_pid = 7;  // whatever is in front now does not matter to restore
    (void)h.call("agent", "restore_front");
    (void)h.call("agent", "restore_front");
    EXPECT_THAT(h.access->restored, ElementsAre(4242, 4242));

    // When nothing is focused, remember clears the stored process, so the next restore raises
    // nothing and the log keeps its two earlier entries.
    h.access->front_pid.reset();
    (void)h.call("agent", "remember_front");  // no focused application: forgets 4242
    (void)h.call("agent", "restore_front");
    EXPECT_THAT(h.access->restored, ElementsAre(4242, 4242));
}

// With the front_window limit off, both commands answer with the same sentence, neither reads nor
// stores a process, and control_limits reports the limits as set.
TEST(ControlCommands, WithoutTheFrontWindowRememberAndRestoreDoNothingAndSaySo) {
    Harness h;
    h.platform.limits = {.esc_twice = false, .front_window = false, .pointer_moves = true};
    h.access->front_pid = 4242;
    const Json said("the front window cannot be read or raised on this desktop");
    EXPECT_EQ(*h.call("agent", "remember_front"), said);
    EXPECT_EQ(*h.call("agent", "restore_front"), said);
    EXPECT_THAT(h.access->restored, IsEmpty());
    EXPECT_FALSE(h.state.front_pid.get().has_value());
    // The three fields set above come back unchanged, next to the four others this answer carries.
    EXPECT_EQ(*h.call("agent", "control_limits"),
              (Json{{"esc_twice", false},
                    {"front_window", false},
                    {"pointer_moves", true},
                    {"element_names", true},
                    {"keyboard_typing", true},
                    {"permission_dialog", false},
                    {"silent_grant", false}}));
}

// perms is granted to both callers. A request for "screen" answers the screen permission, and any
// other kind answers the accessibility one, as FakePermissions does.
TEST(ControlCommands, PermissionsPassThrough) {
    Harness h;
    EXPECT_EQ(*h.call("main", "perms"), (Json{{"screen", true}, {"accessibility", false}}));
    EXPECT_EQ(*h.call("agent", "request_perm", {{"kind", "screen"}}), Json(true));
    EXPECT_EQ(*h.call("main", "request_perm", {{"kind", "other"}}), Json(false));
    EXPECT_THAT(h.permissions->requested, ElementsAre("screen", "other"));
}

// The pointer at (321.5, -10.4) becomes the expected point (322, -10), rounded to the nearest
// whole point, and a quiet time of 300 ms from now is set.
TEST(ControlCommands, WatchArmsWithThePointerAsExpected) {
    Harness h;
    h.probe->at = [](std::uint64_t) { return control::PointF{321.5, -10.4}; };
    EXPECT_EQ(*h.call("agent", "watch", {{"on", true}}), Json(nullptr));
    EXPECT_TRUE(h.activity.armed());
    EXPECT_EQ(h.activity.expected_x(), 322);
    EXPECT_EQ(h.activity.expected_y(), -10);
    EXPECT_EQ(h.activity.quiet_until(), h.clock->now_ms() + 300);

    // The quiet time is moved to 5 first so the check below can tell whether disarming touches it.
    h.activity.set_quiet_until(5);
    (void)h.call("agent", "watch", {{"on", false}});
    EXPECT_FALSE(h.activity.armed());
    EXPECT_EQ(h.activity.quiet_until(), 5u);  // disarming changes nothing else
    EXPECT_EQ(h.activity.expected_x(), 322);
}

// The bar and the frame go on the display that captures take, from the capture's own list,
// even where the shell sees the displays otherwise (a monitor that holds no output is one
// XRandR lists and GDK does not); the shell's scale turns its pixels into points.
TEST(ControlCommands, TheBarAndTheFrameSitOnTheCapturedDisplay) {
    // The agent window is hidden so that set_mode and frame only place it, which the shell's ops
    // record.
    Harness h;
    h.shell.visible["agent"] = false;
    // Each display entry is an id, a main flag and a pixel rectangle. Display 2 is the main one
    // here, even though the shell's primary monitor is the first 1920x1080 area.
    h.screen->list = {{1, false, {0, 0, 1920, 1080}}, {2, true, {1920, 0, 2880, 1800}}};
    h.shell.primary = Monitor{0, 0, 1920, 1080, 2.0};
    ASSERT_TRUE(h.call("agent", "set_mode", {{"mode", "bar"}}).ok());
    ASSERT_TRUE(h.call("agent", "frame", {{"on", true}}).ok());
    // At the shell's scale of 2.0, display 2's origin of 1920 pixels becomes 960 points and its
    // 2880 width becomes 1440. The right edge line is therefore 4 points wide at 960 + 1440 - 4 =
    // 2396.
    EXPECT_THAT(h.shell.ops, ::testing::IsSupersetOf({"move agent 1420,12", "frame frame-t 960,0 1440x4",
                                                      "frame frame-r 2396,0 4x900"}));

    // Without any main display the capture takes the first, and so does the bar.
    h.shell.ops.clear();
    // Neither display is marked main. The bar lands on the first one, whose left edge is at x =
    // 100 with a scale of 1.0.
    h.screen->list = {{1, false, {100, 0, 1000, 800}}, {2, false, {1100, 0, 1000, 800}}};
    h.shell.primary = Monitor{0, 0, 1000, 800, 1.0};
    ASSERT_TRUE(h.call("agent", "set_mode", {{"mode", "bar"}}).ok());
    EXPECT_EQ(h.shell.ops.at(1), "move agent 340,12");
}

// The capture stores a geometry so that typing is refused only by the stop, and watch arms the
// watcher before main asks for the stop.
TEST(ControlCommands, AStopEndsTypingUntilTheWatcherIsArmedAgain) {
    Harness h;
    ASSERT_TRUE(h.call("agent", "capture").ok());
    const Json hello = {{"action", {{"type", "type"}, {"text", "hello"}}}};
    (void)h.call("agent", "watch", {{"on", true}});
    ASSERT_TRUE(h.call("main", "agent_stop").ok());
    EXPECT_TRUE(h.activity.stop_requested());
    EXPECT_EQ(h.call("agent", "perform", hello).error(), "تایپ با درخواست توقف نیمه‌کاره ماند");
    // The synthesizer was made and dropped without recording a type call, because the stop request
    // was already set.
    EXPECT_THAT(h.input->log, ElementsAre("discarded"));

    // The next task's countdown ends by arming the watcher: its typing is not cut short.
    (void)h.call("agent", "watch", {{"on", false}});
    // Disarming leaves the stop request standing. Only arming the watcher clears it.
    EXPECT_TRUE(h.activity.stop_requested());
    (void)h.call("agent", "watch", {{"on", true}});
    EXPECT_FALSE(h.activity.stop_requested());
    // The password field is unfocused so the guard lets the second typing through, and "hello" is
    // reported as 5 characters.
    h.access->answer.password_focused = false;
    EXPECT_EQ(*h.call("agent", "perform", hello), "Typed 5 characters.");
}

// With no control service, capture and perform fail with the same message. perms reports every
// permission as missing, and requests answer false.
TEST(ControlCommands, WithoutComputerControl) {
    Harness h;
    h.services.control = nullptr;
    // A geometry is set so that perform's failure can only come from the missing service, not from
    // a missing capture.
    h.state.geo.set(control::Geo{1, 1, 0, 0, 1, 1});
    EXPECT_EQ(h.call("agent", "capture").error(), "computer control is unavailable");
    EXPECT_EQ(h.call("agent", "perform", {{"action", {{"type", "wait"}, {"seconds", 1}}}}).error(),
              "computer control is unavailable");
    EXPECT_EQ(*h.call("main", "perms"), (Json{{"screen", false}, {"accessibility", false}}));
    EXPECT_EQ(*h.call("main", "request_perm", {{"kind", "screen"}}), Json(false));
}

}  // namespace
}  // namespace tarvin
