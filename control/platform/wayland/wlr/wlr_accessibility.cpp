#include "control/platform/wayland/wlr/wlr_accessibility.h"

#include <atspi/atspi-constants.h>

#include <algorithm>
#include <vector>

#include "control/platform/wayland/wlr/sway_windows.h"
#include "control/platform/linux/atspi_elements.h"
#include "control/platform/linux/focus_search.h"
#include "wayland/wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace tarvin::control::wlr {

namespace {
constexpr std::chrono::milliseconds call_timeout{800};
}  // namespace

WlrAccessibility::WlrAccessibility(std::shared_ptr<Session> session)
    : session_(std::move(session)), atspi_(call_timeout), tracker_(atspi_) {}

Focus WlrAccessibility::focus() {
    // AT-SPI first and without the session: a capture holds the session while the compositor
    // copies the screen, and this query runs beside it.
    struct Active {
        linux_shared::AccessibleRef app, window;
        std::string title;
    };
    std::vector<Active> candidates;
    for (const linux_shared::AccessibleRef& app : atspi_.applications()) {
        for (const linux_shared::AccessibleRef& window : atspi_.children(app)) {
            const auto st = atspi_.states(window);
            if (st && linux_shared::has_state(*st, ATSPI_STATE_ACTIVE)) candidates.push_back({app, window, atspi_.text(window, "Name")});
        }
    }
    // The compositor's active window, to pick among windows that AT-SPI reports active.
    struct Named {
        std::string app_id, title;
    };
    std::optional<Named> active;
    {
        auto lock = session_->lock();
        session_->dispatch_ready();
        for (const auto& t : session_->toplevels())
            if (t->activated) active = Named{t->app_id, t->title};
    }
    const auto same = std::find_if(candidates.begin(), candidates.end(),
                                   [&](const Active& c) { return active && c.title == active->title; });
    const Active* picked = same != candidates.end() ? &*same : candidates.empty() ? nullptr : &candidates.front();
    if (picked)
        return Focus{atspi_.text(picked->app, "Name"), picked->title,
                     linux_shared::focus_is_password(atspi_, picked->window, tracker_.last())};
    if (active) return Focus{active->app_id, active->title, false};
    return {};
}

Element WlrAccessibility::element_at(Point at) {
    const auto windows = sway_windows();
    if (!windows) return {};
    const auto shown = window_at(*windows, at);
    if (!shown) return {};
    return element_in(*shown, at);
}

Element WlrAccessibility::element_in(const ShownWindow& shown, Point at) {
    // An X client reports screen positions; a native Wayland one positions in its window.
    const Point local = shown.xwayland ? at : Point{at.x - shown.content.x, at.y - shown.content.y};
    std::optional<linux_shared::AccessibleRef> best;
    int best_rank = -1;
    for (const linux_shared::AccessibleRef& app : atspi_.applications()) {
        if (atspi_.pid_of(app.bus) != shown.pid) continue;
        for (const linux_shared::AccessibleRef& window : atspi_.children(app)) {
            const auto st = atspi_.states(window);
            if (!st || !linux_shared::has_state(*st, ATSPI_STATE_SHOWING)) continue;
            const int rank = (atspi_.text(window, "Name") == shown.title ? 2 : 0) +
                             (linux_shared::has_state(*st, ATSPI_STATE_ACTIVE) ? 1 : 0);
            if (rank > best_rank) best = window, best_rank = rank;
        }
    }
    if (!best) return {};
    return linux_shared::element_under(atspi_, *best, local);
}

std::optional<InputTarget> WlrAccessibility::target_at(Point at) {
    const auto windows = sway_windows();
    if (!windows) return Accessibility::target_at(at);
    const auto shown = window_at(*windows, at);
    if (!shown) return InputTarget{};
    return InputTarget{{{}, shown->title, shown->ids}, element_in(*shown, at)};
}

std::optional<InputTarget> WlrAccessibility::focus_target() {
    auto target = Accessibility::focus_target();
    std::vector<std::string> ids;
    if (const auto windows = sway_windows()) {
        for (const ShownWindow& w : *windows)
            if (w.focused) ids = w.ids;
    } else {
        auto lock = session_->lock();
        session_->dispatch_ready();
        for (const auto& t : session_->toplevels())
            if (t->activated && !t->app_id.empty()) ids = {t->app_id};
    }
    target->window.ids = std::move(ids);
    return target;
}

std::optional<std::vector<StackedWindow>> WlrAccessibility::shown_windows() {
    const auto windows = sway_windows();
    if (!windows) return Accessibility::shown_windows();
    std::vector<StackedWindow> out;
    for (const bool floating : {false, true})
        for (const ShownWindow& w : *windows)
            if (w.floating == floating) out.push_back({{{}, w.title, w.ids}, w.content});
    return out;
}

std::optional<std::int64_t> WlrAccessibility::front() {
    auto lock = session_->lock();
    session_->dispatch_ready();
    for (const auto& t : session_->toplevels())
        if (t->activated) return t->id;
    return std::nullopt;
}

void WlrAccessibility::restore(std::int64_t id) {
    auto lock = session_->lock();
    session_->dispatch_ready();
    for (const auto& t : session_->toplevels()) {
        if (t->id != id) continue;
        zwlr_foreign_toplevel_handle_v1_activate(t->handle.get(), session_->seat());
        (void)session_->roundtrip();
        return;
    }
}

}  // namespace tarvin::control::wlr
