/*
 * Runs host commands through test::HostDoubles, whose call issues a command from a named window
 * and records what the fake shell, key store and desktop were asked to do. Each test checks both
 * the result and the window operations or events it caused. The cases cover goal and key checks,
 * window placement by report, set_mode and frame, and the bridge's refusals. They also cover key
 * storage and which addresses reach the desktop.
 */
#include <gtest/gtest.h>

#include <future>

#include "host/core/bridge.h"
#include "host/core/command_table.h"
#include "tests/unit/host/fake_shell.h"

namespace tarvin {
namespace {

using test::repeat;

// A key of the accepted form; without its first character it is refused.
const std::string good_key = "tk_live_" + std::string(40, 'a');

using HostHarness = test::HostDoubles;

// The goal is trimmed of whitespace, ideographic and no-break spaces included, and then counted in
// characters rather than bytes. Three to 2000 characters pass, so 2000 two-byte Persian letters
// pass while 2001 fail. A refused goal sends nothing to the shell.
TEST(AgentStart, GoalLengthIsCountedInCharactersAfterTrimming) {
    const std::string persian_letter = "س";
    struct Case {
        std::string goal;
        bool ok;
    } cases[] = {
        {"  ab \t", false},
        {"abc", true},
        {"\u3000abc\u00a0", true},
        {repeat("a", 2000), true},
        {repeat(persian_letter, 2000), true},
        {repeat(persian_letter, 2001), false},
        {"", false},
    };
    for (const auto& c : cases) {
        HostHarness h;
        const auto r = h.call("main", "agent_start", {{"goal", c.goal}, {"key", good_key}});
        EXPECT_EQ(r.ok(), c.ok) << c.goal.size();
        if (!c.ok) {
            EXPECT_EQ(r.error(), "کار را کوتاه و روشن بنویس");
            EXPECT_TRUE(h.shell.events.empty());
        }
    }
}

// The runner gets the trimmed goal and the unchanged key as one agent-start event; the goal is
// checked before the key, so a short goal with a bad key gets the goal's error.
TEST(AgentStart, SendsTrimmedGoalAndKeyToTheRunnerAndTestsTheGoalFirst) {
    HostHarness h;
    ASSERT_TRUE(h.call("main", "agent_start", {{"goal", "  open the site \n"}, {"key", good_key}}).ok());
    ASSERT_EQ(h.shell.events.size(), 1u);
    const auto& [target, event, payload] = h.shell.events[0];
    EXPECT_EQ(target, "agent");
    EXPECT_EQ(event, "agent-start");
    EXPECT_EQ(payload, (Json{{"goal", "open the site"}, {"key", good_key}}));

    EXPECT_EQ(h.call("main", "agent_start", {{"goal", "open"}, {"key", good_key.substr(1)}}).error(),
              "کلید نامعتبر است");
    EXPECT_EQ(h.call("main", "agent_start", {{"goal", "op"}, {"key", "short"}}).error(), "کار را کوتاه و روشن بنویس");
}

// started minimizes the main window and yields focus, and done and error restore and focus it. Any
// other detail only emits, including one whose type is not a string. The window is moved before
// the event, and the detail is forwarded unchanged. Without a main window the call fails and emits
// nothing.
TEST(Report, MovesTheMainWindowBeforeTheEventByType) {
    struct Case {
        Json detail;
        std::vector<std::string> ops;
    } cases[] = {
        {{{"type", "started"}}, {"minimize main", "yield_focus", "emit main agent"}},
        {{{"type", "done"}}, {"unminimize main", "show main", "focus main", "emit main agent"}},
        {{{"type", "error"}, {"text", "x"}}, {"unminimize main", "show main", "focus main", "emit main agent"}},
        {{{"type", "status"}, {"text", "typing"}}, {"emit main agent"}},
        {"just text", {"emit main agent"}},
        {{{"type", 3}}, {"emit main agent"}},
    };
    for (const auto& c : cases) {
        HostHarness h;
        ASSERT_TRUE(h.call("agent", "report", {{"detail", c.detail}}).ok());
        EXPECT_EQ(h.shell.ops, c.ops) << c.detail.dump();
        EXPECT_EQ(std::get<2>(h.shell.events.at(0)), c.detail);
    }
    HostHarness h;
    h.shell.visible.erase("main");
    EXPECT_EQ(h.call("agent", "report", {{"detail", nullptr}}).error(), "no main window");
    EXPECT_TRUE(h.shell.events.empty());
}

// The bar is 520 by 60, at x (1440 − 520) / 2 = 460 and 12 from the top, and it never takes focus.
// Without a height, the dialog takes its most, 660, centred at (900 − 660) / 2 = 120. It keeps 30
// from the display's edges, so on a 700 display it is 640 tall at 30. Mode names ignore case.
TEST(SetMode, PlacesTheBarBelowTheTopEdgeAndTheDialogInTheMiddle) {
    struct Case {
        std::string mode;
        int display_h;
        std::vector<std::string> ops;
    } cases[] = {
        {"bar", 900, {"size agent 520x60", "move agent 460,12", "takes_focus agent 0",
          "show agent", "yield_focus", "on_top agent 1"}},
        {"BAR", 900, {"size agent 520x60", "move agent 460,12", "takes_focus agent 0",
          "show agent", "yield_focus", "on_top agent 1"}},
        {"dialog", 900, {"size agent 540x660", "move agent 450,120", "takes_focus agent 1",
          "show agent", "focus agent", "on_top agent 1"}},
        {"dialog", 700, {"size agent 540x640", "move agent 450,30", "takes_focus agent 1",
          "show agent", "focus agent", "on_top agent 1"}},
        {"hidden", 900, {"hide agent", "yield_focus"}},
    };
    for (const auto& c : cases) {
        HostHarness h;
        h.shell.primary = Monitor{0, 0, 1440, c.display_h, 1.0};
        ASSERT_TRUE(h.call("agent", "set_mode", {{"mode", c.mode}}).ok());
        EXPECT_EQ(h.shell.ops, c.ops) << c.mode;
    }
}

// The page measures its dialog's content; the window takes that height, rounded up, within its
// least and most heights, and stays centred.
TEST(SetMode, DialogTakesTheHeightOfItsContent) {
    // Traced: 299.2 rounds up to 300, centred at (900 − 300) / 2 = 300. A height of 50 is raised
    // to the least, 160, and 2000 is cut to 660, or to 500 − 60 = 440 on a 500 display. On a 200
    // display even the least gives way to 140.
    struct Case {
        Json height;
        int display_h;
        std::string size, move;
    } cases[] = {
        {300, 900, "size agent 540x300", "move agent 450,300"},
        {299.2, 900, "size agent 540x300", "move agent 450,300"},
        {50, 900, "size agent 540x160", "move agent 450,370"},
        {2000, 900, "size agent 540x660", "move agent 450,120"},
        {2000, 500, "size agent 540x440", "move agent 450,30"},
        {0, 200, "size agent 540x140", "move agent 450,30"},
    };
    for (const auto& c : cases) {
        HostHarness h;
        h.shell.primary = Monitor{0, 0, 1440, c.display_h, 1.0};
        ASSERT_TRUE(h.call("agent", "set_mode", {{"mode", "dialog"}, {"height", c.height}}).ok()) << c.height;
        EXPECT_EQ(h.shell.ops.at(0), c.size) << c.height << " on " << c.display_h;
        EXPECT_EQ(h.shell.ops.at(1), c.move) << c.height << " on " << c.display_h;
    }
    // A height that is not a non-negative number is refused before any window is touched.
    for (const Json& bad : {Json("300"), Json(-1), Json(nullptr), Json::array()}) {
        HostHarness h;
        EXPECT_EQ(h.call("agent", "set_mode", {{"mode", "dialog"}, {"height", bad}}).error(), "invalid height") << bad;
        EXPECT_TRUE(h.shell.ops.empty()) << bad;
    }
}

// On a display scaled by two, the positions match the 1440 by 900 case, so sizes are in points; an
// already visible bar is not shown again but still yields focus and stays on top.
TEST(SetMode, BarAlreadyVisibleIsNotShownAgainAndScaledDisplaysUsePoints) {
    HostHarness h;
    h.shell.visible["agent"] = true;
    h.shell.primary = Monitor{0, 0, 2880, 1800, 2.0};
    ASSERT_TRUE(h.call("agent", "set_mode", {{"mode", "bar"}}).ok());
    EXPECT_EQ(h.shell.ops,
              (std::vector<std::string>{"size agent 520x60", "move agent 460,12", "takes_focus agent 0",
                "yield_focus", "on_top agent 1"}));
}

// Without a primary monitor, the window's own monitor is used, offset by its left edge: 1440 +
// (1000 − 520) / 2 = 1680; with no monitor at all, the call fails.
TEST(SetMode, FallsBackToTheWindowsDisplayThenFails) {
    HostHarness h;
    h.shell.primary.reset();
    h.shell.current = Monitor{1440, 0, 1000, 800, 1.0};
    ASSERT_TRUE(h.call("agent", "set_mode", {{"mode", "bar"}}).ok());
    EXPECT_EQ(h.shell.ops.at(1), "move agent 1680,12");
    h.shell.current.reset();
    EXPECT_EQ(h.call("agent", "set_mode", {{"mode", "bar"}}).error(), "no monitor");
}

// The strips are 4 points wide along each edge of the display, and each lets the mouse through.
// Turning the frame off closes them even without an agent window, but turning it on needs an agent
// window and then a monitor.
TEST(Frame, BuildsFourStripsAndReplacesOrClosesThem) {
    HostHarness h;
    ASSERT_TRUE(h.call("agent", "frame", {{"on", true}}).ok());
    EXPECT_EQ(h.shell.ops, (std::vector<std::string>{
                               "frame frame-t 0,0 1440x4", "ignore_mouse frame-t",
                               "frame frame-b 0,896 1440x4", "ignore_mouse frame-b",
                               "frame frame-l 0,0 4x900", "ignore_mouse frame-l",
                               "frame frame-r 1436,0 4x900", "ignore_mouse frame-r"}));
    h.shell.ops.clear();
    h.shell.visible.erase("agent");
    EXPECT_TRUE(h.call("agent", "frame", {{"on", false}}).ok());
    EXPECT_EQ(h.shell.ops, (std::vector<std::string>{"close frame-t", "close frame-b", "close frame-l", "close frame-r"}));
    EXPECT_EQ(h.call("agent", "frame", {{"on", true}}).error(), "no agent window");
    h.shell.visible["agent"] = false;
    h.shell.primary.reset();
    EXPECT_EQ(h.call("agent", "frame", {{"on", true}}).error(), "no monitor");
}

// Each refusal names the command, and for arguments the argument too, and the command's body never
// runs: no window operation happens and no key is stored.
TEST(Bridge, RefusesUngrantedUnknownAndMistypedCallsBeforeTheBody) {
    struct Case {
        std::string window;
        std::string command;
        Json args;
        std::string error;
    } cases[] = {
        {"agent", "key_get", Json::object(), "key_get not allowed on window agent"},
        {"main", "set_mode", {{"mode", "bar"}}, "set_mode not allowed on window main"},
        {"frame-t", "app_version", Json::object(), "app_version not allowed on window frame-t"},
        {"main", "launch_missiles", Json::object(), "command launch_missiles not found"},
        {"main", "key_set", Json::object(),
         "invalid args `key` for command `key_set`: command key_set missing required key key"},
        {"main", "key_set", {{"key", 5}}, "invalid args `key` for command `key_set`: invalid type: expected a string"},
        {"agent", "frame", {{"on", "yes"}}, "invalid args `on` for command `frame`: invalid type: expected a boolean"},
    };
    for (const auto& c : cases) {
        HostHarness h;
        const auto r = h.call(c.window, c.command, c.args);
        ASSERT_FALSE(r.ok()) << c.command;
        EXPECT_EQ(r.error(), c.error);
        EXPECT_TRUE(h.shell.ops.empty());
        EXPECT_FALSE(h.keys.stored);
    }
}

// With a real Executor, the answer comes through the callback on a worker thread, so each answer
// is awaited through a promise.
TEST(Bridge, WorkerCommandsAnswerFromAWorkerThread) {
    HostHarness h;
    Executor workers(2);
    Bridge bridge(h.services, workers);
    std::promise<Result<Json>> answer;
    bridge.invoke("agent", "set_mode", Json{{"mode", "hidden"}}, [&](Result<Json> r) { answer.set_value(std::move(r)); });
    auto result = answer.get_future().get();
    EXPECT_TRUE(result.ok());
    std::promise<Result<Json>> version;
    bridge.invoke("agent", "app_version", Json::object(), [&](Result<Json> r) { version.set_value(std::move(r)); });
    EXPECT_EQ(version.get_future().get().value(), "0.4.0");
}

// {"command":"report","args":{"detail":[[...]]}} with `arrays` nested arrays: the message
// nests arrays + 2 levels.
std::string nested_report(int arrays) {
    return R"({"command":"report","args":{"detail":)" + repeat("[", arrays) + repeat("]", arrays) + "}}";
}

// Depth counts the two object levels as well, so 63 arrays make 65 levels and are refused.
// Duplicate keys are refused at any depth, and so are trailing text, a message that is not an
// object and one without a command.
TEST(Bridge, MessagesAreRefusedWhenTooDeepRepeatedOrMalformed) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {nested_report(63), "malformed call: nested deeper than 64 levels"},
        {nested_report(100000), "malformed call: nested deeper than 64 levels"},
        {R"({"command":"perform","args":{"action":{"type":"click","x":10,"y":20,"x":900}}})",
         "malformed call: duplicate field `x`"},
        {R"({"command":"report","args":{"detail":[{"a":1},{"b":{"c":1,"c":1}}]}})",
         "malformed call: duplicate field `c`"},
        {R"({"command":"app_version","command":"relaunch"})", "malformed call: duplicate field `command`"},
        {R"({"command":"app_version"} {})", "malformed call: "},
        {R"(["app_version"])", "malformed call"},
        {R"({"args":{}})", "malformed call"},
    };
    for (const auto& c : cases) {
        const auto call = parse_call(c.text);
        ASSERT_FALSE(call.ok()) << c.text.substr(0, 80);
        EXPECT_TRUE(call.error().starts_with(c.error)) << call.error();
    }
}

