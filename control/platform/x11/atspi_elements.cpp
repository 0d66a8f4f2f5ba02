#include "control/platform/x11/atspi_elements.h"

#include <atspi/atspi-constants.h>

#include <algorithm>

namespace tarvin::control::x11 {

namespace {
constexpr int max_visited = 3000;
constexpr std::chrono::milliseconds search_time{1000};
}  // namespace

bool focused_is_password(AtspiBus& atspi, const AccessibleRef& window) {
    const auto deadline = std::chrono::steady_clock::now() + search_time;
    std::vector<AccessibleRef> stack = atspi.children(window);
    std::reverse(stack.begin(), stack.end());
    for (int visited = 0; !stack.empty() && visited < max_visited; ++visited) {
        if (std::chrono::steady_clock::now() > deadline) break;
        const AccessibleRef a = std::move(stack.back());
        stack.pop_back();
        const auto st = atspi.states(a);
        if (!st) continue;
        if (has_state(*st, ATSPI_STATE_FOCUSED)) return atspi.role(a) == std::uint32_t{ATSPI_ROLE_PASSWORD_TEXT};
        // Focus lies only under what is showing; lists that manage their descendants hold no
        // text fields worth the walk.
        if (!has_state(*st, ATSPI_STATE_SHOWING) || has_state(*st, ATSPI_STATE_MANAGES_DESCENDANTS)) continue;
        auto kids = atspi.children(a);
        stack.insert(stack.end(), std::make_move_iterator(kids.rbegin()), std::make_move_iterator(kids.rend()));
    }
    return false;
}

Element element_under(AtspiBus& atspi, const AccessibleRef& window, Point at) {
    AccessibleRef hit = window;
    for (int depth = 0; depth < 64; ++depth) {
        auto next = atspi.child_at(hit, at);
        if (!next || *next == hit) break;
        hit = std::move(*next);
    }
    Element e;
    for (const char* property : {"Name", "Description", "HelpText"}) {
        e.name = atspi.text(hit, property);
        if (!e.name.empty()) break;
    }
    e.role = atspi.localized_role(hit);
    e.password = atspi.role(hit) == std::uint32_t{ATSPI_ROLE_PASSWORD_TEXT};
    return e;
}

}  // namespace tarvin::control::x11
