// Sway's IPC answers and window tree as a peer may send them: well-formed, cut short, hostile.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>

#include "control/sway/sway_message.h"
#include "control/sway/sway_tree.h"

namespace tarvin::control {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Bytes a peer sends, in the pieces it sends them; after them, silence until the deadline.
struct ScriptedBytes final : ByteSource {
    // These are queued reply pieces. Each read takes only from the front piece, so a piece
    // boundary also splits reads.
    std::deque<std::string> pieces;
    std::vector<SteadyClock::time_point> deadlines;  // the deadline of each read
    std::size_t largest = 0;                   // the most bytes asked for at once
    // Copies at most n bytes of the front piece and drops what it gave. Once all pieces are gone
    // it returns 0, which a reader sees as silence until its deadline.
    std::size_t read_some(char* into, std::size_t n, SteadyClock::time_point deadline) override {
        deadlines.push_back(deadline);
        largest = std::max(largest, n);
        if (pieces.empty()) return 0;
        std::string& p = pieces.front();
        const std::size_t k = std::min(n, p.size());
        std::memcpy(into, p.data(), k);
        p.erase(0, k);
        if (p.empty()) pieces.pop_front();
        return k;
    }
};

// Builds a reply header: the six-byte magic text, then the body length and message type as 32-bit
// values in the machine's own byte order. That makes 14 bytes, and substr(6) keeps just the two
// numbers.
std::string header(std::uint32_t length, std::uint32_t type) {
    std::string h = "i3-ipc";
    h.append(reinterpret_cast<const char*>(&length), 4);
    h.append(reinterpret_cast<const char*>(&type), 4);
    return h;
}

TEST(SwayMessage, RequestsCarryTheirLengthAndType) {
    // A request is the header for its body followed by the body itself. run_command is type 0 and
    // get_tree is type 4.
    EXPECT_EQ(sway_request(sway_type::run_command, "nop"), header(3, 0) + "nop");
    EXPECT_EQ(sway_request(sway_type::get_tree, ""), header(0, 4));
}

TEST(SwayMessage, RepliesAreReadWholeOrRefused) {
    const auto deadline = SteadyClock::now() + std::chrono::seconds(1);
    struct Case {
        const char* what;
        std::vector<std::string> pieces;
        std::optional<std::string> body;  // nothing: refused
    };
    const std::vector<Case> cases = {
        {"one piece", {header(7, 4) + "{\"a\":1}"}, "{\"a\":1}"},
        {"byte by byte", {"i", "3", "-ipc", header(2, 4).substr(6, 3), header(2, 4).substr(9), "[", "]"}, "[]"},
        {"an empty body", {header(0, 4)}, ""},
        {"cut short", {header(10, 4) + "{\"a\""}, std::nullopt},
        {"no header", {"i3-ip"}, std::nullopt},
        {"another magic", {"i4-ipc" + header(0, 4).substr(6)}, std::nullopt},
        {"another type", {header(2, 0) + "[]"}, std::nullopt},
        {"4 GiB claimed", {header(0xffffffffu, 4) + "{}"}, std::nullopt},
        {"one byte over the bound", {header(1025, 4) + std::string(1025, ' ')}, std::nullopt},
    };
    for (const Case& c : cases) {
        ScriptedBytes peer;
        peer.pieces.assign(c.pieces.begin(), c.pieces.end());
        // With a bound of 1024, a 1025-byte body is one byte too many. A header split over several
        // reads is still accepted. Another magic or another type is refused, and so is a body
        // shorter than its claimed length once the peer falls silent.
        const auto reply = read_sway_reply(peer, sway_type::get_tree, deadline, 1024);
        EXPECT_EQ(reply.ok(), c.body.has_value()) << c.what;
        if (reply && c.body) { EXPECT_EQ(*reply, *c.body) << c.what; }
        // One deadline holds for the whole answer, however many reads it takes.
        for (const auto d : peer.deadlines) EXPECT_EQ(d, deadline) << c.what;
    }
}

TEST(SwayMessage, AClaimedLengthCostsNothingUntilItsBytesCome) {
    ScriptedBytes peer;
    // The header claims sway_max_reply bytes but only one byte follows. The read must fail without
    // ever asking for the whole claimed size in one read.
    peer.pieces = {header(sway_max_reply, 4) + "{"};
    EXPECT_FALSE(read_sway_reply(peer, sway_type::get_tree, SteadyClock::now() + std::chrono::seconds(1)));
    // The body is read into storage that grows with what came, a megabyte at a time.
    EXPECT_LE(peer.largest, std::size_t{1} << 20);
}

constexpr const char* tree = R"({
  "type": "root", "rect": {"x": 0, "y": 0, "width": 1440, "height": 900},
  "nodes": [{"type": "output", "name": "HEADLESS-1", "nodes": [{"type": "workspace", "nodes": [
    {"type": "con", "pid": 4242, "window": 6291459, "shell": "xwayland", "visible": true, "focused": true,
     "name": "تاروین", "rect": {"x": 0, "y": 0, "width": 720, "height": 900},
     "window_rect": {"x": 2, "y": 20, "width": 716, "height": 878},
     "window_properties": {"instance": "tarvin", "class": "Tarvin"}},
    {"type": "con", "pid": 5000000000, "app_id": "foot", "shell": "xdg_shell", "visible": true,
     "rect": {"x": 720, "y": 0, "width": 720, "height": 900},
     "window_rect": {"x": 0, "y": 0, "width": 720, "height": 900}},
    {"type": "con", "pid": 77, "app_id": "hidden", "visible": false,
     "rect": {"x": 0, "y": 0, "width": 10, "height": 10}, "window_rect": {"x": 0, "y": 0, "width": 10, "height": 10}}
  ], "floating_nodes": [
    {"type": "floating_con", "pid": 4242, "window": 6291470, "shell": "xwayland", "visible": true, "sticky": true,
     "rect": {"x": 460, "y": 12, "width": 520, "height": 60},
     "window_rect": {"x": 0, "y": 0, "width": 520, "height": 60}}
  ]}]}]})";

