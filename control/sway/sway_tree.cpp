/*
 * Parses the JSON window tree that sway answers to get_tree into ShownWindow records and answers
 * questions about it. parse_sway_tree limits nesting while parsing, then collect walks the tree
 * recursively, taking each visible node with a pid and window_rect and passing the floating state
 * down. window_at picks the window under a point from that list. Alongside sit builders for the
 * placement command and its check, and a reader for the configured floating minimum size.
 */
#include "control/sway/sway_tree.h"

#include <algorithm>
#include <limits>
#include <regex>

#include <nlohmann/json.hpp>

namespace tarvin::control {

namespace {

using Json = nlohmann::json;

const Json* member(const Json& o, const char* key) {
    if (!o.is_object()) return nullptr;
    const auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

// Unsigned values above the int64 range, floating-point numbers and anything not a number give
// nothing rather than a wrapped or truncated value.
std::optional<std::int64_t> integer(const Json* v) {
    if (!v) return std::nullopt;
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (v->is_number_integer()) return v->get<std::int64_t>();
    return std::nullopt;
}

std::string text(const Json* v) { return v && v->is_string() ? v->get<std::string>() : std::string(); }

bool flag(const Json& o, const char* key) {
    const Json* v = member(o, key);
    return v && v->is_boolean() && v->get<bool>();
}

std::int32_t clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max()));
}

struct Box {
    std::int64_t x, y, w, h;
};

std::optional<Box> box(const Json* r) {
    const auto x = integer(r ? member(*r, "x") : nullptr), y = integer(r ? member(*r, "y") : nullptr),
               w = integer(r ? member(*r, "width") : nullptr), h = integer(r ? member(*r, "height") : nullptr);
    if (!x || !y || !w || !h) return std::nullopt;
    return Box{*x, *y, *w, *h};
}

// A sum that saturates to 32 bits, whatever 64-bit values the peer sent.
std::int32_t sum32(std::int64_t a, std::int64_t b) {
    std::int64_t s = 0;
    // Only a 64-bit overflow reaches this branch, and both operands then share a sign, so a's sign
    // tells which end to saturate to.
    if (__builtin_add_overflow(a, b, &s)) return a < 0 ? std::numeric_limits<std::int32_t>::min()
                                                       : std::numeric_limits<std::int32_t>::max();
    return clamp32(s);
}

Rect rect_of(const Box& b) { return {clamp32(b.x), clamp32(b.y), clamp32(b.w), clamp32(b.h)}; }

// Appends the windows under `node`; false when a shown window's position cannot be read.
bool collect(const Json& node, bool floating, std::vector<ShownWindow>& out) {
    if (!node.is_object()) return true;
    // A node counts as a window only when sway marks it visible and gives it both a pid and a
    // window_rect; other nodes are still walked for their children.
    if (flag(node, "visible") && member(node, "pid") && member(node, "window_rect")) {
        const auto outer = box(member(node, "rect"));
        const auto inner = box(member(node, "window_rect"));
        if (!outer || !inner) return false;
        ShownWindow s;
        s.pid = integer(member(node, "pid")).value_or(0);
        s.x11_window = static_cast<std::uint64_t>(std::max<std::int64_t>(0, integer(member(node, "window")).value_or(0)));
        s.title = text(member(node, "name"));
        s.frame = rect_of(*outer);
        // Content sits at rect's position plus window_rect's x and y: rect at (100, 50) and
        // window_rect at (2, 30) put the content at (102, 80).
        s.content = {sum32(outer->x, inner->x), sum32(outer->y, inner->y), clamp32(inner->w), clamp32(inner->h)};
        s.xwayland = text(member(node, "shell")) == "xwayland";
        const Json* props = member(node, "window_properties");
        for (std::string id : {text(member(node, "app_id")), text(props ? member(*props, "instance") : nullptr),
                               text(props ? member(*props, "class") : nullptr)})
            if (!id.empty()) s.ids.push_back(std::move(id));
        s.floating = floating;
        s.sticky = flag(node, "sticky");
        s.focused = flag(node, "focused");
        out.push_back(std::move(s));
    }
    // Children under nodes inherit the parent's floating state, while everything under
    // floating_nodes, at any depth below, is floating.
    for (const auto& [key, is_floating] : {std::pair{"nodes", floating}, std::pair{"floating_nodes", true}}) {
        const Json* kids = member(node, key);
        if (!kids || !kids->is_array()) continue;
        for (const Json& k : *kids)
            if (!collect(k, is_floating, out)) return false;
    }
    return true;
}

