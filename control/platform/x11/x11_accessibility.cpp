#include "control/platform/x11/x11_accessibility.h"

#include <X11/Xlib.h>
#include <atspi/atspi-constants.h>

#include <algorithm>

#include "control/platform/x11/accessibility_scale.h"
#include "control/platform/x11/atspi_elements.h"
#include "control/platform/x11/ewmh.h"
#include "control/platform/x11/focus_search.h"

namespace tarvin::control::x11 {

namespace {

constexpr std::chrono::milliseconds call_timeout{800};

struct XWindowFacts {
    std::optional<std::int64_t> pid;
    std::string title;
    std::string cls;
    std::optional<Rect> frame;
};

// In 64 bits: extents near the ends of the 32-bit range must not wrap.
bool contains(const Rect& r, Point p) {
    const std::int64_t x = p.x, y = p.y;
    return x >= r.x && y >= r.y && x < std::int64_t{r.x} + r.w && y < std::int64_t{r.y} + r.h;
}

struct ShownWindow {
    AccessibleRef ref;
    Rect extents;
    int rank = 0;  // 2 for the X window's title, 1 more when active
};

}  // namespace

X11Accessibility::X11Accessibility(std::unique_ptr<Connection> conn)
    : conn_(std::move(conn)), atspi_(call_timeout), tracker_(atspi_) {}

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
        if (auto w = active_window(dpy)) x = {window_pid(dpy, *w), window_title(dpy, *w), window_class(dpy, *w), {}};
    }
    const auto last_focused = tracker_.last();
    Focus f;
    for (const AccessibleRef& app : applications_of(x.pid)) {
        for (const AccessibleRef& window : atspi_.children(app)) {
            const auto st = atspi_.states(window);
            if (!st || !has_state(*st, ATSPI_STATE_ACTIVE)) continue;
            f.app = atspi_.text(app, "Name");
            f.title = atspi_.text(window, "Name");
            f.password_focused = focus_is_password(atspi_, window, last_focused);
            if (f.app.empty()) f.app = x.cls;
            return f;
        }
    }
    // An application without accessibility: what the window manager knows. The focus that
    // events named still counts while its object holds it.
    f.app = x.cls;
    f.title = x.title;
    if (last_focused) {
        const auto st = atspi_.states(*last_focused);
        f.password_focused = st && has_state(*st, ATSPI_STATE_FOCUSED) &&
                             atspi_.role(*last_focused) == std::uint32_t{ATSPI_ROLE_PASSWORD_TEXT};
    }
    return f;
}

Element X11Accessibility::element_at(Point at) {
    XWindowFacts x;
    {
        std::lock_guard lock(x_mutex_);
        ::Display* dpy = conn_->get();
        if (auto w = client_at(dpy, at)) x = {window_pid(dpy, *w), window_title(dpy, *w), {}, frame_rect(dpy, *w)};
    }
    // The application's window there: the one titled as the X window, else an active one,
    // else any showing window that covers the point, in the application's own coordinates.
    std::optional<AccessibleRef> best;
    Point best_at = at;
    int best_rank = -1;
    for (const AccessibleRef& app : applications_of(x.pid)) {
        std::vector<ShownWindow> shown;
        for (const AccessibleRef& window : atspi_.children(app)) {
            const auto st = atspi_.states(window);
            if (!st || !has_state(*st, ATSPI_STATE_SHOWING) || has_state(*st, ATSPI_STATE_ICONIFIED)) continue;
            const auto e = atspi_.extents(window);
            if (!e) continue;
            const int rank = (!x.title.empty() && atspi_.text(window, "Name") == x.title ? 2 : 0) +
                             (has_state(*st, ATSPI_STATE_ACTIVE) ? 1 : 0);
            shown.push_back({window, *e, rank});
        }
        // The application's scale, from its window that best matches the X window.
        int scale = 1;
        if (x.frame && !shown.empty()) {
            const auto match = std::max_element(shown.begin(), shown.end(),
                                                [](const ShownWindow& a, const ShownWindow& b) { return a.rank < b.rank; });
            scale = accessibility_scale(*x.frame, match->extents);
        }
        const Point local = to_accessible(at, scale);
        for (const ShownWindow& w : shown)
            if (contains(w.extents, local) && w.rank > best_rank) best = w.ref, best_at = local, best_rank = w.rank;
    }
    if (!best) return {};
    return element_under(atspi_, *best, best_at);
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