TEST(SwayTree, ShownWindowsTiledFirst) {
    const auto windows = parse_sway_tree(tree);
    ASSERT_TRUE(windows);
    ASSERT_EQ(windows->size(), 3u);
    // Windows come tiled in tree order, then floating, and the hidden one is left out. Content is
    // the rect's position moved by window_rect's offset, with window_rect's size: (0, 0) plus (2,
    // 20) gives (2, 20, 716, 878). ids take instance and class from window_properties, or else the
    // app_id.
    const ShownWindow& main = (*windows)[0];
    EXPECT_EQ(main.pid, 4242);
    EXPECT_EQ(main.x11_window, 6291459u);
    EXPECT_EQ(main.title, "تاروین");
    EXPECT_EQ(main.frame, (Rect{0, 0, 720, 900}));
    EXPECT_EQ(main.content, (Rect{2, 20, 716, 878}));
    EXPECT_THAT(main.ids, ::testing::ElementsAre("tarvin", "Tarvin"));
    EXPECT_TRUE(main.xwayland && main.focused && !main.floating);
    EXPECT_EQ((*windows)[1].pid, 5000000000);  // a process id above 32 bits stays whole
    EXPECT_THAT((*windows)[1].ids, ::testing::ElementsAre("foot"));
    const ShownWindow& bar = (*windows)[2];
    EXPECT_TRUE(bar.floating && bar.sticky);
    // placed_as_asked holds only for a floating window whose frame equals the asked rectangle
    // exactly; a tiled window never counts.
    EXPECT_TRUE(placed_as_asked(bar, {460, 12, 520, 60}));
    EXPECT_FALSE(placed_as_asked(bar, {460, 12, 520, 50}));
    EXPECT_FALSE(placed_as_asked(main, main.frame));  // tiled
    // (500, 30) lies in both the main window and the bar, which spans x 460 to 980 and y 12 to 72;
    // the floating bar wins.
    EXPECT_EQ(window_at(*windows, {500, 30})->x11_window, 6291470u);  // the floating bar over the tiled main
    EXPECT_EQ(window_at(*windows, {1200, 30})->pid, 5000000000);
}

