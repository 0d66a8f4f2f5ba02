/*
 * Checks how many calls the set_mode and frame window commands make on their Shell. TripCounter
 * wraps the test's FakeShell, counts each call it forwards and passes it on. It is placed in a
 * Services built from the other doubles, so commands run against the counter while the ops they
 * cause still land in the fake's log. Each row prepares the fake, runs one command for the "agent"
 * window, and compares both the op list and the trip count.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "host/core/commands/window_commands.h"
#include "tests/unit/host/fake_shell.h"

namespace tarvin {
namespace {

// Stands where the real shell is: every call a command makes on it is one trip to the UI
// thread. What a plan does inside its one trip goes to the fake directly and is not counted.
class TripCounter final : public Shell {
public:
    // Holds a reference, so the FakeShell must outlive the counter.
    explicit TripCounter(test::FakeShell& inner) : inner_(inner) {}
    // Counts each forwarded call, reads such as has_window, is_visible and window_facts included;
    // one apply counts once, however many ops its plan makes in the fake.
    int trips = 0;

    bool has_window(std::string_view l) override { return trip().has_window(l); }
    Result<void> show(std::string_view l) override { return trip().show(l); }
    Result<void> hide(std::string_view l) override { return trip().hide(l); }
    Result<void> minimize(std::string_view l) override { return trip().minimize(l); }
    Result<void> unminimize(std::string_view l) override { return trip().unminimize(l); }
    Result<void> focus(std::string_view l) override { return trip().focus(l); }
    Result<bool> is_visible(std::string_view l) override { return trip().is_visible(l); }
    Result<void> set_size(std::string_view l, double w, double h) override { return trip().set_size(l, w, h); }
    Result<void> set_position(std::string_view l, double x, double y) override {
        return trip().set_position(l, x, y);
    }
    Result<void> set_always_on_top(std::string_view l, bool on) override { return trip().set_always_on_top(l, on); }
    Result<void> set_takes_focus(std::string_view l, bool on) override { return trip().set_takes_focus(l, on); }
    Result<void> set_zoom(std::string_view l, double f) override { return trip().set_zoom(l, f); }
    Result<std::optional<Monitor>> primary_monitor(std::string_view l) override { return trip().primary_monitor(l); }
    Result<std::optional<Monitor>> current_monitor(std::string_view l) override { return trip().current_monitor(l); }
    Result<void> create_frame(std::string_view l, const Rect& r) override { return trip().create_frame(l, r); }
    Result<void> ignore_mouse(std::string_view l) override { return trip().ignore_mouse(l); }
    Result<void> close(std::string_view l) override { return trip().close(l); }
    Result<void> yield_focus() override { return trip().yield_focus(); }
    std::optional<std::vector<WindowFrame>> visible_window_frames() override { return trip().visible_window_frames(); }
    Result<WindowFacts> window_facts(std::string_view l) override { return trip().window_facts(l); }
    Result<void> apply(const WindowPlan& plan) override { return trip().apply(plan); }
    Result<void> emit(std::string_view t, std::string_view e, const nlohmann::json& p) override {
        return trip().emit(t, e, p);
    }

private:
    // Counts before handing back the fake, so a call counts even when the fake then fails it.
    test::FakeShell& trip() {
        ++trips;
        return inner_;
    }
    test::FakeShell& inner_;
};

// A command reads what its plan needs in one trip and carries the plan out in another, whatever
// the plan holds; hiding and closing need no reading.
TEST(WindowCommands, ReadOnceAndApplyOnce) {
    const struct {
        std::string name;
        std::function<void(test::FakeShell&)> before;
        std::string command;
        Json args;
        std::vector<std::string> ops;
        int trips;
    } cases[] = {
        {"bar", [](auto&) {}, "set_mode", {{"mode", "bar"}},
         {"size agent 520x60", "move agent 460,12", "takes_focus agent 0",
           "show agent", "yield_focus", "on_top agent 1"}, 2},
        {"bar on the window's own display",
         [](auto& shell) {
             // With no primary monitor the ops still match the first row's, so the bar is placed
             // on this current 1440x900 monitor: x = (1440 − 520) / 2 = 460, centred.
             shell.primary.reset();
             shell.current = Monitor{0, 0, 1440, 900, 1.0};
         },
         "set_mode", {{"mode", "bar"}},
         {"size agent 520x60", "move agent 460,12", "takes_focus agent 0",
           "show agent", "yield_focus", "on_top agent 1"}, 2},
        {"dialog", [](auto&) {}, "set_mode", {{"mode", "dialog"}},
         {"size agent 540x660", "move agent 450,120", "takes_focus agent 1",
           "show agent", "focus agent", "on_top agent 1"}, 2},
        {"hidden", [](auto&) {}, "set_mode", {{"mode", "hidden"}}, {"hide agent", "yield_focus"}, 1},
        {"frame replaced",
         [](auto& shell) {
             // Marks every frame label visible, so the command finds old frames to close before
             // drawing new ones.
             for (const auto label : frame_labels) shell.visible[std::string(label)] = true;
         },
         "frame", {{"on", true}},
         {"close frame-t", "close frame-b", "close frame-l", "close frame-r", "frame frame-t 0,0 1440x4",
          "ignore_mouse frame-t", "frame frame-b 0,896 1440x4", "ignore_mouse frame-b", "frame frame-l 0,0 4x900",
          "ignore_mouse frame-l", "frame frame-r 1436,0 4x900", "ignore_mouse frame-r"},
         2},
        {"frame closed",
         [](auto& shell) {
             for (const auto label : frame_labels) shell.visible[std::string(label)] = true;
         },
         "frame", {{"on", false}}, {"close frame-t", "close frame-b", "close frame-l", "close frame-r"}, 1},
    };
    // On the 1440x900 display, the frame rows close all four old frames and, when on, draw 4-pixel
    // strips: the bottom at y = 900 − 4 = 896 and the right at x = 1440 − 4 = 1436, each set to
    // ignore the mouse.
    for (const auto& c : cases) {
        test::HostDoubles h;
        c.before(h.shell);
        TripCounter counter(h.shell);
        // The counter takes the shell's place in Services, so every Shell call the command makes
        // passes through it; the other services are the harness's doubles.
        Services services{h.config, counter, h.keys, h.desktop, h.state, h.activity};
        const Call call{"agent", c.args};
        // The command functions are called directly with a Call for "agent", so only the command's
        // own Shell calls reach the counter.
        const auto answer = c.command == "frame" ? frame(services, call) : set_mode(services, call);
        ASSERT_TRUE(answer.ok()) << c.name << ": " << answer.error();
        EXPECT_EQ(h.shell.ops, c.ops) << c.name;
        // Rows that read and then apply expect two trips; hiding and closing frames skip the read
        // and expect one.
        EXPECT_EQ(counter.trips, c.trips) << c.name;
    }
}

}  // namespace
}  // namespace tarvin
