#include "control/watcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "control/cells.h"
#include "control/perform.h"
#include "tests/unit/control/fakes.h"

namespace tarvin::control {
namespace {

using testing::FakeClock;
using testing::ScriptedProbe;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Key presses as [from, to) intervals of the fake clock's milliseconds.
std::function<bool(std::uint64_t)> presses(std::vector<std::pair<std::uint64_t, std::uint64_t>> spans) {
    return [spans](std::uint64_t t) {
        for (auto [from, to] : spans)
            if (t >= from && t < to) return true;
        return false;
    };
}

class WatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::reset_cells();
        probe.at = [](std::uint64_t) { return PointF{100, 100}; };
    }

    // Runs the loop until the fake clock reaches `ms`, noting each event with its time.
    void run_until(std::uint64_t ms) {
        while (clock.elapsed_ms() + Watcher::period.count() <= ms) watcher.step();
    }

    FakeClock clock;
    ScriptedProbe probe{clock};
    std::vector<std::string> events;
    Watcher watcher{probe, clock, [this](std::string_view e) {
                        events.push_back(std::string(e) + "@" + std::to_string(clock.elapsed_ms()));
                    }};
};

TEST_F(WatcherTest, EscapeTwiceWithin900MsStops) {
    const struct {
        const char* what;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> down;
        std::vector<std::string> want;
    } cases[] = {
        {"twice 500 ms apart", {{400, 480}, {900, 980}}, {"stop-hotkey@920"}},
        {"three times 300 ms apart", {{400, 480}, {700, 780}, {1000, 1080}}, {"stop-hotkey@720"}},
        {"three then a fourth: the third starts a new pair", {{400, 480}, {700, 780}, {1000, 1080}, {1300, 1380}},
         {"stop-hotkey@720", "stop-hotkey@1320"}},
        {"one second apart", {{400, 480}, {1400, 1480}}, {}},
        {"one second apart, then a third soon after", {{400, 480}, {1400, 1480}, {1800, 1880}}, {"stop-hotkey@1800"}},
        {"held for two seconds", {{400, 2400}}, {}},
        {"held, then pressed again", {{400, 2400}, {2600, 2680}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::reset_cells();
        clock.elapsed = {};
        events.clear();
        watcher.poll();
        watch(probe, clock, true);
        probe.escape = presses(c.down);
        run_until(3000);
        watch(probe, clock, false);
        run_until(3200);  // forgets the half-finished pair
        EXPECT_EQ(events, c.want);
    }
}

TEST_F(WatcherTest, ASecondPressExactly900MsLaterIsTooLate) {
    watch(probe, clock, true);
    probe.escape = presses({{390, 470}, {1290, 1370}, {2130, 2210}});
    run_until(800);                              // the first press is seen at 400
    clock.sleep(std::chrono::milliseconds(20));  // later polls at 1300 and 2140
    run_until(2500);
    EXPECT_THAT(events, ElementsAre("stop-hotkey@2140"));  // 840 ms after the one at 1300
}

TEST_F(WatcherTest, APressDuringTheQuietTimeDoesNotCount) {
    watch(probe, clock, true);
    QUIET_UNTIL = clock.now_ms() + 1000;
    probe.escape = presses({{400, 480}, {1200, 1280}, {1800, 1880}});
    run_until(2500);
    EXPECT_THAT(events, ElementsAre("stop-hotkey@1800"));
}

// Typing a text presses no Escape key, so a stop is heard while a long text goes out.
TEST_F(WatcherTest, WhileTextIsTypedEscapeTwiceStopsDespiteTheQuietTime) {
    watch(probe, clock, true);
    QUIET_UNTIL = clock.now_ms() + 60'000;
    TYPING = true;
    probe.escape = presses({{400, 480}, {700, 780}});
    run_until(1000);
    EXPECT_THAT(events, ElementsAre("stop-hotkey@720"));
    EXPECT_TRUE(STOP.load());  // the typing under way ends at its next piece
}

TEST_F(WatcherTest, AKeyHeldFromTheQuietTimeIsNoPress) {
    watch(probe, clock, true);
    QUIET_UNTIL = clock.now_ms() + 1000;
    probe.escape = presses({{800, 1200}, {1400, 1480}});
    run_until(2000);
    EXPECT_THAT(events, IsEmpty());  // only the second counts, as a first press
}

TEST_F(WatcherTest, DisarmingBetweenTwoPressesForgetsTheFirst) {
    watch(probe, clock, true);
    probe.escape = presses({{400, 480}, {700, 780}});
    run_until(500);
    watch(probe, clock, false);
    run_until(600);
    watch(probe, clock, true);
    run_until(1000);
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(WatcherTest, DisarmedItLooksAtNothing) {
    probe.escape = presses({{100, 180}, {300, 380}});
    probe.at = [](std::uint64_t t) { return PointF{double(t), 0}; };
    run_until(1000);
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(WatcherTest, PointerMovesBeyondTwelvePoints) {
    watch(probe, clock, true);  // expects (100, 100)
    probe.at = [](std::uint64_t t) -> std::optional<PointF> {
        if (t < 400) return PointF{112, 88};        // 12 on both axes: nothing
        if (t < 600) return PointF{100, 112.6};     // rounds to 113: activity
        if (t < 800) return PointF{100, 125};       // 12 from the new position: nothing
        if (t < 1000) return std::nullopt;          // unreadable: no check
        return PointF{87, 125};                     // 13 left of it: activity
    };
    run_until(1100);
    EXPECT_THAT(events, ElementsAre("user-activity@400", "user-activity@1000"));
    EXPECT_EQ(EXP_X.load(), 87);
    EXPECT_EQ(EXP_Y.load(), 125);
}

TEST_F(WatcherTest, ArmingTakesThePointerWhereItIsAndStaysQuietBriefly) {
    EXP_X = 5000;
    EXP_Y = 5000;
    probe.at = [](std::uint64_t t) { return PointF{t < 200 ? 10.0 : 40.0, 10}; };
    watch(probe, clock, true);
    EXPECT_EQ(EXP_X.load(), 10);
    EXPECT_EQ(QUIET_UNTIL.load(), clock.now_ms() + 300);
    EXPECT_TRUE(WATCH.load());
    run_until(280);
    EXPECT_THAT(events, IsEmpty());  // moved at 200, but quiet until 300
    run_until(400);
    EXPECT_THAT(events, ElementsAre("user-activity@320"));
}

TEST_F(WatcherTest, BothEventsInOnePoll) {
    watch(probe, clock, true);
    probe.escape = presses({{400, 480}, {600, 680}});
    probe.at = [](std::uint64_t t) { return PointF{t < 600 ? 100.0 : 300.0, 100}; };
    run_until(700);
    EXPECT_THAT(events, ElementsAre("stop-hotkey@600", "user-activity@600"));
}

// The app's own input during a task: a drag across the screen, then its own "esc".
class OwnInputTest : public WatcherTest {};

TEST_F(OwnInputTest, TheAppsOwnActionsAreNeverThePersons) {
    testing::RecordingInput input(clock);
    // The pointer is wherever the synthesizer last put it; Esc is down while the
    // synthesizer's click of it lasts (the watcher polls between the action's pauses).
    watch(probe, clock, true);
    run_until(400);
    Point where{100, 100};
    probe.at = [&where](std::uint64_t) { return PointF{double(where.x), double(where.y)}; };

    // Drive the watcher from the clock's sleeps, as its own thread would be running.
    std::uint64_t next_poll = clock.elapsed_ms() + 40;
    auto poll_due = [&] {
        while (clock.elapsed_ms() >= next_poll) {
            if (!input.log.empty() && input.log.back().starts_with("move ")) {
                const auto& m = input.log.back();
                where.x = std::stoi(m.substr(5));
                where.y = std::stoi(m.substr(m.find(',') + 1));
            }
            watcher.poll();
            next_poll += 40;
        }
    };
    class PollingClock final : public Clock {
    public:
        PollingClock(FakeClock& c, std::function<void()> tick) : c_(c), tick_(std::move(tick)) {}
        std::uint64_t now_ms() override { return c_.now_ms(); }
        std::chrono::steady_clock::time_point mono() override { return c_.mono(); }
        void sleep(std::chrono::nanoseconds d) override {
            for (auto left = d; left > std::chrono::nanoseconds(0); left -= std::chrono::milliseconds(5)) {
                c_.sleep(std::min<std::chrono::nanoseconds>(left, std::chrono::milliseconds(5)));
                tick_();
            }
        }

    private:
        FakeClock& c_;
        std::function<void()> tick_;
    } polling(clock, poll_due);

    const Geo geo{1440, 900, 0, 0, 1440, 900};
    for (const char* json : {R"({"type":"drag","x":100,"y":100,"x2":1300,"y2":800})",
                             R"({"type":"key","keys":"esc"})", R"({"type":"key","keys":"esc"})",
                             R"({"type":"click","x":10,"y":10})"}) {
        const bool esc = std::string_view(json).find("esc") != std::string_view::npos;
        const std::uint64_t from = clock.elapsed_ms();
        if (esc) probe.escape = presses({{from, from + 60}});
        auto said = act(input, polling, geo, *decode_action(std::string_view(json)));
        ASSERT_TRUE(said.ok()) << said.error();
        polling.sleep(std::chrono::milliseconds(esc ? 80 : 0));
    }
    polling.sleep(std::chrono::milliseconds(600));  // past the 400 ms of quiet after the last action
    EXPECT_THAT(events, IsEmpty());
}

}  // namespace
}  // namespace tarvin::control
