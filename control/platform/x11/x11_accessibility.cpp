#include "control/platform/x11/x11_accessibility.h"

#include <X11/Xlib.h>
#include <atspi/atspi-constants.h>

#include <algorithm>

#include "control/platform/x11/atspi_elements.h"
#include "control/platform/x11/ewmh.h"

namespace tarvin::control::x11 {

namespace {

constexpr std::chrono::milliseconds call_timeout{800};

struct XWindowFacts {
    std::optional<std::int64_t> pid;
    std::string title;
    std::string cls;
};

}  // namespace

X11Accessibility::X11Accessibility(std::unique_ptr<Connection> conn) : conn_(std::move(conn)), atspi_(call_timeout) {}

std::vector<AccessibleRef> X11Accessibility::applications_of(std::optional<std::int64_t> pid) {
    std::vector<AccessibleRef> apps = atspi_.applications();
    if (!pid) return apps;
    std::erase_if(apps, [&](const AccessibleRef& app) { return atspi_.pid_of(app.bus) != pid; });
    return apps;
}

Focus X11Accessibility::focus() {
    XWindowFacts x;
    {
        std::lock_guard lock(x_mutex_);
        ::Display* dpy = conn_->get();
        if (auto w = active_window(dpy)) x = {window_pid(dpy, *w), window_title(dpy, *w), window_class(dpy, *w)};
    }
    Focus f;
    for (const AccessibleRef& app : applications_of(x.pid)) {
        for (const AccessibleRef& window : atspi_.children(app)) {
            const auto st = atspi_.states(window);
            if (!st || !has_state(*st, ATSPI_STATE_ACTIVE)) continue;
            f.app = atspi_.text(app, "Name");
            f.title = atspi_.text(window, "Name");
            f.password_focused = focused_is_password(atspi_, window);
            if (f.app.empty()) f.app = x.cls;
            return f;
        }
    }
    // An application without accessibility: what the window manager knows.
    f.app = x.cls;
    f.title = x.title;
    return f;
}

Element X11Accessibility::element_at(Point at) {
    XWindowFacts x;
    {
        std::lock_guard lock(x_mutex_);
        ::Display* dpy = conn_->get();
        if (auto w = client_at(dpy, at)) x = {window_pid(dpy, *w), window_title(dpy, *w), {}};
    }
    // The application's window there: the one titled as the X window, else an active one,
    // else any showing window that covers the point.
    std::optional<AccessibleRef> best;
    int best_rank = -1;
    for (const AccessibleRef& app : applications_of(x.pid)) {
        for (const AccessibleRef& window : atspi_.children(app)) {
            const auto st = atspi_.states(window);
            if (!st || !has_state(*st, ATSPI_STATE_SHOWING) || has_state(*st, ATSPI_STATE_ICONIFIED)) continue;
            const auto e = atspi_.extents(window);
            if (!e || at.x < e->x || at.y < e->y || at.x >= e->x + e->w || at.y >= e->y + e->h) continue;
            const int rank = (!x.title.empty() && atspi_.text(window, "Name") == x.title ? 2 : 0) +
                             (has_state(*st, ATSPI_STATE_ACTIVE) ? 1 : 0);
            if (rank > best_rank) best = window, best_rank = rank;
        }
    }
    if (!best) return {};
    return element_under(atspi_, *best, at);
}

std::optional<std::int64_t> X11Accessibility::front() {
    std::lock_guard lock(x_mutex_);
    ::Display* dpy = conn_->get();
    const auto w = active_window(dpy);
    if (!w) return std::nullopt;
    return window_pid(dpy, *w);
}

void X11Accessibility::restore(std::int64_t pid) {
    std::lock_guard lock(x_mutex_);
    ::Display* dpy = conn_->get();
    const auto clients = clients_by_stacking(dpy);
    for (auto it = clients.rbegin(); it != clients.rend(); ++it)
        if (window_pid(dpy, *it) == pid) return activate(dpy, *it);
}

}  // namespace tarvin::control::x11
