/*
 * Drives Watcher one step at a time on a fake clock to fix when it reports a double Escape as
 * stop-hotkey and pointer movement as user-activity. It checks each report against the
 * ActivityGate's armed flag, quiet time, typing flag and expected pointer. WatcherTest feeds
 * sampled readings from a ScriptedProbe, whose escape and position functions are asked at the
 * clock's time. EventWatcherTest instead queues input notices with a time, a kind and a device
 * origin on an EventProbe. OwnInputTest runs real actions through act with a synthesizer that
 * tells the watcher of its own input, and shows that none of it is reported. Cases arm through
 * watch before stepping and disarm afterwards, so no half-finished press pair carries into the
 * next case.
 */
#include "control/activity/watcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "control/input/perform.h"
#include "tests/unit/control/fakes.h"

namespace tarvin::control {
namespace {

using testing::FakeClock;
using testing::ScriptedProbe;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Key presses as [from, to) intervals of the fake clock's milliseconds.
std::function<bool(std::uint64_t)> presses(std::vector<std::pair<std::uint64_t, std::uint64_t>> spans) {
    // The spans are captured by value, so the returned predicate outlives its argument; a key is
    // down from `from` up to but not including `to`.
    return [spans](std::uint64_t t) {
        for (auto [from, to] : spans)
            if (t >= from && t < to) return true;
        return false;
    };
}

class WatcherTest : public ::testing::Test {
protected:
    // Every case starts with the pointer readable at (100, 100), which watch takes as the expected
    // position when arming.
    void SetUp() override {
        probe.at = [](std::uint64_t) { return PointF{100, 100}; };
    }

    // Runs the loop until the fake clock reaches `ms`, noting each event with its time.
    void run_until(std::uint64_t ms) {
        while (clock.elapsed_ms() + Watcher::period.count() <= ms) watcher.step();
    }

    FakeClock clock;
    ScriptedProbe probe{clock};
    // State shared by the watcher and the test, which sets it directly: the armed flag, the
    // quiet-until time, the typing flag, the stop request and the expected pointer position.
    ActivityGate gate;
    std::vector<std::string> events;
    // Each event is recorded with the clock's elapsed milliseconds, so an expectation such as
    // stop-hotkey@720 fixes both the event and the poll that raised it.
    Watcher watcher{probe, clock, gate, [this](std::string_view e) {
                        events.push_back(std::string(e) + "@" + std::to_string(clock.elapsed_ms()));
                    }};
};

// A pair counts only when the second press is first seen less than 900 ms after the first, and a
// press that ends a pair cannot start the next one. So with presses at 400, 700, 1000 and 1300 the
// stops come with the second and the fourth. A key held for two seconds is one press, and nothing
// ever pairs with it.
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
        // Restarting the clock at zero lets every case use the same absolute times for its presses
        // and its expected events.
        clock.elapsed = {};
        events.clear();
        watch(probe, clock, gate, true);
        probe.escape = presses(c.down);
        run_until(3000);
        watch(probe, clock, gate, false);
        run_until(3200);  // forgets the half-finished pair
        EXPECT_EQ(events, c.want);
    }
}

// Shifting the polls by 20 ms puts the second press exactly 900 ms after the first, which is too
// late, so that press instead starts the pair that the third press completes.
TEST_F(WatcherTest, ASecondPressExactly900MsLaterIsTooLate) {
    watch(probe, clock, gate, true);
    probe.escape = presses({{390, 470}, {1290, 1370}, {2130, 2210}});
    run_until(800);                              // the first press is seen at 400
    clock.sleep(std::chrono::milliseconds(20));  // later polls at 1300 and 2140
    run_until(2500);
    EXPECT_THAT(events, ElementsAre("stop-hotkey@2140"));  // 840 ms after the one at 1300
}

// The press at 400 falls inside the quiet time and is ignored, so the press at 1200 is a first
// press and the one at 1800, 600 ms later, completes the pair.
TEST_F(WatcherTest, APressDuringTheQuietTimeDoesNotCount) {
    watch(probe, clock, gate, true);
    gate.set_quiet_until(clock.now_ms() + 1000);
    probe.escape = presses({{400, 480}, {1200, 1280}, {1800, 1880}});
    run_until(2500);
    EXPECT_THAT(events, ElementsAre("stop-hotkey@1800"));
}