// At exactly 64 levels the message is accepted, and its detail reaches the report event whole. A
// call without args gets an empty object, and string arguments arrive as sent.
TEST(Bridge, AcceptedMessagesReachTheBodyWhole) {
    HostHarness h;
    auto deepest = parse_call(nested_report(62));
    ASSERT_TRUE(deepest.ok()) << deepest.error();
    ASSERT_TRUE(h.call("agent", deepest->command, deepest->args).ok());
    ASSERT_EQ(h.shell.events.size(), 1u);
    EXPECT_EQ(std::get<2>(h.shell.events[0]), deepest->args.at("detail"));

    auto bare = parse_call(R"({"command":"app_version"})");
    ASSERT_TRUE(bare.ok());
    EXPECT_EQ(bare->args, Json::object());
    EXPECT_EQ(h.call("main", bare->command, bare->args).value(), "0.4.0");

    const auto download = parse_call(R"({"command":"save_download","args":{"name":"a.png","data":"TWFu"}})");
    ASSERT_TRUE(download.ok());
    EXPECT_EQ(download->args, (Json{{"name", "a.png"}, {"data", "TWFu"}}));
}

TEST(Bridge, MessagesOverTheLimitAreRefusedUnread) {
    // At the limit the text is read (and found malformed at its first byte); one byte more and
    // it is refused before the parser sees it.
    std::string text(max_message_bytes, '?');
    EXPECT_TRUE(parse_call(text).error().starts_with("malformed call: ")) << parse_call(text).error();
    text.push_back('?');
    EXPECT_EQ(parse_call(text).error(), "پیام بزرگ‌تر از ۶۴ مگابایت است و پذیرفته نشد");
}

