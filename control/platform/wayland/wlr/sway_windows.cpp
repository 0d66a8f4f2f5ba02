#include "control/platform/wayland/wlr/sway_windows.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "control/platform/wayland/wlr/wl_handles.h"

namespace tarvin::control::wlr {

namespace {

constexpr char magic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::uint32_t get_tree = 4;
constexpr int answer_ms = 1000;

bool send_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        p += w, n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool read_all(int fd, char* p, std::size_t n, std::chrono::steady_clock::time_point deadline) {
    while (n > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd pfd{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0) return false;
        const ssize_t r = ::read(fd, p, n);
        if (r <= 0) return false;
        p += r, n -= static_cast<std::size_t>(r);
    }
    return true;
}

std::optional<std::string> ask_tree() {
    const char* path = std::getenv("SWAYSOCK");
    if (!path || !*path) return std::nullopt;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof addr.sun_path) return std::nullopt;
    std::strcpy(addr.sun_path, path);
    Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd || connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return std::nullopt;

    char header[14];
    std::memcpy(header, magic, sizeof magic);
    const std::uint32_t length = 0, type = get_tree;
    std::memcpy(header + 6, &length, 4);
    std::memcpy(header + 10, &type, 4);
    if (!send_all(fd.get(), header, sizeof header)) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer_ms);
    if (!read_all(fd.get(), header, sizeof header, deadline) || std::memcmp(header, magic, sizeof magic) != 0)
        return std::nullopt;
    std::uint32_t size = 0;
    std::memcpy(&size, header + 6, 4);
    std::string body(size, '\0');
    if (!read_all(fd.get(), body.data(), size, deadline)) return std::nullopt;
    return body;
}

void collect(const nlohmann::json& node, bool floating, std::vector<ShownWindow>& out) {
    if (node.value("visible", false) && node.contains("pid") && node.contains("window_rect")) {
        const auto& r = node["rect"];
        const auto& w = node["window_rect"];
        ShownWindow s;
        s.pid = node.value("pid", 0);
        s.title = node.value("name", nlohmann::json()).is_string() ? node["name"].get<std::string>() : "";
        s.content = {r.value("x", 0) + w.value("x", 0), r.value("y", 0) + w.value("y", 0), w.value("width", 0),
                     w.value("height", 0)};
        s.xwayland = node.value("shell", "") == "xwayland";
        const auto text = [](const nlohmann::json& o, const char* key) {
            return o.is_object() && o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
        };
        const auto& props = node.contains("window_properties") ? node["window_properties"] : nlohmann::json();
        for (std::string id : {text(node, "app_id"), text(props, "instance"), text(props, "class")})
            if (!id.empty()) s.ids.push_back(std::move(id));
        s.floating = floating;
        s.focused = node.value("focused", false);
        out.push_back(std::move(s));
    }
    if (node.contains("nodes"))
        for (const auto& k : node["nodes"]) collect(k, floating, out);
    if (node.contains("floating_nodes"))
        for (const auto& k : node["floating_nodes"]) collect(k, true, out);
}

bool contains(const Rect& r, Point p) { return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h; }

}  // namespace

std::optional<std::vector<ShownWindow>> sway_windows() {
    const auto body = ask_tree();
    if (!body) return std::nullopt;
    const auto tree = nlohmann::json::parse(*body, nullptr, false);
    if (tree.is_discarded()) return std::nullopt;
    std::vector<ShownWindow> out;
    collect(tree, false, out);
    return out;
}

std::optional<ShownWindow> window_at(const std::vector<ShownWindow>& windows, Point p) {
    std::optional<ShownWindow> best;
    int best_rank = -1;
    for (const ShownWindow& w : windows) {
        if (!contains(w.content, p)) continue;
        const int rank = (w.floating ? 2 : 0) + (w.focused ? 1 : 0);
        if (rank > best_rank) best = w, best_rank = rank;
    }
    return best;
}

}  // namespace tarvin::control::wlr
