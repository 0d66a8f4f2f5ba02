/*
 * Tests for the notify and set_zoom commands, run through test::HostDoubles. A FakeNotifier
 * records the notices it is sent or fails with a chosen message. NoticeHarness wires it into the
 * doubles' services, so each test can call "notify" from a named window and inspect what reached
 * the notifier. The checks cover trimming, refusal reasons, truncation by characters, the
 * service's own failure, a missing service, and the zoom range and window permission.
 */
#include <gtest/gtest.h>

#include "host/core/commands/notice_commands.h"
#include "host/core/commands/window_commands.h"
#include "tests/unit/host/fake_shell.h"

namespace tarvin {
namespace {

using test::repeat;

// Records every notice it accepts; while refuse holds a message, send fails with
// ErrorKind::unavailable and that message and records nothing.
class FakeNotifier final : public Notifier {
public:
    std::vector<Notice> sent;
    std::optional<std::string> refuse;
    Result<void> send(const Notice& notice) override {
        if (refuse) return fail(ErrorKind::unavailable, *refuse);
        sent.push_back(notice);
        return {};
    }
};

struct NoticeHarness : test::HostDoubles {
    FakeNotifier notifier;
    // Points the shared services at this harness's own member, so the pointer is only good while
    // the harness lives.
    NoticeHarness() { services.notifier = &notifier; }
    Result<Json> notify(std::string_view window, Json args) { return call(window, "notify", std::move(args)); }
};

// Builds the four-key argument object; body defaults to empty, so a test that must omit the key
// writes the object out in full, as the last refusal row does.
Json notice(std::string kind, std::string target, std::string title, std::string body = "") {
    return {{"kind", std::move(kind)}, {"target", std::move(target)}, {"title", std::move(title)}, {"body", std::move(body)}};
}

TEST(Notify, SendsWhatTheMainWindowAsksForTrimmed) {
    NoticeHarness h;
    ASSERT_TRUE(h.notify("main", notice("chat", "lq3x9ab12", "  پاسخ آماده است \n", " سلام ")).ok());
    ASSERT_EQ(h.notifier.sent.size(), 1u);
    const Notice& n = h.notifier.sent[0];
    EXPECT_EQ(n.kind, "chat");
    EXPECT_EQ(n.target, "lq3x9ab12");
    EXPECT_EQ(n.title, "پاسخ آماده است");
    EXPECT_EQ(n.body, "سلام");
}

// A target is refused when empty, when it holds "/" or a space, or at 129 characters, while 128
// characters pass in the truncation test below; a title of only white space counts as missing.
TEST(Notify, RefusesWhatItCannotCarryAndSendsNothing) {
    struct Case {
        const char* window;
        Json args;
        std::string error;
    } cases[] = {
        {"agent", notice("chat", "c1", "t"), "notify not allowed on window agent"},
        {"main", notice("mail", "c1", "t"), "unknown notice kind"},
        {"main", notice("chat", "", "t"), "invalid notice target"},
        {"main", notice("image", "job/1", "t"), "invalid notice target"},
        {"main", notice("video", "a b", "t"), "invalid notice target"},
        {"main", notice("task", repeat("a", 129), "t"), "invalid notice target"},
        {"main", notice("chat", "c1", " \t "), "a notice needs a title"},
        {"main", {{"kind", "chat"}, {"target", "c1"}, {"title", "t"}},
         "invalid args `body` for command `notify`: command notify missing required key body"},
    };
    for (const auto& c : cases) {
        // A fresh harness per row, so sends from one row cannot hide another's; sent must stay
        // empty whichever check refused.
        NoticeHarness h;
        const auto r = h.notify(c.window, c.args);
        ASSERT_FALSE(r.ok()) << c.args.dump();
        EXPECT_EQ(r.error(), c.error) << c.args.dump();
        EXPECT_TRUE(h.notifier.sent.empty());
    }
}

// An 81-letter title becomes notice_title_max - 1 letters plus "…", while a 200-letter body is cut
// to exactly notice_body_max letters with no ellipsis. Each letter is several UTF-8 bytes, so a
// cut by bytes would not match these expectations.
TEST(Notify, CutsLongTextsByCharactersWithAnEllipsis) {
    NoticeHarness h;
    const std::string letter = "س";
    ASSERT_TRUE(h.notify("main", notice("task", repeat("a", 128), repeat(letter, 81), repeat(letter, 200))).ok());
    const Notice& n = h.notifier.sent.at(0);
    EXPECT_EQ(n.title, repeat(letter, notice_title_max - 1) + "…");
    EXPECT_EQ(n.body, repeat(letter, notice_body_max));
}

// The notifier's own refusal text is passed on unchanged; once the service pointer is cleared, the
// command fails with its own message instead.
TEST(Notify, PassesTheServicesFailureOnAndFailsWithoutOne) {
    NoticeHarness h;
    h.notifier.refuse = "no server";
    EXPECT_EQ(h.notify("main", notice("chat", "c1", "t")).error(), "no server");
    h.services.notifier = nullptr;
    EXPECT_EQ(h.notify("main", notice("chat", "c1", "t")).error(), "no notification service");
}

// Both bounds and a value between are accepted, one past either bound is refused without touching
// the shell, and a non-integer is refused by argument parsing; an accepted call leaves one "zoom
// main N" op, N being the percent as given.
TEST(SetZoom, SetsTheCallingWindowsZoomWithinItsRange) {
    struct Case {
        Json percent;
        std::string error;  // empty: accepted
    } cases[] = {
        {zoom_min_percent, ""}, {110, ""}, {zoom_max_percent, ""},
        {zoom_min_percent - 1, "zoom out of range"}, {zoom_max_percent + 1, "zoom out of range"},
        {1.5, "invalid args `percent` for command `set_zoom`: invalid type: expected i32"},
    };
    for (const auto& c : cases) {
        test::HostDoubles h;
        const auto r = h.call("main", "set_zoom", {{"percent", c.percent}});
        if (c.error.empty()) {
            ASSERT_TRUE(r.ok()) << c.percent;
            EXPECT_EQ(h.shell.ops, std::vector<std::string>{"zoom main " + c.percent.dump()});
        } else {
            EXPECT_EQ(r.error(), c.error) << c.percent;
            EXPECT_TRUE(h.shell.ops.empty());
        }
    }
    test::HostDoubles h;
    EXPECT_EQ(h.call("agent", "set_zoom", {{"percent", 100}}).error(), "set_zoom not allowed on window agent");
}

}  // namespace
}  // namespace tarvin