// A key of the wrong form is refused and the stored key is kept; clearing twice succeeds both
// times, after which key_get answers null.
TEST(Keys, SetRefusesBadKeysAndKeepsTheStoredOne) {
    HostHarness h;
    ASSERT_TRUE(h.call("main", "key_set", {{"key", good_key}}).ok());
    EXPECT_EQ(h.call("main", "key_get", Json::object()).value(), good_key);
    EXPECT_EQ(h.call("main", "key_set", {{"key", "tk_live_xyz"}}).error(), "کلید نامعتبر است");
    EXPECT_EQ(h.keys.stored, good_key);
    ASSERT_TRUE(h.call("main", "key_clear", Json::object()).ok());
    ASSERT_TRUE(h.call("main", "key_clear", Json::object()).ok());
    EXPECT_TRUE(h.call("main", "key_get", Json::object()).value().is_null());
}

// key_get answers null for a stored value not of the accepted form, and leaves that value in the
// store.
TEST(Keys, GetAnswersNullForAStoredValueOfTheWrongForm) {
    HostHarness h;
    h.keys.stored = "hunter2-from-another-program";
    EXPECT_TRUE(h.call("main", "key_get", Json::object()).value().is_null());
    EXPECT_EQ(h.keys.stored, "hunter2-from-another-program");
}

