#pragma once
#include <chrono>
#include <optional>

#include "control/platform/linux/accessible_tree.h"

namespace tarvin::control::linux_shared {

// How much of a tree the search for the focused element may read.
struct SearchBudget {
    int max_visited = 3000;
    std::chrono::milliseconds time{1000};
};

// The element under an application's active `window` that holds keyboard focus, found as
// focus_is_password() finds it; `complete` is false when the walk ran out of its budget first.
struct FocusSearch {
    std::optional<AccessibleRef> found;
    bool complete = true;
};
FocusSearch find_focused(AccessibleTree& tree, const AccessibleRef& window,
                         const std::optional<AccessibleRef>& last_focused, SearchBudget budget = {});

// Whether keyboard focus under an application's active `window` sits in a password field.
//
// `last_focused` is the object that focus events named last: when it still holds the focus in
// the window's application, its role answers at once. Otherwise the window's tree is walked,
// depth first, through what is showing. A walk that runs out of its budget before it finds the
// focused element answers true: a password field may be among what it did not read.
bool focus_is_password(AccessibleTree& tree, const AccessibleRef& window,
                       const std::optional<AccessibleRef>& last_focused, SearchBudget budget = {});

}  // namespace tarvin::control::linux_shared
