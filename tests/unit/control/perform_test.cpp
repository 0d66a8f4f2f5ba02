/*
 * Drives act, the performer, through a recording input synthesizer and a fake clock. The tests
 * check what each decoded action sends, how it maps picture coordinates onto the screen, what
 * sentence it reports and how long the activity gate stays quiet. Desk builds one desktop in which
 * every synthesizer call and every sleep land in one ordered list. Each call is logged with the
 * quiet time left and the pointer position the gate expects. The guard lets every action through,
 * so only the performer's own behaviour is under test.
 */
#include "control/input/perform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

#include "base/unicode_text.h"
#include "tests/unit/control/fakes.h"

namespace tarvin::control {
namespace {

using testing::FakeClock;
using testing::RecordingInput;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The picture is 1280 by 800 and the screen 1440 by 900, so coordinates scale by 1.125: (640, 400)
// lands on (720, 450).
constexpr Geo retina{1280, 800, 0, 0, 1440, 900};
// Picture and screen have the same size, so coordinates pass through unchanged.
constexpr Geo one_to_one{1440, 900, 0, 0, 1440, 900};

// The performer over a desktop where the guard lets everything through: an ordinary window,
// an element of no concern; the guard's own rules have their tests in guard_test.cpp. A case of
// a table takes a fresh desk of its own.
struct Desk {
    // Pointing the clock's log at the input's log puts each sleep between the calls it separates,
    // which is why lines like "sleep 90" appear in the expectations.
    Desk() {
        clock.log = &input.log;
        access.answer = {"Files", "Downloads", false};
        access.element = {"Open", "push button", false};
    }

    // Decodes the JSON, runs it through act and returns the sentence the action reports. A failure
    // from act is returned as is. A success that the guard marked refused fails the test, since
    // this desk expects nothing to be refused.
    Result<std::string> run(const Geo& g, const std::string& json) {
        auto a = decode_action(std::string_view(json));
        EXPECT_TRUE(a.ok()) << a.error();
        auto done = act(input, access, clock, gate, g, *a, guard, false);
        if (!done) return done.failure();
        EXPECT_FALSE(done->refused) << json;
        return done->said;
    }
    // The difference is signed, so a quiet time already past shows as a negative number instead of
    // wrapping around.
    std::int64_t quiet_left() {
        return static_cast<std::int64_t>(gate.quiet_until()) - static_cast<std::int64_t>(clock.now_ms());
    }

