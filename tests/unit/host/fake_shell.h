/*
 * Test doubles for the host's window shell, key store and desktop, which record what commands ask
 * of them instead of acting. Tests set public fields such as visible, primary, own_frames and
 * downloads beforehand, and read ops, events, opened, revealed and stored afterwards. FakeShell
 * routes window_facts and apply through the real read_window_facts and apply_plan, so a plan's
 * effect shows up as recorded ops. HostDoubles owns one of each double plus config, state and
 * activity, and binds them into Services. Its call looks a command up and lets check_call refuse
 * it before the body runs, as the bridge does.
 */
#pragma once
#include <map>
#include <string>
#include <vector>

#include "control/activity/activity_gate.h"
#include "host/core/app_state.h"
#include "host/core/command_table.h"
#include "host/core/config.h"
#include "host/core/desktop.h"
#include "host/core/shell.h"

namespace tarvin::test {

// A piece of text written n times.
inline std::string repeat(std::string_view piece, int n) {
    // For example, repeat("ab", 3) gives "ababab"; zero or a negative n gives an empty string.
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

// Records every window operation, in order, as "op label args".
class FakeShell final : public Shell {
public:
    std::vector<std::string> ops;
    // The transparent comparator lets contains() take a string_view directly. has_window only
    // tests membership, while is_visible reads the flag with at() and so throws for a label not in
    // the map.
    std::map<std::string, bool, std::less<>> visible{{"main", true}, {"agent", false}};
    std::optional<Monitor> primary = Monitor{0, 0, 1440, 900, 1.0};
    std::optional<Monitor> current;
    // Starts as an empty list, not nullopt; visible_window_frames returns it as is.
    std::optional<std::vector<WindowFrame>> own_frames = std::vector<WindowFrame>{};  // nothing: unknown
    std::vector<std::tuple<std::string, std::string, nlohmann::json>> events;

    bool has_window(std::string_view l) override { return visible.contains(l); }
    Result<void> show(std::string_view l) override { return op("show", l); }
    Result<void> hide(std::string_view l) override { return op("hide", l); }
    Result<void> minimize(std::string_view l) override { return op("minimize", l); }
    Result<void> unminimize(std::string_view l) override { return op("unminimize", l); }
    Result<void> focus(std::string_view l) override { return op("focus", l); }
    Result<bool> is_visible(std::string_view l) override { return visible.at(std::string(l)); }
    Result<void> set_size(std::string_view l, double w, double h) override {
        // Sizes and positions are truncated to whole numbers, so 800.7 by 600.2 is recorded as
        // "size main 800x600".
        return op("size", l, std::to_string(int(w)) + "x" + std::to_string(int(h)));
    }
    Result<void> set_position(std::string_view l, double x, double y) override {
        return op("move", l, std::to_string(int(x)) + "," + std::to_string(int(y)));
    }
    Result<void> set_always_on_top(std::string_view l, bool on) override { return op("on_top", l, on ? "1" : "0"); }
    Result<void> set_takes_focus(std::string_view l, bool on) override { return op("takes_focus", l, on ? "1" : "0"); }
    Result<void> set_zoom(std::string_view l, double factor) override {
        // The factor is rounded to a whole percent, so 1.25 is recorded as "zoom main 125".
        return op("zoom", l, std::to_string(int(factor * 100 + 0.5)));
    }
    Result<std::optional<Monitor>> primary_monitor(std::string_view) override { return primary; }
    Result<std::optional<Monitor>> current_monitor(std::string_view) override { return current; }
    Result<void> create_frame(std::string_view l, const Rect& r) override {
        // Creating a frame also marks the label visible, so later has_window and is_visible calls
        // see it.
        visible[std::string(l)] = true;
        return op("frame", l,
                  std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.width)) +
                      "x" + std::to_string(int(r.height)));
    }
    Result<void> ignore_mouse(std::string_view l) override { return op("ignore_mouse", l); }
    Result<void> close(std::string_view l) override {
        // Closing removes the label, so has_window is false afterwards and is_visible would throw.
        visible.erase(std::string(l));
        return op("close", l);
    }
    Result<void> yield_focus() override {
        ops.push_back("yield_focus");
        return {};
    }
    std::optional<std::vector<WindowFrame>> visible_window_frames() override { return own_frames; }
    Result<WindowFacts> window_facts(std::string_view l) override { return read_window_facts(*this, l); }
    Result<void> apply(const WindowPlan& plan) override { return apply_plan(*this, plan); }
    Result<void> emit(std::string_view target, std::string_view event, const nlohmann::json& payload) override {
        // Each emit appears twice: as an op, keeping its place in the order of window operations,
        // and in events with its payload for closer checks.
        ops.push_back("emit " + std::string(target) + " " + std::string(event));
        events.emplace_back(std::string(target), std::string(event), payload);
        return {};
    }

private:
    Result<void> op(const char* name, std::string_view label, const std::string& arg = "") {
        // The label and optional argument are joined with spaces, such as "move agent 10,20" or
        // "show main" when the argument is empty.
        ops.push_back(std::string(name) + " " + std::string(label) + (arg.empty() ? "" : " " + arg));
        return {};
    }
};

class FakeKeys final : public KeyStore {
public:
    std::optional<std::string> stored;
    std::optional<std::string> get() override { return stored; }
    Result<void> set(std::string_view key) override {
        stored = std::string(key);
        return {};
    }
    void clear() override { stored.reset(); }
};

class FakeDesktop final : public Desktop {
public:
    std::filesystem::path downloads;
    std::vector<std::string> opened;
    std::vector<std::filesystem::path> revealed;
    Result<void> open_url(std::string_view url) override {
        opened.emplace_back(url);
        return {};
    }
    Result<std::filesystem::path> downloads_folder() override { return downloads; }
    Result<void> reveal(const std::filesystem::path& file) override {
        revealed.push_back(file);
        return {};
    }
    void relaunch() override {}
    std::string platform_name() const override { return "linux"; }
};

// Every service a command body reaches, as doubles, and a call that goes through the
// bridge's checks first.
struct HostDoubles {
    Config config{.name = "Tarvin", .version = "0.4.0", .identifier = "ai.tarvin.desktop", .link_scheme = "tarvin",
                  .base_url = "https://tarvin.example", .key_prefixes = {"tk_live_", "tk-live-"}};
    FakeShell shell;
    FakeKeys keys;
    FakeDesktop desktop;
    AppState state;
    control::ActivityGate activity;
    // Declared after every member it refers to, so those members are already constructed when
    // Services is built from them.
    Services services{config, shell, keys, desktop, state, activity};

    // check_call gets the command pointer even when find_command found nothing, and returns a
    // refusal for such calls. The pointer is dereferenced only once no refusal came back.
    Result<Json> call(std::string_view window, std::string_view name, Json args = Json::object()) {
        const Command* command = find_command(name);
        if (auto refusal = check_call(command, name, window, args)) return *refusal;
        return command->body(services, Call{window, args});
    }
};

}  // namespace tarvin::test