TEST(SwayTree, HostileTreesAreRefusedOrBounded) {
    const std::string window_head = R"({"nodes": [{"pid": 1, "visible": true, )";
    struct Case {
        const char* what;
        std::string text;
        std::optional<std::vector<Rect>> contents;  // nothing: refused
    };
    // A malformed window value refuses the whole tree: a missing rect, a non-object rect, a text
    // position or a fractional position. Values merely out of range saturate to 32 bits instead.
    // For example, x is (2^63 − 1) + (2^63 − 1), which clamps to 2147483647, and a width of 2^32
    // clamps the same way. Members of the wrong JSON kind are skipped, not refused.
    const std::vector<Case> cases = {
        {"not JSON", "{\"nodes\": [", std::nullopt},
        {"not an object", "[1, 2]", std::nullopt},
        {"a window without rect", window_head + R"("window_rect": {"x": 0, "y": 0, "width": 5, "height": 5}}]})",
         std::nullopt},
        {"a rect that is not an object", window_head + R"("rect": 7, "window_rect": {"x": 0, "y": 0, "width": 5, "height": 5}}]})",
         std::nullopt},
        {"a position that is text", window_head + R"("rect": {"x": "0", "y": 0, "width": 5, "height": 5}, "window_rect": {"x": 0, "y": 0, "width": 5, "height": 5}}]})",
         std::nullopt},
        {"a position that is fractional", window_head + R"("rect": {"x": 0.5, "y": 0, "width": 5, "height": 5}, "window_rect": {"x": 0, "y": 0, "width": 5, "height": 5}}]})",
         std::nullopt},
        {"sums past 32 and 64 bits saturate", window_head + R"("rect": {"x": 9223372036854775807, "y": -9223372036854775808, "width": 5, "height": 5}, "window_rect": {"x": 9223372036854775807, "y": -9223372036854775808, "width": 4294967296, "height": -4294967296}}]})",
         std::vector<Rect>{{2147483647, -2147483648, 2147483647, -2147483648}}},
        {"members of the wrong kind are skipped", R"({"nodes": 3, "floating_nodes": {"a": 1}, "visible": true, "pid": "x"})",
         std::vector<Rect>{}},
        {"a container without children", R"({"type": "root"})", std::vector<Rect>{}},
    };
    for (const Case& c : cases) {
        const auto windows = parse_sway_tree(c.text);
        ASSERT_EQ(windows.has_value(), c.contents.has_value()) << c.what;
        if (!windows) continue;
        std::vector<Rect> contents;
        for (const ShownWindow& w : *windows) contents.push_back(w.content);
        EXPECT_EQ(contents, *c.contents) << c.what;
    }
}

TEST(SwayTree, DepthIsBounded) {
    const auto nested = [](int levels) {
        std::string t;
        for (int i = 0; i < levels; ++i) t += R"({"nodes": [)";
        t += "{}";
        for (int i = 0; i < levels; ++i) t += "]}";
        return t;
    };
    // Each level of containers is two levels of text: the object and its list.
    EXPECT_TRUE(parse_sway_tree(nested(sway_tree_max_depth / 2 - 1)));
    EXPECT_FALSE(parse_sway_tree(nested(sway_tree_max_depth / 2 + 1)));
    EXPECT_FALSE(parse_sway_tree(nested(200000)));  // once a stack overflow
}

TEST(SwayTree, PlacementCommandAndTheLeastSizeItSetsBack) {
    // The command first lowers floating_minimum_size to 1 x 1, so a window 4 pixels high is not
    // raised to the minimum. It then places the window matched by both id and pid, and finally
    // restores the given minimum.
    EXPECT_EQ(sway_place_command(6291470, 4242, {0, 896, 1440, 4}, "75 x 50"),
              "floating_minimum_size 1 x 1; [id=6291470 pid=4242] floating enable, sticky enable, border none, "
              "resize set 1440 4, move absolute position 0 896; floating_minimum_size 75 x 50");
    // floating_minimum_of returns the value of the last plain floating_minimum_size line, keeping
    // even -1 x -1 as text and allowing leading spaces. It returns 75 x 50 when there is no such
    // line. Commented lines and lines with more after a semicolon are not taken.
    const std::vector<std::pair<std::string, std::string>> configs = {
        {"", "75 x 50"},
        {"output * bg #000000 solid_color\n", "75 x 50"},
        {"floating_minimum_size 20 x 10\nfloating_minimum_size 30 x 40\n", "30 x 40"},
        {"  floating_minimum_size -1 x -1", "-1 x -1"},
        {"# floating_minimum_size 1 x 1\n", "75 x 50"},
        {"floating_minimum_size 1 x 1; exec rm -rf ~\n", "75 x 50"},  // only a plain line is taken
    };
    for (const auto& [config, minimum] : configs) EXPECT_EQ(floating_minimum_of(config), minimum) << config;
}

}  // namespace
}  // namespace tarvin::control