// Only https paths on the service's host, queries included, and the security settings address
// pass. The bare host, plain http, a longer host that begins with the service's name, and file
// addresses are refused with one message and open nothing.
TEST(OpenUrl, AcceptsOnlyTheServiceAndTheSecuritySettings) {
    struct Case {
        std::string url;
        bool ok;
    } cases[] = {
        {"https://tarvin.example/download", true},
        {"https://tarvin.example/app/credits", true},
        {"https://tarvin.example/connect/desktop?state=ab12", true},
        {"x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture", true},
        {"https://tarvin.example", false},
        {"http://tarvin.example/download", false},
        {"https://tarvin.example.evil.test/", false},
        {"file:///etc/passwd", false},
    };
    for (const auto& c : cases) {
        HostHarness h;
        const auto r = h.call("main", "open_url", {{"url", c.url}});
        EXPECT_EQ(r.ok(), c.ok) << c.url;
        if (!c.ok) {
            EXPECT_EQ(r.error(), "آدرس مجاز نیست");
        }
        EXPECT_EQ(h.desktop.opened.size(), c.ok ? 1u : 0u);
    }
}

// Links in replies go to the browser only as plain web addresses, from the main window only.
TEST(OpenLink, AcceptsOnlyWebAddresses) {
    // Scheme case is ignored, and a bracketed IPv6 host with a port passes. Other schemes,
    // credentials, spaces, control characters, an empty host and a very long address are refused.
    struct Case {
        std::string url;
        bool ok;
    } cases[] = {
        {"https://example.org/a?b=c#d", true},
        {"HTTP://example.org", true},
        {"https://[::1]:8080/", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"tarvin://auth?key=x", false},
        {"https://user:pw@example.org/", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n", false},
        {"https://example.org/\x01", false},
        {"https://", false},
        {"https:///path", false},
        {"https://" + std::string(2100, 'a'), false},
    };
    for (const auto& c : cases) {
        HostHarness h;
        const auto r = h.call("main", "open_link", {{"url", c.url}});
        EXPECT_EQ(r.ok(), c.ok) << c.url;
        EXPECT_EQ(h.desktop.opened.size(), c.ok ? 1u : 0u) << c.url;
    }
    // From the agent window even a plain web address is refused and opens nothing.
    HostHarness h;
    EXPECT_FALSE(h.call("agent", "open_link", {{"url", "https://example.org/"}}).ok());
    EXPECT_TRUE(h.desktop.opened.empty());
}

}  // namespace
}  // namespace tarvin
