/*
 * Tests the checks made before input goes out, each giving a Verdict to let it through (go), ask
 * the person, or hand over, with a reason and the name of what was hit. FakeAccess scripts what
 * the accessibility lookups answer and FakeClock counts the waits between them, so every case runs
 * without a desktop. Window-stack geometry, the classing of keys into KeyUse flags and the
 * splitting of typed text are tested directly. GuardedPerformTest runs decoded actions through act
 * with a RecordingInput whose after_each hook moves the scripted focus. This shows that each step
 * is checked against the focus the earlier steps left.
 */
#include "control/guard/guard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <nlohmann/json.hpp>

#include "control/input/input_effects.h"
#include "control/input/keys.h"
#include "control/input/perform.h"
#include "control/guard/window_stack.h"
#include "tests/unit/control/fakes.h"

namespace tarvin::control {
namespace {

using testing::FakeAccess;
using testing::FakeClock;
using Kind = Verdict::Kind;
using ::testing::ElementsAre;

const WindowInfo editor{"gedit", "notes.txt", {"gedit", "Gedit"}};
// Targets the cases share: a named push button, a text field, a password field (the only one with
// the third field set) and an element with no name or role.
const Element send_button{"Send", "push button", false, false};
const Element entry{"Name", "text", false, true};
const Element password{"Password", "password text", true, true};
const Element nothing{};

// A default-built Verdict means go. ask keeps a role while hand_over leaves it empty, so equality
// checks the role only for asks.
Verdict go() { return {}; }
Verdict ask(std::string reason, std::string name, std::string role = {}) {
    return {Kind::ask, std::move(reason), std::move(name), std::move(role)};
}
Verdict hand_over(std::string reason, std::string name = {}) { return {Kind::hand_over, std::move(reason), std::move(name), {}}; }

class GuardTest : public ::testing::Test {
protected:
    FakeClock clock;
    FakeAccess access;
    // The catalog factory gives an empty AppCatalog, yet terminals and password stores are still
    // handed over in the cases below.
    BlockedApps apps{[] { return AppCatalog{}; }, clock};
    // The fake clock makes these times measurable: AnEmptyLookupIsAskedAgainAfterAPause expects
    // 400 ms to have passed after one repeated lookup.
    Guard guard{access, apps, clock, GuardTimes{std::chrono::milliseconds(200), std::chrono::milliseconds(400),
                                                std::chrono::milliseconds(150)}};
};

// A press on a named button asks whatever the caller's target text says. A press on an unnamed
// element falls back to that text, so "the Send button" asks and "the menu" goes. In a blocked app
// the hand-over is named by the window's first field, or by the first class name when that field
// is empty. A drag ending on a password field hands over while a press there goes. A scroll never
// asks but still hands over in a terminal.
TEST_F(GuardTest, PointerEventsAtAPoint) {
    using Use = Guard::PointUse;
    const struct {
        const char* what;
        InputTarget there;
        Use use;
        const char* target;
        Verdict want;
    } cases[] = {
        {"click on Send", {editor, send_button}, Use::press, "", ask("sensitive", "Send", "push button")},
        {"click on «ثبت»", {editor, {"ثبت", "push button"}}, Use::press, "", ask("sensitive", "ثبت", "push button")},
        {"click on a field", {editor, entry}, Use::press, "Send", go()},
        {"click on nothing named, aimed at Send", {editor, nothing}, Use::press, "the Send button",
         ask("sensitive", "the Send button")},
        {"click on nothing named, aimed elsewhere", {editor, nothing}, Use::press, "the menu", go()},
        {"click in a terminal", {{"xterm", "bash", {"xterm", "XTerm"}}, entry}, Use::press, "", hand_over("blocked_app", "xterm")},
        {"click in a password store", {{"", "Vault", {"keepassxc", "KeePassXC"}}, send_button}, Use::press, "",
         hand_over("blocked_app", "keepassxc")},
        {"drag onto a password field", {editor, password}, Use::drag_end, "", hand_over("password", "Password")},
        {"drag onto Send", {editor, send_button}, Use::drag_end, "", ask("sensitive", "Send", "push button")},
        {"press on a password field", {editor, password}, Use::press, "", go()},
        {"scroll over Send", {editor, send_button}, Use::scroll, "", go()},
        {"scroll in a terminal", {{"ghostty", "~", {}}, nothing}, Use::scroll, "", hand_over("blocked_app", "ghostty")},
    };
    for (const auto& c : cases) {
        // The lambda holds c by reference and is replaced each iteration, so every lookup answers
        // with the current case; the point itself is not checked here.
        access.at_script = [&](Point) { return std::optional<InputTarget>(c.there); };
        EXPECT_EQ(guard.at_point({5, 6}, c.use, c.target), c.want) << c.what;
    }
}

// The first answer has an element with no name, so the guard looks again at the same point and
// only then sees Send.
TEST_F(GuardTest, AnEmptyLookupIsAskedAgainAfterAPause) {
    // The first question wakes the application's accessibility; the second names the button.
    std::vector<InputTarget> answers = {{editor, nothing}, {editor, send_button}};
    access.at_script = [&](Point) {
        InputTarget t = answers.front();
        // The last answer is never erased, so any further lookup keeps getting Send rather than
        // reading from an empty vector.
        if (answers.size() > 1) answers.erase(answers.begin());
        return std::optional<InputTarget>(t);
    };
    EXPECT_EQ(guard.at_point({1, 2}, Guard::PointUse::press, ""), ask("sensitive", "Send", "push button"));
    EXPECT_THAT(access.targets_asked, ElementsAre(Point{1, 2}, Point{1, 2}));
    // Two lookups at one point and one pause: the clock moved 400 ms in all.
    EXPECT_EQ(clock.elapsed_ms(), 400u);
}

// KeyUse flags, as InputEffects below sets them, mean text, activation (space) and Enter. Text
// into a password field hands over, but keys with no text (arrows) go. Any key in a terminal hands
// over. Activation on a push button asks, but not in a text element named Send. Enter asks in a
// messenger, named by the window's first field ("Soroush") or by its title when that is empty
// ("Element - Room"). A plain letter in a messenger goes.
TEST_F(GuardTest, KeysAtTheFocus) {
    const WindowInfo soroush{"Soroush", "سروش پلاس", {}};
    const WindowInfo room{"", "Element - Room", {"element"}};
    const struct {
        const char* what;
        InputTarget focus;
        KeyUse use;
        Verdict want;
    } cases[] = {
        {"text into a field", {editor, entry}, {true, false, false}, go()},
        {"text into a password field", {editor, password}, {true, false, false}, hand_over("password", "Password")},
        {"arrow keys in a password field", {editor, password}, {}, go()},
        {"any key into a terminal", {{"Terminal", "", {"gnome-terminal-server"}}, entry}, {}, hand_over("blocked_app", "gnome-terminal-server")},
        {"space on Send", {editor, send_button}, {false, true, false}, ask("sensitive", "Send", "push button")},
        {"space in a field named Send", {editor, {"Send", "text", false, true}}, {true, true, false}, go()},
        {"Enter on «تأیید»", {editor, {"تأیید", "push button"}}, {false, false, true}, ask("sensitive", "تأیید", "push button")},
        {"Enter in a field", {editor, entry}, {false, false, true}, go()},
        {"Enter in «سروش پلاس»", {soroush, entry}, {false, false, true}, ask("messenger", "Soroush")},
        {"Enter in Element", {room, entry}, {false, false, true}, ask("messenger", "Element - Room")},
        {"a letter in a messenger", {soroush, entry}, {true, false, false}, go()},
    };
    for (const auto& c : cases) {
        access.focus_script = [&] { return std::optional<InputTarget>(c.focus); };
        EXPECT_EQ(guard.at_focus(c.use), c.want) << c.what;
    }
}

// Both lookups block on the condition variable, so the guard must stop waiting and hand over with
// reason "unknown" while they are still stuck.
TEST_F(GuardTest, NoAnswerInTimeHandsOver) {
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    const auto hang = [&] {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
    };
    // Atomic because the abandoned lookups read it on the guard's thread after they are released.
    std::atomic<bool> unreadable = false;
    // Set once: the question given up on may still be running on the guard's thread.
    access.focus_script = [&] {
        hang();
        if (unreadable) return std::optional<InputTarget>();
        return std::optional<InputTarget>(InputTarget{editor, entry});
    };
    access.at_script = [&](Point) {
        hang();
        return std::optional<InputTarget>(InputTarget{editor, entry});
    };
    // Each call returns while its lookup still hangs; the hung call keeps running after the
    // verdict.
    EXPECT_EQ(guard.at_focus({true, false, false}), hand_over("unknown"));
    EXPECT_EQ(guard.at_point({1, 1}, Guard::PointUse::press, ""), hand_over("unknown"));
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    // Nothing read at all counts the same.
    unreadable = true;
    // The lookup now returns at once with no target, and that too yields "unknown".
    EXPECT_EQ(guard.at_focus({}), hand_over("unknown"));
}

// Later entries in shown lie on top. The first vault loses its right half to the editor, leaving
// {0, 0, 50, 100}. The terminal shows whole. The second vault is wholly covered and adds nothing,
// so only the visible parts of blocked windows are listed.
TEST_F(GuardTest, BlockedWindowsAreMaskedWhereTheyShow) {
    const WindowInfo vault{"", "Vault", {"keepassxc"}};
    const WindowInfo term{"ghostty", "~", {}};
    access.shown = std::vector<StackedWindow>{
        {vault, {0, 0, 100, 100}},     // half under the editor
        {editor, {50, 0, 100, 100}},
        {term, {300, 300, 50, 50}},    // on top, whole
        {vault, {500, 500, 10, 10}},   // wholly under the editor below
        {editor, {490, 490, 40, 40}},
    };
    const auto areas = guard.blocked_areas();
    ASSERT_TRUE(areas);
    EXPECT_EQ(*areas, (std::vector<Rect>{{0, 0, 50, 100}, {300, 300, 50, 50}}));
    access.shown = std::nullopt;
    // With no window stack known there are no areas at all, rather than an empty list.
    EXPECT_EQ(guard.blocked_areas(), std::nullopt);
}

// Rects are x, y, width, height. subtract returns up to four pieces in the order top, bottom,
// left, right, as the hole case shows. The last case ends exactly at the int32 maximum (2147483600
// + 47), so edge sums must not overflow.
TEST(WindowStack, WhatShowsOfAWindowUnderOthers) {
    const struct {
        Rect r, cut;
        std::vector<Rect> left;
    } cases[] = {
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {{0, 0, 10, 10}}},                      // apart
        {{0, 0, 10, 10}, {-5, -5, 30, 30}, {}},                                  // covered
        {{0, 0, 10, 10}, {3, 3, 4, 4}, {{0, 0, 10, 3}, {0, 7, 10, 3}, {0, 3, 3, 4}, {7, 3, 3, 4}}},  // a hole
        {{0, 0, 10, 10}, {5, -1, 10, 20}, {{0, 0, 5, 10}}},                      // the right half
        {{0, 0, 10, 10}, {0, 0, 0, 0}, {{0, 0, 10, 10}}},                        // an empty cut
        {{2147483600, 0, 47, 10}, {2147483640, 0, 7, 10}, {{2147483600, 0, 40, 10}}},  // near the end of the range
    };
    for (const auto& c : cases) EXPECT_EQ(subtract(c.r, c.cut), c.left) << c.cut.x << "," << c.cut.y;
    // Later rects cover earlier ones. Index 0 minus {0,0,5,10} leaves {5,0,5,10}, then minus
    // {5,0,5,5} leaves {5,5,5,5}. Index 2 is topmost and shows whole.
    const Rect stack[] = {{0, 0, 10, 10}, {0, 0, 5, 10}, {5, 0, 5, 5}};
    EXPECT_EQ(visible_parts(stack, 0), (std::vector<Rect>{{5, 5, 5, 5}}));
    EXPECT_EQ(visible_parts(stack, 2), (std::vector<Rect>{{5, 0, 5, 5}}));
}

// One KeyUse per key, in order. Modifiers, tab and navigation keys give none. ctrl+c gives none,
// but ctrl+v, cmd+v, alt+x and ctrl+alt+x count as text. ctrl+m and "\r" count as Enter.
TEST(InputEffects, WhatEachKeyOfACombinationDoes) {
    constexpr KeyUse none{}, text{true, false, false}, press{true, true, false}, enter{false, false, true};
    const struct {
        const char* keys;
        std::vector<KeyUse> uses;
    } cases[] = {
        {"tab+a", {none, text}},
        {"shift+tab", {none, none}},
        {"space", {press}},
        {"shift+space", {none, press}},
        {"return", {enter}},
        {"shift+return", {none, enter}},
        {"ctrl+m", {none, enter}},
        {"\r", {enter}},
        {"ctrl+c", {none, none}},
        {"ctrl+v", {none, text}},
        {"cmd+v", {none, text}},
        {"alt+x", {none, text}},
        {"ctrl+alt+x", {none, none, text}},
        {"ctrl+shift+u+6+1", {none, none, none, text, text}},
        {"ش", {text}},
        {"down+pagedown+f5+esc", {none, none, none, none}},
    };
    for (const auto& c : cases) {
        const auto keys = parse_keys(c.keys);
        ASSERT_TRUE(keys.ok()) << c.keys;
        EXPECT_EQ(key_uses(*keys), c.uses) << c.keys;
    }
}

// type_piece_bytes returns a byte length. A piece ends after a tab, "\r", "\n", escape or U+2028,
// or after 16 characters. The Persian case cuts at 16 characters, which is 29 bytes (three 9-byte
// words with spaces, then a 2-byte letter).
TEST(InputEffects, TypedTextGoesInPiecesEndingWhereTheFocusMayMove) {
    const auto pieces = [](std::string_view text) {
        std::vector<std::string> out;
        for (std::string_view rest = text; !rest.empty();) {
            const std::size_t n = type_piece_bytes(rest, 16);
            out.emplace_back(rest.substr(0, n));
            rest.remove_prefix(n);
        }
        return out;
    };
    EXPECT_THAT(pieces("me\tsecret"), ElementsAre("me\t", "secret"));
    EXPECT_THAT(pieces("ok\r\nno\x1bx"), ElementsAre("ok\r", "\n", "no\x1b", "x"));
    EXPECT_THAT(pieces("سلام سلام سلام سلام"), ElementsAre("سلام سلام سلام س", "لام"));
    EXPECT_THAT(pieces("a\u2028b"), ElementsAre("a\u2028", "b"));
    EXPECT_EQ(typing_use("ab"), (KeyUse{true, false, false}));
    // A space adds activation and a newline adds Enter to the text flag.
    EXPECT_EQ(typing_use("a b\n"), (KeyUse{true, true, true}));
    EXPECT_TRUE(ends_moving_focus("me\t"));
    EXPECT_FALSE(ends_moving_focus("me"));
}

// The routes around the checks at the moment of capture, through the performer.
class GuardedPerformTest : public GuardTest {
protected:
    // Both scripts read the members through this, so a change to focus or at during a run changes
    // what the next lookup sees.
    void SetUp() override {
        focus = {editor, entry};
        access.focus_script = [this] { return std::optional<InputTarget>(focus); };
        access.at_script = [this](Point p) { return std::optional<InputTarget>(at(p)); };
    }
    // confirmed stands for the person's yes to an ask.
    Result<Performed> run(const std::string& json, bool confirmed = false) {
        auto a = decode_action(std::string_view(json));
        EXPECT_TRUE(a.ok()) << a.error();
        return act(input, access, clock, gate, geo, *a, guard, confirmed);
    }
    // Waits and discarded events are dropped, and each entry is cut before " q", so only the
    // events sent remain.
    std::vector<std::string> sent() const {
        std::vector<std::string> out;
        for (const std::string& l : input.log)
            if (!l.starts_with("discarded") && !l.starts_with("sleep")) out.push_back(l.substr(0, l.find(" q")));
        return out;
    }