bool contains(const Rect& r, Point p) {
    // Right and bottom edges are excluded and the sums are done in 64 bits: x = 10, w = 5 holds 10
    // to 14, and an x near INT32_MAX cannot wrap.
    return p.x >= r.x && p.y >= r.y && std::int64_t{p.x} < std::int64_t{r.x} + r.w &&
           std::int64_t{p.y} < std::int64_t{r.y} + r.h;
}

}  // namespace

std::optional<std::vector<ShownWindow>> parse_sway_tree(std::string_view body) {
    // The parser keeps its own stack; the depth is refused here so that the walk below, which
    // recurses, stays shallow.
    bool too_deep = false;
    // Returning false discards that element but parsing goes on, so too_deep is checked again
    // after parse returns.
    const Json::parser_callback_t depth_check = [&](int depth, Json::parse_event_t, Json&) {
        if (depth > sway_tree_max_depth) too_deep = true;
        return !too_deep;
    };
    const Json tree = Json::parse(body.begin(), body.end(), depth_check, false);
    if (too_deep || tree.is_discarded() || !tree.is_object()) return std::nullopt;
    std::vector<ShownWindow> tiled;
    if (!collect(tree, false, tiled)) return std::nullopt;
    std::stable_partition(tiled.begin(), tiled.end(), [](const ShownWindow& w) { return !w.floating; });
    return tiled;
}

std::optional<ShownWindow> window_at(const std::vector<ShownWindow>& windows, Point p) {
    std::optional<ShownWindow> best;
    int best_rank = -1;
    for (const ShownWindow& w : windows) {
        if (!contains(w.content, p)) continue;
        // Ranks run floating focused 3, floating 2, tiled focused 1, tiled 0; only a strictly
        // higher rank replaces best, so among equals the earliest in the list wins.
        const int rank = (w.floating ? 2 : 0) + (w.focused ? 1 : 0);
        if (rank > best_rank) best = w, best_rank = rank;
    }
    return best;
}

std::string sway_place_command(std::uint64_t x11_window, std::int64_t pid, const Rect& at, std::string_view minimum) {
    const std::string who = "[id=" + std::to_string(x11_window) + " pid=" + std::to_string(pid) + "] ";
    // For at = {10, 20, 300, 40} and minimum "75 x 50" this gives floating_minimum_size 1 x 1,
    // then the criteria, then floating enable, sticky enable, border none, resize set 300 40, move
    // absolute position 10 20, then floating_minimum_size 75 x 50.
    return "floating_minimum_size 1 x 1; " + who + "floating enable, sticky enable, border none, resize set " +
           std::to_string(at.w) + " " + std::to_string(at.h) + ", move absolute position " + std::to_string(at.x) +
           " " + std::to_string(at.y) + "; floating_minimum_size " + std::string(minimum);
}

bool placed_as_asked(const ShownWindow& w, const Rect& at) { return w.floating && w.sticky && w.frame == at; }

std::string floating_minimum_of(std::string_view config) {
    // Matches only a line holding just the directive and two numbers of one to six digits, a sign
    // allowed; each match overwrites found, so the last such line wins and none keeps the default.
    static const std::regex line(R"((?:^|\n)[ \t]*floating_minimum_size[ \t]+(-?[0-9]{1,6})[ \t]*x[ \t]*(-?[0-9]{1,6})[ \t]*(?=\n|$))");
    std::string found = "75 x 50";
    const std::string text(config);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        found = (*it)[1].str() + " x " + (*it)[2].str();
    return found;
}

}  // namespace tarvin::control
