/*
 * Runs swaymsg to read sway's window tree as JSON, then searches it depth-first for the first node
 * owned by the given process. If the command cannot start or its output does not parse, the result
 * is empty.
 */
#include "tests/wayland/sway_tree.h"

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

namespace tarvin::wltest {

namespace {

std::optional<control::Rect> find(const nlohmann::json& node, pid_t pid) {
    if (node.value("pid", -1) == pid && node.contains("rect") && node.contains("window_rect")) {
        const auto& r = node["rect"];
        const auto& w = node["window_rect"];
        // The content's screen position is the container's rect plus window_rect's offset inside
        // it, e.g. rect x 100 and window_rect x 2 give x 102.
        return control::Rect{r["x"].get<int>() + w["x"].get<int>(), r["y"].get<int>() + w["y"].get<int>(),
                             w["width"].get<int>(), w["height"].get<int>()};
    }
    // Searches tiled children before floating ones.
    for (const char* kids : {"nodes", "floating_nodes"})
        if (node.contains(kids))
            for (const auto& k : node[kids])
                if (auto r = find(k, pid)) return r;
    return std::nullopt;
}

}  // namespace

std::optional<control::Rect> window_content(pid_t pid) {
    FILE* p = popen("swaymsg -r -t get_tree", "r");
    if (!p) return std::nullopt;
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    // With exceptions turned off, bad JSON gives a discarded value instead of throwing.
    const auto tree = nlohmann::json::parse(out, nullptr, false);
    if (tree.is_discarded()) return std::nullopt;
    return find(tree, pid);
}

}  // namespace tarvin::wltest
