// The activity watcher's view of a real X server: input events of another client (xdotool),
// however short; the sampled key and pointer state where the server has no input events; the
// watcher itself, stopped by two Esc taps and never woken by this app's own actions; and the
// permission report of a working display.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "control/action.h"
#include "control/input/perform.h"
#include "control/platform/x11/x11_platform.h"
#include "control/platform/x11/x11_probe.h"
#include "control/activity/sampling_probe.h"
#include "control/platform/system_clock.h"
#include "control/activity/watcher.h"
#include "tests/x11/support/desktop.h"

namespace tarvin::control {
namespace {

using namespace tarvin::x11test;
using Kind = InputNotice::Kind;

// Collects notices until one of `kind` has come; answers everything collected.
std::vector<InputNotice> notices_until(ActivityProbe& probe, Kind kind) {
    std::vector<InputNotice> seen;
    eventually([&] {
        for (const InputNotice& n : probe.wait(std::chrono::milliseconds(50))) seen.push_back(n);
        return std::any_of(seen.begin(), seen.end(), [&](const InputNotice& n) { return n.kind == kind; });
    });
    return seen;
}

bool has(const std::vector<InputNotice>& seen, Kind kind) {
    return std::any_of(seen.begin(), seen.end(), [&](const InputNotice& n) { return n.kind == kind; });
}

TEST(Probe, SeesEveryEventOfAnotherClientAsSynthesized) {
    auto platform = make_x11_platform();
    ASSERT_TRUE(platform) << platform.error();
    ActivityProbe& probe = *(*platform)->probe;
    probe.listen(true);

    // A tap with no pause between press and release, far shorter than any sampling period.
    ASSERT_EQ(run({"xdotool", "key", "--delay", "0", "Escape"}), 0);
    auto seen = notices_until(probe, Kind::escape_up);
    ASSERT_TRUE(has(seen, Kind::escape_down));
    ASSERT_TRUE(has(seen, Kind::escape_up));

    ASSERT_EQ(run({"xdotool", "click", "1"}), 0);
    auto clicked = notices_until(probe, Kind::button_down);
    seen.insert(seen.end(), clicked.begin(), clicked.end());
    ASSERT_TRUE(has(seen, Kind::button_down));

    ASSERT_EQ(run({"xdotool", "mousemove", "321", "234"}), 0);
    auto moved = notices_until(probe, Kind::motion);
    seen.insert(seen.end(), moved.begin(), moved.end());
    ASSERT_TRUE(has(seen, Kind::motion));
    const auto p = probe.pointer();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->x, 321);
    EXPECT_EQ(p->y, 234);

    // xdotool goes through XTest, like this app's own input.
    for (const InputNotice& n : seen) EXPECT_FALSE(n.hardware);

    // Not listening, nothing is taken in.
    probe.listen(false);
    ASSERT_EQ(run({"xdotool", "key", "--delay", "0", "Escape"}), 0);
    EXPECT_TRUE(probe.wait(std::chrono::milliseconds(200)).empty());
}

TEST(Probe, WithoutInputEventsTheStateIsSampled) {
    // Without the Generic Event Extension the server has no XInput 2 events.
    auto server = ExtraServer::start({"-extension", "Generic Event Extension"});
    ASSERT_TRUE(server);
    SystemClock clock;
    auto probe = x11::open_activity_probe(server->display(), clock);
    ASSERT_TRUE(probe) << probe.error();
    ASSERT_NE(dynamic_cast<SamplingProbe*>(probe->get()), nullptr);
    (*probe)->listen(true);

    ASSERT_EQ(run({"env", "DISPLAY=" + server->display(), "xdotool", "keydown", "Escape"}), 0);
    EXPECT_TRUE(has(notices_until(**probe, Kind::escape_down), Kind::escape_down));
    ASSERT_EQ(run({"env", "DISPLAY=" + server->display(), "xdotool", "keyup", "Escape", "mousemove", "100", "50"}), 0);
    EXPECT_TRUE(has(notices_until(**probe, Kind::escape_up), Kind::escape_up));
    EXPECT_TRUE(eventually([&] {
        const auto p = (*probe)->pointer();
        return p && p->x == 100 && p->y == 50;
    }));
}

// The watcher thread on the real server, as the app runs it.
class RealWatcher : public ::testing::Test {
protected:
    void SetUp() override {
        auto p = make_x11_platform();
        ASSERT_TRUE(p) << p.error();
        platform = std::move(*p);
        auto t = start_watcher(*platform->probe, *platform->clock, gate, [this](std::string_view e) {
            std::lock_guard lock(mutex);
            events.emplace_back(e);
        });
        ASSERT_TRUE(t);
        thread = std::move(*t);
        watch(*platform->probe, *platform->clock, gate, true);
        wait_out_quiet();
    }
    void TearDown() override { watch(*platform->probe, *platform->clock, gate, false); }

