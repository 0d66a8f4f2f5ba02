/*
 * Decides whether input aimed at a point or at the focused element may go ahead, needs an ask
 * verdict, or must be handed over, using accessibility answers fetched through a time-limited
 * query runner. at_point and at_focus check the target's window against the blocked applications
 * first, then password fields, then sensitive words. blocked_areas gives the visible parts of
 * blocked windows on screen.
 */
#include "control/guard/guard.h"

#include "control/guard/guard_words.h"
#include "control/guard/window_stack.h"

namespace tarvin::control {

namespace {

Verdict hand_over(std::string reason, std::string name = {}) {
    return {Verdict::Kind::hand_over, std::move(reason), std::move(name), {}};
}

bool names_nothing(const Element& e) { return e.name.empty() && e.role.empty(); }

std::optional<Verdict> sensitive(const Element& e) {
    if (sensitive_words().hits(e.name)) return Verdict{Verdict::Kind::ask, "sensitive", e.name, e.role};
    return std::nullopt;
}

}  // namespace

std::optional<InputTarget> Guard::ask(std::function<std::optional<InputTarget>()> question) {
    // Both no answer within the budget and an answer with no target give nothing; callers turn
    // that into a hand-over for "unknown".
    auto answer = queries_.ask(std::move(question), times_.budget);
    if (!answer) return std::nullopt;
    return std::move(*answer);
}

std::optional<Verdict> Guard::window_verdict(const WindowInfo& w) {
    if (auto name = apps_.blocked(w)) return hand_over("blocked_app", *name);
    return std::nullopt;
}

std::optional<std::vector<Rect>> Guard::blocked_areas() {
    auto shown = queries_.ask(std::function([this] { return access_.shown_windows(); }), times_.budget);
    // Nothing when the query times out or the window list is unavailable.
    if (!shown || !*shown) return std::nullopt;
    const std::vector<StackedWindow>& stack = **shown;
    std::vector<Rect> frames;
    for (const StackedWindow& w : stack) frames.push_back(w.frame);
    std::vector<Rect> areas;
    for (std::size_t i = 0; i < stack.size(); ++i)
        if (apps_.blocked(stack[i].window))
            for (const Rect& part : visible_parts(frames, i)) areas.push_back(part);
    return areas;
}

Verdict Guard::at_point(Point at, PointUse use, std::string_view target) {
    auto there = ask([this, at] { return access_.target_at(at); });
    if (!there) return hand_over("unknown");
    if (auto v = window_verdict(there->window)) return *v;
    // A scroll is held back only by a blocked application.
    if (use == PointUse::scroll) return {};
    // Only a drag's end point is refused over a password field.
    if (use == PointUse::drag_end && there->element.password) return hand_over("password", there->element.name);
    if (names_nothing(there->element)) {
        // Browsers build their accessibility tree on the first question about it.
        clock_.sleep(times_.again);
        // When the second question fails, the first answer is kept.
        if (auto again = ask([this, at] { return access_.target_at(at); })) {
            if (auto v = window_verdict(again->window)) return *v;
            if (use == PointUse::drag_end && again->element.password) return hand_over("password", again->element.name);
            there = std::move(again);
        }
    }
    if (auto v = sensitive(there->element)) return *v;
    // The caller's description of the target is consulted only when the element names nothing.
    if (names_nothing(there->element) && sensitive_words().hits(target))
        return {Verdict::Kind::ask, "sensitive", std::string(target), {}};
    return {};
}

Verdict Guard::at_focus(KeyUse use) {
    const auto focus = ask([this] { return access_.focus_target(); });
    if (!focus) return hand_over("unknown");
    if (auto v = window_verdict(focus->window)) return *v;
    // Typing text into a password field is always handed over.
    if (use.text && focus->element.password) return hand_over("password", focus->element.name);
    // Space types into a text field; Enter there may still submit its form.
    if ((use.press && !focus->element.editable) || use.enter)
        if (auto v = sensitive(focus->element)) return *v;
    // Enter in a messenger window asks first; the app name and title are tested before the window
    // ids.
    if (use.enter) {
        const WindowInfo& w = focus->window;
        for (const std::string& name : {w.app, w.title})
            if (messenger_names().hits(name)) return {Verdict::Kind::ask, "messenger", name, {}};
        for (const std::string& id : w.ids)
            if (messenger_names().hits(id)) return {Verdict::Kind::ask, "messenger", id, {}};
    }
    return {};
}

}  // namespace tarvin::control