    // Members are built in declaration order. The input takes the clock and gate, and the guard
    // takes the access, apps and clock, so these declarations must keep this order.
    FakeClock clock;
    ActivityGate gate;
    RecordingInput input{clock, gate};
    testing::FakeAccess access;
    BlockedApps apps{[] { return AppCatalog{}; }, clock};
    Guard guard{access, apps, clock};
};

class PerformTest : public ::testing::Test, protected Desk {};

// The move is logged with 800 ms of quiet left and a 90 ms settle follows, so the click shows 710.
// After success the gate keeps 400 ms of quiet, and the sentence keeps picture coordinates, not
// screen ones.
TEST_F(PerformTest, ClickMapsThroughTheCaptureAndReportsPictureCoordinates) {
    auto said = run(retina, R"({"type":"click","x":640,"y":400,"target":"Send"})");
    ASSERT_TRUE(said.ok()) << said.error();
    EXPECT_EQ(*said, "Clicked at (640, 400).");
    EXPECT_THAT(input.log, ElementsAre("move 720,450 q800 e(0,0)", "sleep 90", "click left q710 e(720,450)", "discarded"));
    EXPECT_EQ(gate.expected_x(), 720);
    EXPECT_EQ(gate.expected_y(), 450);
    EXPECT_EQ(quiet_left(), 400);
}

TEST_F(PerformTest, PointerSequences) {
    struct Case {
        std::string json, said;
        std::vector<std::string> log;
    };
    // Positions are not clamped to the screen: (5000, -3) passes unchanged. Scroll amounts are
    // held between 1 and 15, so 0 and -7 become 1 and 100 becomes 15. Up and left scroll by a
    // negative amount. The capitalised direction Up scrolls vertically by +2, like down, while the
    // sentence repeats it as given.
    const std::vector<Case> cases = {
        {R"({"type":"double_click","x":-10,"y":20})",
         "Double-clicked at (-10, 20).",
         {"move -10,20 q800 e(0,0)", "sleep 90", "click left q710 e(-10,20)", "sleep 70",
          "click left x2 q640 e(-10,20)", "discarded"}},
        {R"({"type":"right_click","x":1,"y":2})",
         "Right-clicked at (1, 2).",
         {"move 1,2 q800 e(0,0)", "sleep 90", "click right q710 e(1,2)", "discarded"}},
        {R"({"type":"move","x":5000,"y":-3})",
         "Moved the mouse to (5000, -3).",
         {"move 5000,-3 q800 e(0,0)", "sleep 90", "discarded"}},
        {R"({"type":"scroll","x":3,"y":4,"direction":"down","amount":3})",
         "Scrolled down 3.",
         {"move 3,4 q800 e(0,0)", "sleep 90", "scroll v 3 q710 e(3,4)", "discarded"}},
        {R"({"type":"scroll","x":0,"y":0,"direction":"up","amount":0})",
         "Scrolled up 1.",
         {"move 0,0 q800 e(0,0)", "sleep 90", "scroll v -1 q710 e(0,0)", "discarded"}},
        {R"({"type":"scroll","x":0,"y":0,"direction":"left","amount":100})",
         "Scrolled left 15.",
         {"move 0,0 q800 e(0,0)", "sleep 90", "scroll h -15 q710 e(0,0)", "discarded"}},
        {R"({"type":"scroll","x":0,"y":0,"direction":"right","amount":-7})",
         "Scrolled right 1.",
         {"move 0,0 q800 e(0,0)", "sleep 90", "scroll h 1 q710 e(0,0)", "discarded"}},
        {R"({"type":"scroll","x":0,"y":0,"direction":"Up","amount":2})",
         "Scrolled Up 2.",
         {"move 0,0 q800 e(0,0)", "sleep 90", "scroll v 2 q710 e(0,0)", "discarded"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A fresh Desk for each case keeps one case's log and quiet time out of the next.
        Desk d;
        auto said = d.run(one_to_one, c.json);
        ASSERT_TRUE(said.ok()) << said.error();
        EXPECT_EQ(*said, c.said);
        EXPECT_THAT(d.input.log, ElementsAreArray(c.log));
        EXPECT_EQ(d.quiet_left(), 400);
    }
}

// Step i of 12 moves to the start plus (dx × i) / 12 in integer division, which truncates toward
// zero. With dx = -5, step 3 gives -15 / 12 = -1 and x = 4, step 11 gives -55 / 12 = -4 and x = 1,
// and step 12 lands on 0.
TEST_F(PerformTest, DragStepsTruncateTowardZero) {
    auto said = run(one_to_one, R"({"type":"drag","x":5,"y":0,"x2":0,"y2":0})");
    ASSERT_TRUE(said.ok()) << said.error();
    EXPECT_EQ(*said, "Dragged from (5, 0) to (0, 0).");
    std::vector<std::string> want = {"move 5,0 q800 e(0,0)", "sleep 90", "down left q710 e(5,0)"};
    const int xs[] = {5, 5, 4, 4, 3, 3, 3, 2, 2, 1, 1, 0};
    std::string expected = "(5,0)";
    // Each move is logged with the previous step's point as the expected position, starting from
    // the pressed point (5,0).
    for (int x : xs) {
        want.push_back("move " + std::to_string(x) + ",0 q800 e" + expected);
        want.push_back("sleep 25");
        expected = "(" + std::to_string(x) + ",0)";
    }
    // Each move shows 800 ms of quiet, so the release after the last 25 ms sleep shows 775.
    want.push_back("up left q775 e(0,0)");
    want.push_back("discarded");
    EXPECT_THAT(input.log, ElementsAreArray(want));
}

// Step 11 of a drag from 0 to 1439 is 1439 × 11 / 12 = 1319, and of one from 0 to 899 is 824. Step
// 12 is the mapped end itself, so the last move starts from (1319, 824).
TEST_F(PerformTest, DragEndsExactlyOnTheMappedTarget) {
    auto said = run(retina, R"({"type":"drag","x":0,"y":0,"x2":1279,"y2":799})");
    ASSERT_TRUE(said.ok());
    // The log ends with the final move, its 25 ms sleep, the release and the discard, so the final
    // move is fourth from the end.
    EXPECT_EQ(input.log[input.log.size() - 4], "move 1439,899 q800 e(1319,824)");
    EXPECT_EQ(gate.expected_x(), 1439);
    EXPECT_EQ(gate.expected_y(), 899);
}

// Typing sets the quiet time to 1500 ms plus 15 ms per character of the whole text, here 1500 + 4
// × 15 = 1560. The count is of characters, not UTF-8 bytes.
TEST_F(PerformTest, TypingCountsCharactersAndStaysQuietLonger) {
    auto said = run(one_to_one, R"({"type":"type","text":"سلام"})");
    ASSERT_TRUE(said.ok());
    EXPECT_EQ(*said, "Typed 4 characters.");
    EXPECT_THAT(input.log, ElementsAre("type سلام q1560 e(0,0)", "discarded"));

    input.log.clear();
    said = run(one_to_one, R"({"type":"type","text":""})");
    ASSERT_TRUE(said.ok());
    EXPECT_EQ(*said, "Typed 0 characters.");
}

// "سلام " (five characters) n times, as a text and as the JSON of a `type` action.
std::u32string greetings(int n) {
    std::u32string text;
    for (int i = 0; i < n; ++i) text += U"سلام ";
    return text;
}
std::string type_action(std::u32string_view text) {
    return nlohmann::json{{"type", "type"}, {"text", encode_utf8(text)}}.dump();
}

// Where the focused field can be read, the result says what of the typed text it shows: all of
// it at once, all of it once a busy field caught up (a failed read in between counts as not
// yet), or the start it holds and the missing end once the reading time ran out. A field that
// cannot be read, or a text that may move the focus, keeps the count of what was sent.
TEST(PerformReadBack, TheResultSaysWhatTheFocusedFieldShows) {
    using Reads = std::vector<std::optional<std::string>>;
    // The field is read every 50 ms, so four reads span 150 ms. Reading gives up after 3000 ms,
    // which is 61 reads counting the first one at 0. The typed text is matched against the end of
    // what the field shows, so "Say Hell" holds the first 4 characters of "Hello".
    const struct {
        const char* text;
        Reads reads;
        std::string said;
        std::uint64_t waited_ms;
        int reads_made;
    } cases[] = {
        {"سلام", {std::nullopt}, "Typed 4 characters.", 0, 1},
        {"سلام", {"نامه: سلام"}, "Typed 4 characters; the field shows all of them.", 0, 1},
        {"می‌خواهم", {"", std::nullopt, "می‌", "می‌خواهم"}, "Typed 8 characters; the field shows all of them.", 150, 4},
        {"سلام دنیا", {"x سلام د"},
         "Typed 9 characters, but the field ends with only the first 6 of them; missing at the end: \"نیا\".", 3000, 61},
        {"Hello", {"Say Hell"}, "Typed 5 characters, but the field ends with only the first 4 of them; missing at the end: \"o\".",
         3000, 61},
        {"a\tb", {"a\tb"}, "Typed 3 characters.", 150, 0},  // only the focus's settle after the tab
    };
    for (const auto& c : cases) {
        Desk desk;
        desk.access.caret_texts = c.reads;
        const auto said = desk.run(one_to_one, type_action(decode_utf8(c.text).value()));
        ASSERT_TRUE(said.ok()) << said.error();
        EXPECT_EQ(*said, c.said) << c.text;
        // The fake clock advances only by sleeps, so the elapsed time is the total of the waits
        // between reads.
        EXPECT_EQ(desk.clock.elapsed_ms(), c.waited_ms) << c.text;
        EXPECT_EQ(desk.access.caret_reads, c.reads_made) << c.text;
    }
}

// At 16 characters a piece, 10 000 characters make 625 pieces. after_each runs after each recorded
// call, so the stop requested when the log holds three entries ends typing before the fourth
// piece.
TEST_F(PerformTest, LongTextGoesInPiecesAndAStopEndsItBetweenThem) {
    const auto text = greetings(2000);  // 10 000 characters, the most one action may type
    std::vector<bool> marked;
    input.after_each = [&] {
        marked.push_back(gate.typing());
        if (input.log.size() == 3) gate.request_stop();  // Esc twice while the third piece goes out
    };
    auto said = run(one_to_one, type_action(text));
    ASSERT_FALSE(said.ok());
    EXPECT_EQ(said.error(), "تایپ با درخواست توقف نیمه‌کاره ماند");
    // Each piece is the next 16 characters, sent under the quiet time of the whole text: 1500 + 10
    // 000 × 15 = 151 500 ms.
    const auto piece = [&](std::size_t i) { return "type " + encode_utf8(text.substr(16 * i, 16)) + " q151500 e(0,0)"; };
    EXPECT_THAT(input.log, ElementsAre(piece(0), piece(1), piece(2), "discarded"));
    EXPECT_THAT(marked, ElementsAre(true, true, true));  // the watcher counts Esc while the text goes out
    EXPECT_FALSE(gate.typing());
    EXPECT_EQ(quiet_left(), 151500);  // a stopped action keeps its quiet time, like any failure

    // Unstopped, the whole text goes out; a stop asked before typing begins types nothing.
    Desk fresh;
    said = fresh.run(one_to_one, type_action(text));
    ASSERT_TRUE(said.ok()) << said.error();
    EXPECT_EQ(*said, "Typed 10000 characters.");
    // This is 625 pieces plus the final discard.
    EXPECT_EQ(fresh.input.log.size(), 625u + 1);
    fresh.input.log.clear();
    // A stop already requested when the action starts is seen before the first piece, so only the
    // discard is logged and the action fails.
    fresh.gate.request_stop();
    EXPECT_FALSE(fresh.run(one_to_one, type_action(U"کوتاه")).ok());
    EXPECT_THAT(fresh.input.log, ElementsAre("discarded"));
}

// A synthesizer that pastes gets the text whole, once, after one look at the stop; a line
// break still ends a piece, so that the focus it may move is checked again.
TEST_F(PerformTest, APastedTextGoesWholeOnceAndAStopBeforeItPastesNothing) {
    input.pastes = true;
    const auto text = greetings(2000);
    auto said = run(one_to_one, type_action(text));
    ASSERT_TRUE(said.ok()) << said.error();
    EXPECT_EQ(*said, "Typed 10000 characters.");
    EXPECT_THAT(input.log, ElementsAre("type " + encode_utf8(text) + " q151500 e(0,0)", "discarded"));

    input.log.clear();
    said = run(one_to_one, type_action(U"سلام\nدنیا"));
    ASSERT_TRUE(said.ok()) << said.error();
    // The quiet time is still set once for the whole text of 9 characters: 1500 + 9 × 15 = 1635.
    // The 150 ms sleep after the line break leaves 1485 for the second piece.
    EXPECT_THAT(input.log, ElementsAre("type سلام\n q1635 e(0,0)", "sleep 150", "type دنیا q1485 e(0,0)", "discarded"));

    input.log.clear();
    gate.request_stop();
    EXPECT_FALSE(run(one_to_one, type_action(text)).ok());
    EXPECT_THAT(input.log, ElementsAre("discarded"));
}

TEST_F(PerformTest, TextOver10000CharactersIsRefusedAndEscapeInTheTextKeepsTheWatcherQuiet) {
    // One character past the limit is refused before anything is sent.
    auto said = run(one_to_one, type_action(greetings(2000) + U"!"));
    ASSERT_FALSE(said.ok());
    EXPECT_EQ(said.error(), "متن برای تایپ بیش از ۱۰٬۰۰۰ نویسه است");
    EXPECT_THAT(input.log, ElementsAre("discarded"));

    // Typing U+001B may press the Escape key itself: the quiet time then covers Esc as well.
    input.log.clear();
    std::vector<bool> marked;
    input.after_each = [&] { marked.push_back(gate.typing()); };
    // With U+001B in the text, the gate's typing mark stays false while the piece goes out.
    ASSERT_TRUE(run(one_to_one, type_action(U"a\x1b")).ok());
    EXPECT_THAT(marked, ElementsAre(false));
}

// "shift+a+a+…": n pieces.
std::string many_keys(int n) {
    std::string keys = "shift";
    for (int i = 1; i < n; ++i) keys += "+a";
    return keys;
}

TEST_F(PerformTest, FiftyKeysAreTheMostOneCombinationHolds) {
    // The trailing ++ splits into empty pieces, which are skipped as they are in cmd++. That
    // leaves 50 named keys: 49 held down, one clicked and 49 released.
    auto said = run(one_to_one, nlohmann::json{{"type", "key"}, {"keys", many_keys(50) + "++"}}.dump());
    ASSERT_TRUE(said.ok()) << said.error();
    EXPECT_EQ(std::count_if(input.log.begin(), input.log.end(), [](const std::string& l) { return l.starts_with("key_"); }),
              49 + 1 + 49);
}

TEST_F(PerformTest, KeyCombinations) {
    struct Case {
        std::string keys;
        Result<std::string> said;
        std::vector<std::string> log;
    };
    // Each key before the last is held with key_down and a 20 ms sleep, and the last gets
    // key_click. The held keys are then released in reverse order, each followed by 20 ms. The
    // quiet time starts at 1500 and drops with each sleep.
    const std::vector<Case> cases = {
        {"cmd+shift+t",
         std::string("Pressed cmd+shift+t."),
         {"key_down 55 q1500 e(0,0)", "sleep 20", "key_down 56 q1480 e(0,0)", "sleep 20", "key_click 17 q1460 e(0,0)",
          "key_up 56 q1460 e(0,0)", "sleep 20", "key_up 55 q1440 e(0,0)", "sleep 20", "discarded"}},
        {"cmd+T", std::string("Pressed cmd+T."),
         {"key_down 55 q1500 e(0,0)", "sleep 20", "key_click 17 q1480 e(0,0)", "key_up 55 q1480 e(0,0)", "sleep 20",
          "discarded"}},
        {"enter", std::string("Pressed enter."), {"key_click 36 q1500 e(0,0)", "discarded"}},
        {"cmd++", std::string("Pressed cmd++."), {"key_click 55 q1500 e(0,0)", "discarded"}},
        {"ctrl+c", std::string("Pressed ctrl+c."),
         {"key_down 59 q1500 e(0,0)", "sleep 20", "key_click 8 q1480 e(0,0)", "key_up 59 q1480 e(0,0)", "sleep 20",
          "discarded"}},
        {"ش", std::string("Pressed ش."), {"key_click char U+1588 q1500 e(0,0)", "discarded"}},
        {"Cmd+t", fail(ErrorKind::invalid, "کلید ناشناخته: Cmd"), {"discarded"}},
        {"cmd + t", fail(ErrorKind::invalid, "کلید ناشناخته: cmd "), {"discarded"}},
        {"+", fail(ErrorKind::invalid, "کلیدی داده نشد"), {"discarded"}},
        {"", fail(ErrorKind::invalid, "کلیدی داده نشد"), {"discarded"}},
        {many_keys(51), fail(ErrorKind::invalid, "ترکیب کلید بیش از ۵۰ کلید دارد"), {"discarded"}},
        {"foo+" + many_keys(60), fail(ErrorKind::invalid, "کلید ناشناخته: foo"), {"discarded"}},
    };
    // Pieces are not trimmed, so "cmd + t" fails on "cmd " with its space. enter, ctrl and alt log
    // the same codes as return, control and opt. For foo followed by 60 keys, the unknown first
    // name is reported even though the combination is also over 50 keys.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Desk d;
        auto said = d.run(one_to_one, nlohmann::json::object({{"type", "key"}, {"keys", c.keys}}).dump());
        ASSERT_EQ(said.ok(), c.said.ok()) << (said.ok() ? *said : said.error());
        if (said.ok()) {
            EXPECT_EQ(*said, *c.said);
            EXPECT_EQ(d.quiet_left(), 400);
        } else {
            EXPECT_EQ(said.error(), c.said.error());
            EXPECT_EQ(d.quiet_left(), 1500);  // set before the keys were read; not shortened by the failure
        }
        EXPECT_THAT(d.input.log, ElementsAreArray(c.log));
    }
}

// The performer's own failures carry their kind, and a platform's failure goes on with its own.
TEST(PerformKinds, FailuresCarryTheKindOfTheirCause) {
    struct Case {
        std::string what;
        std::string action;
        std::function<void(Desk&)> before;
        ErrorKind kind;
    };
    // These two failures come from the performer itself: a text that is too long is invalid, and a
    // click after a stop request is refused.
    std::vector<Case> cases = {
        {"a text too long to type", R"({"type":"type","text":")" + std::string(10'001, 'a') + "\"}", nullptr,
         ErrorKind::invalid},
        {"a click after the person asked to stop", R"({"type":"double_click","x":10,"y":10})",
         [](Desk& d) { d.gate.request_stop(); }, ErrorKind::refused},
    };
    // Each kind the recording input can fail with must come back from act unchanged.
    for (const ErrorKind kind : {ErrorKind::refused, ErrorKind::unavailable, ErrorKind::lost, ErrorKind::timed_out,
                                 ErrorKind::invalid}) {
        cases.push_back({"a click the platform fails as " + std::string(kind_name(kind)),
                         R"({"type":"click","x":10,"y":10})",
                         [kind](Desk& d) {
                             d.input.fail_on = "click";
                             d.input.fail_kind = kind;
                         },
                         kind});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desk d;
        if (c.before) c.before(d);
        const auto said = d.run(one_to_one, c.action);
        ASSERT_FALSE(said.ok());
        EXPECT_EQ(said.kind(), c.kind) << said.error();
    }
}

// When the click of ctrl+alt+x fails, each held modifier is still released in reverse order with
// its 20 ms sleep. The result then carries the click's error.
TEST_F(PerformTest, AFailedClickStillReleasesTheModifiersThenFails) {
    input.fail_on = "key_click";
    auto said = run(one_to_one, R"({"type":"key","keys":"ctrl+alt+x"})");
    ASSERT_FALSE(said.ok());
    EXPECT_EQ(said.error(), "synth refused: key_click 7");
    EXPECT_THAT(input.log, ElementsAre("key_down 59 q1500 e(0,0)", "sleep 20", "key_down 58 q1480 e(0,0)", "sleep 20",
                                       "key_click 7 q1460 e(0,0) FAILED", "key_up 58 q1460 e(0,0)", "sleep 20",
                                       "key_up 59 q1440 e(0,0)", "sleep 20", "discarded"));
}

// The failed press ends the drag before any step is sent. The quiet time stays at the 710 ms it
// had when the press was made.
TEST_F(PerformTest, AFailingCallStopsTheSequenceAndKeepsTheQuietTime) {
    input.fail_on = "down";
    auto said = run(one_to_one, R"({"type":"drag","x":1,"y":1,"x2":9,"y2":9})");
    ASSERT_FALSE(said.ok());
    EXPECT_EQ(said.error(), "synth refused: down left");
    EXPECT_THAT(input.log, ElementsAre("move 1,1 q800 e(0,0)", "sleep 90", "down left q710 e(1,1) FAILED", "discarded"));
    EXPECT_EQ(quiet_left(), 710);
}

// When no synthesizer can be made, the action fails before touching the gate. The quiet time stays
// 0 and not even a discard is logged.
TEST_F(PerformTest, NothingHappensWhenNoSynthesizerCanBeMade) {
    input.refuse = true;
    auto said = run(retina, R"({"type":"click","x":1,"y":1})");
    ASSERT_FALSE(said.ok());
    EXPECT_EQ(said.error(), "no input permission");
    EXPECT_TRUE(input.log.empty());
    EXPECT_EQ(gate.quiet_until(), 0u);
}

TEST_F(PerformTest, WaitClampsTheSleepAndReportsTheWaitDone) {
    struct Case {
        std::string seconds, said;
        std::uint64_t slept_ms;
    };
    // Seconds are held between 0.5 and 10, so 0.1, 0.25, -4 and 1e-7 all wait 0.5 s and 30 waits
    // 10 s. The sleep is in whole milliseconds, so 1.0000001 sleeps 1000 ms, while the sentence
    // prints the held seconds through shortest_decimal.
    const std::vector<Case> cases = {
        {"0.1", "Waited 0.5 s.", 500},   {"30", "Waited 10 s.", 10000},      {"2", "Waited 2 s.", 2000},
        {"1.5", "Waited 1.5 s.", 1500},  {"0.25", "Waited 0.5 s.", 500},     {"2.0", "Waited 2 s.", 2000},
        {"-4", "Waited 0.5 s.", 500},    {"1e-7", "Waited 0.5 s.", 500},
        {"1.0000001", "Waited 1.0000001 s.", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        input.log.clear();
        // These are reset for each case because one desk runs them all.
        clock.elapsed = {};
        auto said = run(one_to_one, R"({"type":"wait","seconds":)" + c.seconds + "}");
        ASSERT_TRUE(said.ok());
        EXPECT_EQ(*said, c.said);
        EXPECT_EQ(clock.elapsed_ms(), c.slept_ms);
        // In slices of 100 ms at most, so that a stop ends it soon.
        EXPECT_EQ(input.log.front(), c.slept_ms > 100 ? "sleep 100" : "sleep " + std::to_string(c.slept_ms));
        EXPECT_EQ(input.log.back(), "discarded");
    }
}

TEST_F(PerformTest, AStopEndsAWaitAtOnceAndTheResultSaysTheWaitDone) {
    std::size_t slices = 0;
    // The clock is unhooked from the input log, since this test counts sleeps through its own
    // clock.
    clock.log = nullptr;
    // StopAfter passes every call to the fake clock but counts sleeps and asks the gate to stop on
    // the 23rd. Slices are 100 ms, so the wait ends after 2.3 s of the 12 asked for. It still
    // succeeds and reports the time actually waited.
    struct StopAfter final : Clock {
        FakeClock& inner;
        std::size_t& slices;
        ActivityGate& gate;
        StopAfter(FakeClock& c, std::size_t& n, ActivityGate& g) : inner(c), slices(n), gate(g) {}
        std::uint64_t now_ms() override { return inner.now_ms(); }
        std::chrono::steady_clock::time_point mono() override { return inner.mono(); }
        void sleep(std::chrono::nanoseconds d) override {
            inner.sleep(d);
            if (++slices == 23) gate.request_stop();  // the bar's stop, 2.3 s into the wait
        }
    } stopping(clock, slices, gate);
    auto a = decode_action(std::string_view(R"({"type":"wait","seconds":12})"));
    ASSERT_TRUE(a.ok());
    // act is called directly because run would use the desk's own clock instead of the stopping
    // one.
    auto done = act(input, access, stopping, gate, one_to_one, *a, guard, false);
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_EQ(done->said, "Waited 2.3 s.");
    EXPECT_EQ(slices, 23u);
}

// Numbers print as plain digits, never in exponent form, with only as many digits as it takes to
// read back the same double. So 0.1 + 0.2 keeps its trailing 4.
TEST(ShortestDecimal, NeverUsesAnExponent) {
    EXPECT_EQ(shortest_decimal(1e21), "1000000000000000000000");
    EXPECT_EQ(shortest_decimal(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(shortest_decimal(-0.5), "-0.5");
}

}  // namespace
}  // namespace tarvin::control