    // Until the quiet time is over and the watcher has had a few turns after it.
    void wait_out_quiet() {
        const std::uint64_t after = gate.quiet_until() + 3 * Watcher::period.count();
        ASSERT_TRUE(eventually([&] { return platform->clock->now_ms() > after; }));
    }
    std::vector<std::string> seen() {
        std::lock_guard lock(mutex);
        return events;
    }

    std::unique_ptr<Platform> platform;
    ActivityGate gate;
    std::mutex mutex;
    std::vector<std::string> events;
    std::jthread thread;
};

TEST_F(RealWatcher, TwoShortEscTapsStop) {
    ASSERT_EQ(run({"xdotool", "key", "--delay", "0", "Escape", "sleep", "0.2", "key", "--delay", "0", "Escape"}), 0);
    EXPECT_TRUE(eventually([&] { return seen() == std::vector<std::string>{"stop-hotkey"}; })) << seen().size();
}

TEST_F(RealWatcher, TheAppsOwnClicksTypingAndKeysNeverCountButThePersonsMoveDoes) {
    const Geo geo{1920, 1080, 0, 0, 1920, 1080};
    BlockedApps apps(AppCatalog::read_installed, *platform->clock);
    Guard guard(*platform->access, apps, *platform->clock);
    for (const char* json : {R"({"type":"click","x":700,"y":500})", R"({"type":"type","text":"abc"})",
                             R"({"type":"key","keys":"esc"})", R"({"type":"key","keys":"esc"})",
                             R"({"type":"double_click","x":720,"y":520})",
                             R"({"type":"drag","x":100,"y":100,"x2":900,"y2":600})",
                             R"({"type":"scroll","x":800,"y":500,"direction":"down","amount":2})"}) {
        auto done = act(*platform->input, *platform->access, *platform->clock, gate, geo, *decode_action(std::string_view(json)), guard, false);
        ASSERT_TRUE(done) << json << ": " << done.error();
        EXPECT_FALSE(done->refused) << json << ": " << done->refused->reason;
    }
    wait_out_quiet();
    EXPECT_TRUE(seen().empty()) << seen().front();

    // Still listening: another client's move away from where the app put the pointer counts.
    ASSERT_EQ(run({"xdotool", "mousemove", "200", "300"}), 0);
    EXPECT_TRUE(eventually([&] { return seen() == std::vector<std::string>{"user-activity"}; }));
}

TEST(Permissions, AWorkingDisplayGrantsBothAndAskingShowsNothing) {
    auto platform = make_x11_platform();
    ASSERT_TRUE(platform) << platform.error();
    Permissions& p = *(*platform)->permissions;
    EXPECT_EQ(p.perms(), (Perms{true, true}));
    EXPECT_TRUE(p.request("screen"));
    EXPECT_TRUE(p.request("accessibility"));
}

TEST(Platform, AnUnknownDisplayFailsWithItsName) {
    auto platform = make_x11_platform(":4242");
    ASSERT_FALSE(platform);
    EXPECT_NE(platform.error().find(":4242"), std::string::npos) << platform.error();
}

}  // namespace
}  // namespace tarvin::control
