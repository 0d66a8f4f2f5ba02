#include "control/platform/linux/focus_search.h"

#include <atspi/atspi-constants.h>

#include <algorithm>
#include <iterator>

namespace tarvin::control::linux_shared {

namespace {

bool is_password(AccessibleTree& tree, const AccessibleRef& a) {
    return tree.role(a) == std::uint32_t{ATSPI_ROLE_PASSWORD_TEXT};
}

}  // namespace

bool focus_is_password(AccessibleTree& tree, const AccessibleRef& window,
                       const std::optional<AccessibleRef>& last_focused, SearchBudget budget) {
    const FocusSearch search = find_focused(tree, window, last_focused, budget);
    if (!search.complete) return true;
    return search.found && is_password(tree, *search.found);
}

FocusSearch find_focused(AccessibleTree& tree, const AccessibleRef& window,
                         const std::optional<AccessibleRef>& last_focused, SearchBudget budget) {
    // Only one object of an application holds the focus, so one of the window's application
    // that still says so is the one.
    if (last_focused && last_focused->bus == window.bus) {
        const auto st = tree.states(*last_focused);
        if (st && has_state(*st, ATSPI_STATE_FOCUSED)) return {last_focused, true};
    }

    const auto deadline = std::chrono::steady_clock::now() + budget.time;
    std::vector<AccessibleRef> stack = tree.children(window);
    std::reverse(stack.begin(), stack.end());
    for (int visited = 0; !stack.empty(); ++visited) {
        if (visited >= budget.max_visited || std::chrono::steady_clock::now() > deadline) return {std::nullopt, false};
        const AccessibleRef a = std::move(stack.back());
        stack.pop_back();
        const auto st = tree.states(a);
        if (!st) continue;
        if (has_state(*st, ATSPI_STATE_FOCUSED)) return {a, true};
        // Focus lies only under what is showing; lists that manage their descendants hold no
        // text fields worth the walk.
        if (!has_state(*st, ATSPI_STATE_SHOWING) || has_state(*st, ATSPI_STATE_MANAGES_DESCENDANTS)) continue;
        auto kids = tree.children(a);
        stack.insert(stack.end(), std::make_move_iterator(kids.rbegin()), std::make_move_iterator(kids.rend()));
    }
    return {};
}

}  // namespace tarvin::control::linux_shared