// Typing a text presses no Escape key, so a stop is heard while a long text goes out.
TEST_F(WatcherTest, WhileTextIsTypedEscapeTwiceStopsDespiteTheQuietTime) {
    watch(probe, clock, gate, true);
    gate.set_quiet_until(clock.now_ms() + 60'000);
    // The typing flag is what lets these presses count, although the quiet time covers the whole
    // run.
    gate.set_typing(true);
    probe.escape = presses({{400, 480}, {700, 780}});
    run_until(1000);
    EXPECT_THAT(events, ElementsAre("stop-hotkey@720"));
    EXPECT_TRUE(gate.stop_requested());  // the typing under way ends at its next piece
}

// The key goes down at 800, inside the quiet time, and is still down when that time ends at 1000;
// it must not count as a fresh press then. So the press at 1400 stands alone.
TEST_F(WatcherTest, AKeyHeldFromTheQuietTimeIsNoPress) {
    watch(probe, clock, gate, true);
    gate.set_quiet_until(clock.now_ms() + 1000);
    probe.escape = presses({{800, 1200}, {1400, 1480}});
    run_until(2000);
    EXPECT_THAT(events, IsEmpty());  // only the second counts, as a first press
}

// After disarming at 500 and rearming at 600, no stop is reported, so the press seen at 400 does
// not pair with the one at 700.
TEST_F(WatcherTest, DisarmingBetweenTwoPressesForgetsTheFirst) {
    watch(probe, clock, gate, true);
    probe.escape = presses({{400, 480}, {700, 780}});
    run_until(500);
    watch(probe, clock, gate, false);
    run_until(600);
    watch(probe, clock, gate, true);
    run_until(1000);
    EXPECT_THAT(events, IsEmpty());
}

// Never armed, the watcher reports neither the presses nor a pointer that moves one point every
// millisecond.
TEST_F(WatcherTest, DisarmedItLooksAtNothing) {
    probe.escape = presses({{100, 180}, {300, 380}});
    probe.at = [](std::uint64_t t) { return PointF{double(t), 0}; };
    run_until(1000);
    EXPECT_THAT(events, IsEmpty());
}

// Distance is taken on each axis from the gate's expected position, after rounding, and must
// exceed 12. Each reported move makes the reading the new expected position, which the last two
// checks confirm.
TEST_F(WatcherTest, PointerMovesBeyondTwelvePoints) {
    watch(probe, clock, gate, true);  // expects (100, 100)
    probe.at = [](std::uint64_t t) -> std::optional<PointF> {
        if (t < 400) return PointF{112, 88};        // 12 on both axes: nothing
        if (t < 600) return PointF{100, 112.6};     // rounds to 113: activity
        if (t < 800) return PointF{100, 125};       // 12 from the new position: nothing
        if (t < 1000) return std::nullopt;          // unreadable: no check
        return PointF{87, 125};                     // 13 left of it: activity
    };
    run_until(1100);
    EXPECT_THAT(events, ElementsAre("user-activity@400", "user-activity@1000"));
    EXPECT_EQ(gate.expected_x(), 87);
    EXPECT_EQ(gate.expected_y(), 125);
}

// Arming replaces the expected position set beforehand with the pointer's reading and sets a 300
// ms quiet time, so the move at 200 is reported only at the first poll after that time, at 320.
TEST_F(WatcherTest, ArmingTakesThePointerWhereItIsAndStaysQuietBriefly) {
    gate.expect_pointer(5000, 5000);
    probe.at = [](std::uint64_t t) { return PointF{t < 200 ? 10.0 : 40.0, 10}; };
    watch(probe, clock, gate, true);
    EXPECT_EQ(gate.expected_x(), 10);
    EXPECT_EQ(gate.quiet_until(), clock.now_ms() + 300);
    EXPECT_TRUE(gate.armed());
    run_until(280);
    EXPECT_THAT(events, IsEmpty());  // moved at 200, but quiet until 300
    run_until(400);
    EXPECT_THAT(events, ElementsAre("user-activity@320"));
}

// One poll sees both the second press and a 200-point move; the stop is reported before the
// activity, and both carry the same time.
TEST_F(WatcherTest, BothEventsInOnePoll) {
    watch(probe, clock, gate, true);
    probe.escape = presses({{400, 480}, {600, 680}});
    probe.at = [](std::uint64_t t) { return PointF{t < 600 ? 100.0 : 300.0, 100}; };
    run_until(700);
    EXPECT_THAT(events, ElementsAre("stop-hotkey@600", "user-activity@600"));
}

// Input events as a stream delivers them: every press however short, each with its origin.
class EventWatcherTest : public ::testing::Test {
protected:
    using Kind = InputNotice::Kind;

    // The pointer is read through the fixture's `pointer` member, so a case can move it between
    // steps.
    void SetUp() override {
        probe.at = [this](std::uint64_t) { return pointer; };
    }

    // Times are from the start of the case.
    void at(std::uint64_t ms, Kind kind, bool hardware) { probe.events.push_back({base + ms, {kind, hardware, {}}}); }
    // A 5 ms press and release, far shorter than a polling period, which only an event stream can
    // deliver.
    void tap(std::uint64_t ms, bool hardware) {
        at(ms, Kind::escape_down, hardware);
        at(ms + 5, Kind::escape_up, hardware);
    }
    void run_until(std::uint64_t ms) {
        while (clock.elapsed_ms() < base + ms) watcher.step();
    }

    FakeClock clock;
    testing::EventProbe probe{clock};
    std::optional<PointF> pointer = PointF{100, 100};
    // Clock time at which the current case began; input and event times are relative to it, so
    // cases run one after another on a clock that is never reset.
    std::uint64_t base = 0;
    ActivityGate gate;
    std::vector<std::string> events;
    Watcher watcher{probe, clock, gate, [this](std::string_view e) {
                        events.push_back(std::string(e) + "@" + std::to_string(clock.elapsed_ms() - base));
                    }};
};

// Each case arms, runs to 1000, sets a quiet time until 2000, runs to 3000, then disarms. Within a
// quiet time only input from a device counts, whether Escape taps, clicks or motion. Synthesized
// input, or input of unknown origin, counts only outside that time, and synthesized motion to the
// expected point is no movement. A device's motion is reported at most once a period, so a burst
// from 500 to 545 yields two reports.
TEST_F(EventWatcherTest, ShortTapsAndTheOriginOfInput) {
    // Armed at 0 (quiet until 300), and quiet again from 1000 to 2000 as during an action.
    const struct {
        const char* what;
        std::vector<std::tuple<std::uint64_t, Kind, bool>> input;  // time, kind, from a device
        std::vector<std::string> want;
    } cases[] = {
        {"two 5 ms taps 200 ms apart", {{400, Kind::escape_down, false}, {405, Kind::escape_up, false},
                                        {600, Kind::escape_down, false}, {605, Kind::escape_up, false}},
         {"stop-hotkey@600"}},
        {"synthesized taps in the quiet time", {{1100, Kind::escape_down, false}, {1105, Kind::escape_up, false},
                                                {1300, Kind::escape_down, false}, {1305, Kind::escape_up, false}},
         {}},
        {"a device's taps in the quiet time", {{1100, Kind::escape_down, true}, {1105, Kind::escape_up, true},
                                               {1300, Kind::escape_down, true}, {1305, Kind::escape_up, true}},
         {"stop-hotkey@1300"}},
        {"a repeated press without a release is one press", {{400, Kind::escape_down, true}, {600, Kind::escape_down, true}}, {}},
        {"a device's click in the quiet time", {{1200, Kind::button_down, true}}, {"user-activity@1200"}},
        {"a device's motion in the quiet time", {{1200, Kind::motion, true}}, {"user-activity@1200"}},
        {"a synthesized click in the quiet time", {{1200, Kind::button_down, false}}, {}},
        {"a synthesized click outside it", {{2400, Kind::button_down, false}}, {"user-activity@2400"}},
        {"input of unknown kind and origin in the quiet time", {{1200, Kind::input, false}}, {}},
        {"input of unknown kind and origin outside it", {{2400, Kind::input, false}}, {"user-activity@2400"}},
        {"synthesized motion to the expected point", {{500, Kind::motion, false}, {1500, Kind::motion, false}}, {}},
        {"a device's burst of motion: one report a period",
         {{500, Kind::motion, true}, {510, Kind::motion, true}, {520, Kind::motion, true}, {545, Kind::motion, true}},
         {"user-activity@500", "user-activity@545"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taking the current time as the case's zero replaces resetting the shared clock.
        base = clock.elapsed_ms();
        events.clear();
        watch(probe, clock, gate, true);
        for (const auto& [ms, kind, hardware] : c.input) at(ms, kind, hardware);
        run_until(1000);
        // Stands for the quiet time an action would set, from 1000 to 2000 in the case's own time.
        gate.set_quiet_until(clock.now_ms() + 1000);
        run_until(3000);
        EXPECT_EQ(events, c.want);
        // Disarming and running 100 ms further clears pending state before the next case takes its
        // base.
        watch(probe, clock, gate, false);
        run_until(3100);
    }
}

// A motion notice of unknown origin is held until the quiet time ends and is then measured from
// the expected point. The 50-point move is reported and becomes the expected point, so the next
// move of 10 points is not reported.
TEST_F(EventWatcherTest, MotionOfUnknownOriginIsMeasuredFromTheExpectedPoint) {
    watch(probe, clock, gate, true);  // expects (100, 100)
    pointer = PointF{150, 100};
    at(100, Kind::motion, false);  // quiet: not looked at until the quiet time ends at 300
    run_until(250);
    EXPECT_THAT(events, IsEmpty());
    run_until(400);
    EXPECT_THAT(events, ElementsAre("user-activity@300"));
    EXPECT_EQ(gate.expected_x(), 150);
    pointer = PointF{160, 110};
    at(500, Kind::motion, false);  // 10 points from the new position
    run_until(600);
    EXPECT_THAT(events, ElementsAre("user-activity@300"));
}

// Taps and motion that came before arming are never reported, and the probe starts listening only
// once watch arms the watcher.
TEST_F(EventWatcherTest, NothingIsTakenInWhileDisarmed) {
    tap(100, true);
    tap(200, true);
    at(300, Kind::motion, true);
    run_until(500);
    EXPECT_FALSE(probe.listening);
    watch(probe, clock, gate, true);
    run_until(600);
    EXPECT_TRUE(probe.listening);
    EXPECT_THAT(events, IsEmpty());
}

// The app's own input during a task: a drag across the screen, its own "esc" twice and a
// click, seen as input events the moment each is sent, and as readings sampled every period.
class OwnInputTest : public WatcherTest {
protected:
    // Stands for the system's input: where the synthesizer put the pointer, whether it holds
    // Esc, and every event it sent, told at once.
    class NoticingSynth final : public InputSynth {
    public:
        NoticingSynth(OwnInputTest& t) : t_(t) {}
        // The target becomes the position both probes read, and a motion notice marked as not from
        // a device follows.
        Result<void> move(Point to) override {
            t_.where = to;
            return tell(InputNotice::Kind::motion);
        }
        Result<void> button_down(Button, int) override { return tell(InputNotice::Kind::button_down); }
        Result<void> button_up(Button, int) override { return {}; }
        Result<void> click(Button, int) override { return tell(InputNotice::Kind::button_down); }
        Result<void> key_down(Key k) override {
            if (k != escape) return {};
            t_.escape_held = true;
            return tell(InputNotice::Kind::escape_down);
        }
        Result<void> key_up(Key k) override {
            if (k != escape) return {};
            t_.escape_held = false;
            return tell(InputNotice::Kind::escape_up);
        }
        // The key is held across a 30 ms sleep on the polling clock, so a sample can be taken
        // while escape_held is true.
        Result<void> key_click(Key k) override {
            (void)key_down(k);
            t_.polling->sleep(std::chrono::milliseconds(30));  // a key stays down a moment
            return key_up(k);
        }
        Result<void> type_text(std::string_view) override { return {}; }
        Result<void> scroll(Axis, std::int32_t) override { return tell(InputNotice::Kind::button_down); }

    private:
        // The key code the synthesizer treats as Escape; key_down and key_up ignore every other
        // key.
        static constexpr Key escape{Key::Kind::code, 53};
        // In event mode, the notice goes straight to the watcher, marked as not from a device, as
        // the system would report it at the moment of sending; in sampled mode the PollingClock's
        // samples carry the input instead.
        Result<void> tell(InputNotice::Kind kind) {
            if (t_.events_seen) {
                const InputNotice n{kind, false, {}};
                t_.watcher.look(std::span(&n, 1));
            }
            return {};
        }
        OwnInputTest& t_;
    };

    class NoticingInput final : public InputFactory {
    public:
        NoticingInput(OwnInputTest& t) : t_(t) {}
        // Each synthesizer is bound to this fixture, so whatever act sends reaches the same
        // watcher.
        Result<std::unique_ptr<InputSynth>> create() override { return std::unique_ptr<InputSynth>(new NoticingSynth(t_)); }

    private:
        OwnInputTest& t_;
    };

    // A clock whose sleeps let the sampled readings be taken every period, as the watcher's
    // own thread would meanwhile.
    class PollingClock final : public Clock {
    public:
        PollingClock(OwnInputTest& t) : t_(t) {}
        std::uint64_t now_ms() override { return t_.clock.now_ms(); }
        std::chrono::steady_clock::time_point mono() override { return t_.clock.mono(); }
        // Sleeps in 5 ms slices. Each time the clock passes next_sample, next_sample moves on by
        // one period and, in sampled mode, the watcher gets what the SamplingProbe reads at once,
        // so readings keep pace with long actions.
        void sleep(std::chrono::nanoseconds d) override {
            for (auto left = d; left > std::chrono::nanoseconds(0); left -= std::chrono::milliseconds(5)) {
                t_.clock.sleep(std::min<std::chrono::nanoseconds>(left, std::chrono::milliseconds(5)));
                if (t_.clock.elapsed_ms() < t_.next_sample) continue;
                t_.next_sample += Watcher::period.count();
                if (!t_.events_seen) t_.watcher.look(t_.sampling->wait(std::chrono::milliseconds(0)));
            }
        }

    private:
        OwnInputTest& t_;
    };

    // Pointer position set by the synthesizer's moves and read by both probes.
    Point where{100, 100};
    bool escape_held = false;
    // Selects whether the synthesizer tells the watcher of its input as notices, or the
    // PollingClock samples the state.
    bool events_seen = false;
    // Clock time at which the PollingClock takes its next sample.
    std::uint64_t next_sample = 0;
    // Rebuilt on each pass around a ScriptedState that reads `where` and `escape_held`.
    std::optional<SamplingProbe> sampling;
    // Points at a PollingClock local to one pass, so key_click's sleep drives the samples.
    PollingClock* polling = nullptr;
};

// Both passes drag across most of the screen, send esc twice in a row, click and scroll, and the
// guard refuses none of it. Since all of this input is the app's own, the watcher must report
// neither a stop nor activity, even 600 ms after the last action.
TEST_F(OwnInputTest, TheAppsOwnActionsAreNeverThePersons) {
    for (const bool as_events : {true, false}) {
        SCOPED_TRACE(as_events ? "input events" : "sampled");
        events.clear();
        events_seen = as_events;
        auto state = std::make_unique<testing::ScriptedState>(clock);
        state->at = [this](std::uint64_t) { return PointF{double(where.x), double(where.y)}; };
        state->escape = [this](std::uint64_t) { return escape_held; };
        sampling.emplace(std::move(state), clock);
        sampling->listen(true);
        probe.at = [this](std::uint64_t) { return PointF{double(where.x), double(where.y)}; };
        watch(probe, clock, gate, true);
        // Runs past arming's 300 ms quiet time before any action, so what follows is judged
        // outside it.
        run_until(clock.elapsed_ms() + 400);
        next_sample = clock.elapsed_ms() + Watcher::period.count();

        PollingClock pc(*this);
        polling = &pc;
        NoticingInput input(*this);
        const Geo geo{1440, 900, 0, 0, 1440, 900};
        testing::FakeAccess access;  // an ordinary window: the guard lets every event through
        access.answer = {"Files", "Downloads", false};
        access.element = {"Open", "push button", false};
        BlockedApps apps{[] { return AppCatalog{}; }, pc};
        Guard guard{access, apps, pc};
        for (const char* json : {R"({"type":"drag","x":100,"y":100,"x2":1300,"y2":800})",
                                 R"({"type":"key","keys":"esc"})", R"({"type":"key","keys":"esc"})",
                                 R"({"type":"click","x":10,"y":10})", R"({"type":"scroll","x":50,"y":50,"direction":"down","amount":2})"}) {
            // act gets the polling clock, so any waiting it does also drives the sampled readings.
            auto done = act(input, access, pc, gate, geo, *decode_action(std::string_view(json)), guard, false);
            ASSERT_TRUE(done.ok()) << done.error();
            EXPECT_FALSE(done->refused) << json;
        }
        pc.sleep(std::chrono::milliseconds(600));  // past the 400 ms of quiet after the last action
        EXPECT_THAT(events, IsEmpty());
        watch(probe, clock, gate, false);
    }
}

}  // namespace
}  // namespace tarvin::control
