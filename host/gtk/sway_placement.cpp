/*
 * Keeps the app's X11 windows at requested rectangles on sway by polling sway's tree over IPC.
 * place records the wanted rectangle under the window's X id and arms a GLib timer. Each tick
 * reads the tree and matches windows by X id and this process's pid. It then sends a placement
 * command for any window sway shows elsewhere. The timer stops after three ticks in a row with
 * everything placed, or when the watch time runs out, and each new request restarts both.
 */
#include "host/gtk/sway_placement.h"

#include <unistd.h>

#include <gdk/gdkx.h>
#include <nlohmann/json.hpp>

#include "control/platform/wayland/wlr/sway_ipc.h"
#include "control/platform/wayland/wlr/sway_windows.h"
#include "control/sway/sway_message.h"
#include "control/sway/sway_tree.h"

namespace tarvin::gtk {

namespace {
// With 40 ms ticks, a 3000 ms watch allows at most about 75 checks.
constexpr guint tick_ms = 40;
// How long after a request the placement is watched; and how many checks in a row must find
// every window in place before the watch ends sooner.
constexpr std::chrono::milliseconds watch{3000};
constexpr int settled_checks = 3;
// Each question is asked on the UI thread: a sway that hangs must not hold it long.
constexpr std::chrono::milliseconds answer{250};

// Realizing creates the GdkWindow, so an X id exists before the window is shown; 0 means there is
// no X11 window.
std::uint64_t xid_of(GtkWindow* window) {
    gtk_widget_realize(GTK_WIDGET(window));
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk && GDK_IS_X11_WINDOW(gdk) ? GDK_WINDOW_XID(gdk) : 0;
}
}  // namespace

std::unique_ptr<SwayPlacement> SwayPlacement::for_display(GdkDisplay* display) {
    if (!display || !GDK_IS_X11_DISPLAY(display)) return nullptr;
    const auto config = control::wlr::sway_ask(control::sway_type::get_config, "", answer);
    if (!config) return nullptr;
    // Parsed without exceptions. A reply that is not an object with a string "config" gives an
    // empty text for the floating minimum.
    const auto reply = nlohmann::json::parse(*config, nullptr, false);
    const auto text = reply.is_object() && reply.contains("config") && reply["config"].is_string()
                          ? reply["config"].get<std::string>()
                          : std::string();
    return std::unique_ptr<SwayPlacement>(new SwayPlacement(control::floating_minimum_of(text)));
}

SwayPlacement::SwayPlacement(std::string minimum) : minimum_(std::move(minimum)) {}

SwayPlacement::~SwayPlacement() {
    if (timer_) g_source_remove(timer_);
}

void SwayPlacement::place(GtkWindow* window, const control::Rect& rect) {
    const std::uint64_t xid = xid_of(window);
    if (!xid) return;
    wanted_[xid] = rect;
    arm();
}

void SwayPlacement::again(GtkWindow* window) {
    if (wanted_.contains(xid_of(window))) arm();
}

void SwayPlacement::forget(GtkWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    // No realize here: a window that never got an X11 window has nothing recorded to forget.
    if (gdk && GDK_IS_X11_WINDOW(gdk)) wanted_.erase(GDK_WINDOW_XID(gdk));
}

void SwayPlacement::arm() {
    until_ = std::chrono::steady_clock::now() + watch;
    settled_ = 0;
    // A running timer keeps going with the later deadline and the reset count; only the first arm
    // starts one.
    if (timer_) return;
    timer_ = g_timeout_add(tick_ms, [](gpointer self) -> gboolean {
        auto* p = static_cast<SwayPlacement*>(self);
        if (p->check()) return G_SOURCE_CONTINUE;
        // Cleared before the source is removed, so the destructor does not remove a source that is
        // already gone.
        p->timer_ = 0;
        return G_SOURCE_REMOVE;
    }, this);
}

// One look at sway's tree, asking again for each window found out of place; false once the
// watch is over.
bool SwayPlacement::check() {
    const auto body = control::wlr::sway_ask(control::sway_type::get_tree, "", answer);
    const auto windows = body ? control::parse_sway_tree(*body) : std::nullopt;
    const std::int64_t pid = getpid();
    // An unreadable tree counts as not placed and resets the settled count.
    bool all_placed = windows.has_value();
    for (const auto& [xid, rect] : wanted_) {
        if (!windows) break;
        const auto it = std::find_if(windows->begin(), windows->end(), [&](const control::ShownWindow& w) {
            return w.x11_window == xid && w.pid == pid;
        });
        if (it == windows->end()) {
            all_placed = false;  // not mapped (yet)
            continue;
        }
        if (control::placed_as_asked(*it, rect)) continue;
        all_placed = false;
        (void)control::wlr::sway_ask(control::sway_type::run_command,
                                     control::sway_place_command(xid, pid, rect, minimum_), answer);
    }
    // For example, three ticks in a row with everything in place take settled_ to 3 and end the
    // watch; one miss sets it back to 0.
    settled_ = all_placed ? settled_ + 1 : 0;
    return settled_ < settled_checks && std::chrono::steady_clock::now() < until_;
}

std::optional<std::vector<control::Rect>> SwayPlacement::own_windows() {
    const auto windows = control::wlr::sway_windows();
    if (!windows) return std::nullopt;
    std::vector<control::Rect> own;
    for (const control::ShownWindow& w : *windows)
        if (w.pid == getpid()) own.push_back(w.frame);
    return own;
}

}  // namespace tarvin::gtk
