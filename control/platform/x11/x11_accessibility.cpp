#include "control/platform/x11/x11_accessibility.h"

#include <X11/Xlib.h>
#include <atspi/atspi-constants.h>

#include <algorithm>
#include <fstream>

#include "control/platform/linux/accessibility_scale.h"
#include "control/platform/linux/atspi_elements.h"
#include "control/platform/x11/ewmh.h"
#include "control/platform/linux/focus_search.h"

namespace tarvin::control::x11 {

using namespace linux_shared;

namespace {

constexpr std::chrono::milliseconds call_timeout{800};

// In 64 bits: extents near the ends of the 32-bit range must not wrap.
bool contains(const Rect& r, Point p) {
    const std::int64_t x = p.x, y = p.y;
    return x >= r.x && y >= r.y && x < std::int64_t{r.x} + r.w && y < std::int64_t{r.y} + r.h;
}

// The class part of WM_CLASS, by which an application without accessibility is named.
std::string class_of(const std::vector<std::string>& classes) { return classes.empty() ? "" : classes.back(); }

// The short name of a local process (/proc/PID/comm); empty when it cannot be read.
std::string process_name(std::int64_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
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

X11Accessibility::XWindowFacts X11Accessibility::active_facts() {
    std::lock_guard lock(x_mutex_);
    ::Display* dpy = conn_->get();
    const auto w = active_window(dpy);
    if (!w) return {};
    return {window_pid(dpy, *w), window_title(dpy, *w), window_class_names(dpy, *w), {}};
}

X11Accessibility::XWindowFacts X11Accessibility::facts_at(Point at) {
    std::lock_guard lock(x_mutex_);
    ::Display* dpy = conn_->get();
    const auto w = client_at(dpy, at);
    if (!w) return {};
    return {window_pid(dpy, *w), window_title(dpy, *w), window_class_names(dpy, *w), frame_rect(dpy, *w)};
}

Focus X11Accessibility::focus() {
    const XWindowFacts x = active_facts();
    const auto last_focused = tracker_.last();
    Focus f;
    for (const AccessibleRef& app : applications_of(x.pid)) {
        for (const AccessibleRef& window : atspi_.children(app)) {
            const auto st = atspi_.states(window);
            if (!st || !has_state(*st, ATSPI_STATE_ACTIVE)) continue;
            f.app = atspi_.text(app, "Name");
            f.title = atspi_.text(window, "Name");
            f.password_focused = focus_is_password(atspi_, window, last_focused);
            if (f.app.empty()) f.app = class_of(x.classes);
            return f;
        }
    }
    // An application without accessibility: what the window manager knows. The focus that
    // events named still counts while its object holds it.
    f.app = class_of(x.classes);
    f.title = x.title;
    if (last_focused) {
        const auto st = atspi_.states(*last_focused);
        f.password_focused = st && has_state(*st, ATSPI_STATE_FOCUSED) &&
                             atspi_.role(*last_focused) == std::uint32_t{ATSPI_ROLE_PASSWORD_TEXT};
    }
    return f;
}

Element X11Accessibility::element_at(Point at) { return hit(facts_at(at), at).second; }

std::pair<std::string, Element> X11Accessibility::hit(const XWindowFacts& x, Point at) {
    // The application's window there: the one titled as the X window, else an active one,
    // else any showing window that covers the point, in the application's own coordinates.
    std::optional<AccessibleRef> best, best_app;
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
            if (contains(w.extents, local) && w.rank > best_rank)
                best = w.ref, best_app = app, best_at = local, best_rank = w.rank;
    }
    if (!best) return {};
    return {atspi_.text(*best_app, "Name"), element_under(atspi_, *best, best_at)};
}

std::optional<InputTarget> X11Accessibility::target_at(Point at) {
    const XWindowFacts x = facts_at(at);
    auto [app, element] = hit(x, at);
    // No managed window there: a menu or popup (unmanaged), which belongs to the focused window.
    const XWindowFacts owner = x.classes.empty() && !x.pid ? active_facts() : x;
    return InputTarget{{app.empty() ? class_of(owner.classes) : app, owner.title, owner.classes}, std::move(element)};
}

// From the window manager alone: a window's class, title and process name are enough to tell a
// terminal or password store, and reading them costs no application a question.
std::optional<std::vector<StackedWindow>> X11Accessibility::shown_windows() {
    std::lock_guard lock(x_mutex_);
    ::Display* dpy = conn_->get();
    std::vector<StackedWindow> out;
    for (const Window w : clients_by_stacking(dpy)) {
        const auto frame = shown_frame_rect(dpy, w);
        if (!frame) continue;
        const auto pid = window_pid(dpy, w);
        out.push_back({{pid ? process_name(*pid) : "", window_title(dpy, w), window_class_names(dpy, w)}, *frame});
    }
    return out;
}

X11Accessibility::FocusedElement X11Accessibility::focused_element(const XWindowFacts& x) {
    const auto last_focused = tracker_.last();
    for (const AccessibleRef& app : applications_of(x.pid)) {
        for (const AccessibleRef& window : atspi_.children(app)) {
            const auto st = atspi_.states(window);
            if (!st || !has_state(*st, ATSPI_STATE_ACTIVE)) continue;
            return {atspi_.text(app, "Name"), find_focused(atspi_, window, last_focused)};
        }
    }
    if (last_focused) {
        const auto st = atspi_.states(*last_focused);
        if (st && has_state(*st, ATSPI_STATE_FOCUSED)) return {{}, {last_focused, true}};
    }
    return {};
}

std::optional<InputTarget> X11Accessibility::focus_target() {
    const XWindowFacts x = active_facts();
    InputTarget t{{class_of(x.classes), x.title, x.classes}, {}};
    FocusedElement f = focused_element(x);
    if (!f.app.empty()) t.window.app = std::move(f.app);
    // What the walk did not reach may hold a password field.
    if (!f.search.complete) t.element.password = true;
    else if (f.search.found) t.element = describe_element(atspi_, *f.search.found);
    return t;
}

std::optional<std::string> X11Accessibility::text_before_caret() {
    const FocusedElement f = focused_element(active_facts());
    if (!f.search.found || atspi_.role(*f.search.found) == std::uint32_t{ATSPI_ROLE_PASSWORD_TEXT}) return std::nullopt;
    return atspi_.text_before_caret(*f.search.found);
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