    // A 100 x 100 picture over a 100 x 100 screen at the origin: picture pixels equal screen
    // points.
    const Geo geo{100, 100, 0, 0, 100, 100};
    ActivityGate gate;
    testing::RecordingInput input{clock, gate};
    InputTarget focus;
    std::function<InputTarget(Point)> at = [](Point) { return InputTarget{editor, entry}; };
};

// Typing "me\t" moves the focus to the password field, so the check before the second piece
// "secret" hands over. Three of nine characters went out, and the focus was asked once per piece.
TEST_F(GuardedPerformTest, TypingIntoAPasswordFieldThatATabReaches) {
    input.after_each = [&] {
        if (input.log.back().starts_with("type me\t")) focus = {editor, password};
    };
    auto done = run(R"({"type":"type","text":"me\tsecret"})");
    ASSERT_TRUE(done.ok()) << done.error();
    ASSERT_TRUE(done->refused);
    EXPECT_EQ(*done->refused, hand_over("password", "Password"));
    EXPECT_EQ(done->said, "Typed 3 of 9 characters.");
    EXPECT_THAT(sent(), ElementsAre("type me\t"));
    EXPECT_EQ(access.focus_asked, 2);
}

// After the first key in "tab+a", and the third in "ctrl+shift+u+6+1", the focus moves to the
// password field. The next text key is refused before it is sent, and the keys already down are
// let go in reverse order.
TEST_F(GuardedPerformTest, KeysAreCheckedAtTheFocusTheirEarlierKeysMoved) {
    const struct {
        const char* keys;
        std::vector<std::string> sent;
    } cases[] = {
        {"tab+a", {"key_down 48", "key_up 48"}},
        {"ctrl+shift+u+6+1", {"key_down 59", "key_down 56", "key_down 32", "key_up 32", "key_up 56", "key_up 59"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        input.log.clear();
        focus = {editor, entry};
        input.after_each = [&] {
            if (input.log.back().starts_with("key_down 48") || input.log.back().starts_with("key_down 32"))
                focus = {editor, password};
        };
        auto done = run(nlohmann::json{{"type", "key"}, {"keys", c.keys}}.dump());
        ASSERT_TRUE(done.ok()) << done.error();
        ASSERT_TRUE(done->refused);
        EXPECT_EQ(done->refused->reason, "password");
        EXPECT_EQ(sent(), c.sent);
    }
}

// Every activating key on a focused Send asks and sends no click; the same keys run again with the
// person's yes are not refused.
TEST_F(GuardedPerformTest, ActivatingKeysOnAFocusedSendButton) {
    for (const char* keys : {"space", "return", "shift+return", "ctrl+m", "\n"}) {
        SCOPED_TRACE(keys);
        input.log.clear();
        focus = {editor, send_button};
        auto done = run(nlohmann::json{{"type", "key"}, {"keys", keys}}.dump());
        ASSERT_TRUE(done.ok()) << done.error();
        ASSERT_TRUE(done->refused);
        EXPECT_EQ(*done->refused, ask("sensitive", "Send", "push button"));
        EXPECT_THAT(sent(), ::testing::Not(::testing::Contains(::testing::StartsWith("key_click"))));
        // With the person's yes it goes.
        auto yes = run(nlohmann::json{{"type", "key"}, {"keys", keys}}.dump(), true);
        ASSERT_TRUE(yes.ok());
        EXPECT_FALSE(yes->refused);
    }
}

// The drag starts at x 10 (the start target) and ends at x 60 (the end target). Either end alone
// can refuse it, and nothing is sent in any case.
TEST_F(GuardedPerformTest, DragsCountAsPressesAtBothEnds) {
    const struct {
        const char* what;
        InputTarget start, end;
        Verdict want;
    } cases[] = {
        {"from Send onto itself", {editor, send_button}, {editor, send_button}, ask("sensitive", "Send", "push button")},
        {"from text onto Send", {editor, entry}, {editor, send_button}, ask("sensitive", "Send", "push button")},
        {"from text onto a password field", {editor, entry}, {editor, password}, hand_over("password", "Password")},
        {"into a terminal", {editor, entry}, {{"roxterm", "", {}}, nothing}, hand_over("blocked_app", "roxterm")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        input.log.clear();
        at = [&](Point p) { return p.x < 50 ? c.start : c.end; };
        auto done = run(R"({"type":"drag","x":10,"y":10,"x2":60,"y2":60})");
        ASSERT_TRUE(done.ok()) << done.error();
        ASSERT_TRUE(done->refused);
        EXPECT_EQ(*done->refused, c.want);
        EXPECT_TRUE(sent().empty());
    }
}

// Even with the person's yes, a blocked app under the pointer or a password focus hands over for
// click, scroll, typing and pasting alike.
TEST_F(GuardedPerformTest, AYesNeverOpensATerminalOrAPasswordField) {
    at = [](Point) { return InputTarget{{"KeeWeb", "", {}}, send_button}; };
    focus = {editor, password};
    for (const char* json : {R"({"type":"click","x":1,"y":1})", R"({"type":"scroll","x":1,"y":1,"direction":"down","amount":1})",
                             R"({"type":"type","text":"x"})", R"({"type":"key","keys":"ctrl+v"})"}) {
        auto done = run(json, true);
        ASSERT_TRUE(done.ok()) << json;
        ASSERT_TRUE(done->refused) << json;
        EXPECT_EQ(done->refused->kind, Kind::hand_over) << json;
    }
    // Control went down and up again; nothing else was sent.
    EXPECT_THAT(sent(), ElementsAre("key_down 59", "key_up 59"));
}

// The stop is requested inside the lookup, after the click was decided but before it is sent. act
// then fails with the stop error and sends nothing.
TEST_F(GuardedPerformTest, AStopAfterTheLookupKeepsTheClick) {
    access.at_script = [this](Point p) {
        gate.request_stop();  // pressed while the application was being asked
        return std::optional<InputTarget>(at(p));
    };
    auto done = run(R"({"type":"click","x":1,"y":1})");
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error(), "کار با درخواست توقف انجام نشد");
    EXPECT_TRUE(sent().empty());
}

}  // namespace
}  // namespace tarvin::control
