// The kind a failed page call carries, and how the bridge hands it to the page.
#include <gtest/gtest.h>

#include <functional>

#include "host/core/bridge.h"
#include "host/core/command_table.h"
#include "tests/unit/host/fake_shell.h"

namespace tarvin {
namespace {

using HostHarness = test::HostDoubles;

// Each case runs in a fresh HostDoubles, so the optional `before` step and earlier calls cannot
// leak into later cases. A missing argument, a wrong type and an unknown command are all invalid.
// A denied window or address is refused, and a missing capability or window is unavailable.
TEST(CallErrorKinds, FailedCallsCarryTheKindOfTheirCause) {
    const Json click = {{"action", {{"type", "click"}, {"x", 1}, {"y", 1}}}};
    struct Case {
        const char* what;
        std::string window;
        std::string command;
        Json args;
        ErrorKind kind;
        // This runs on the harness before the call. The report case uses it to erase "main" from
        // the fake shell's visible map, so has_window("main") turns false.
        std::function<void(HostHarness&)> before = nullptr;
    } cases[] = {
        {"a command the window may not call", "main", "set_mode", {{"mode", "bar"}}, ErrorKind::refused},
        {"a command that does not exist", "main", "launch_missiles", Json::object(), ErrorKind::invalid},
        {"a missing argument", "main", "key_set", Json::object(), ErrorKind::invalid},
        {"an argument of the wrong type", "agent", "frame", {{"on", "yes"}}, ErrorKind::invalid},
        {"a key of the wrong form", "main", "key_set", {{"key", "tk_live_short"}}, ErrorKind::invalid},
        {"an address the app does not open", "main", "open_url", {{"url", "file:///etc/passwd"}}, ErrorKind::refused},
        {"an action of no known type", "agent", "perform", {{"action", {{"type", "teleport"}}}}, ErrorKind::invalid},
        {"an action before any capture", "agent", "perform", click, ErrorKind::invalid},
        {"a capture without computer control", "agent", "capture", Json::object(), ErrorKind::unavailable},
        {"a report with no main window", "agent", "report", {{"detail", nullptr}}, ErrorKind::unavailable,
         [](HostHarness& h) { h.shell.visible.erase("main"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostHarness h;
        if (c.before) c.before(h);
        const auto r = h.call(c.window, c.command, c.args);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.kind(), c.kind) << r.error();
    }
}

TEST(CallErrorKinds, MalformedAndOversizedMessagesAreInvalid) {
    // A truncated object, a JSON array instead of an object, and a text one byte over
    // max_message_bytes all fail in parse_call with the invalid kind.
    for (const std::string& text : {std::string("{"), std::string(R"(["app_version"])"),
                                    std::string(max_message_bytes + 1, '?')}) {
        const auto call = parse_call(text);
        ASSERT_FALSE(call.ok());
        EXPECT_EQ(call.kind(), ErrorKind::invalid) << call.error();
    }
}

TEST(CallErrorKinds, TheReplyCarriesTheTextAndTheKindByName) {
    struct Case {
        ErrorKind kind;
        const char* name;
    } cases[] = {
        {ErrorKind::refused, "refused"}, {ErrorKind::unavailable, "unavailable"}, {ErrorKind::lost, "lost"},
        {ErrorKind::timed_out, "timed_out"}, {ErrorKind::invalid, "invalid"},
    };
    for (const Case& c : cases) {
        // error_reply turns a failed result into an object with the error text unchanged,
        // non-ASCII included, and the kind's enumerator name as a string.
        EXPECT_EQ(error_reply(fail(c.kind, "the detail «کامل»")), (Json{{"error", "the detail «کامل»"}, {"kind", c.name}}));
    }
}

}  // namespace
}  // namespace tarvin
