/*
 * Names the accessible element at a screen point: element_under descends a window's tree one
 * child_at hop at a time, then describe_element reads the element's text, localized role, password
 * role and editable state from the AtspiBus.
 */
#include "control/platform/linux/atspi_elements.h"

#include <atspi/atspi-constants.h>

namespace tarvin::control::linux_shared {

Element element_under(AtspiBus& atspi, const AccessibleRef& window, Point at) {
    AccessibleRef hit = window;
    // The descent is capped at 64 levels, and a child equal to its parent also stops it, so a tree
    // that keeps answering cannot loop forever.
    for (int depth = 0; depth < 64; ++depth) {
        auto next = atspi.child_at(hit, at);
        if (!next || *next == hit) break;
        hit = std::move(*next);
    }
    return describe_element(atspi, hit);
}

Element describe_element(AtspiBus& atspi, const AccessibleRef& hit) {
    Element e;
    for (const char* property : {"Name", "Description", "HelpText"}) {
        e.name = atspi.text(hit, property);
        if (!e.name.empty()) break;
    }
    e.role = atspi.localized_role(hit);
    // An unreadable role compares unequal here, so it counts as not a password.
    e.password = atspi.role(hit) == std::uint32_t{ATSPI_ROLE_PASSWORD_TEXT};
    const auto st = atspi.states(hit);
    e.editable = st && has_state(*st, ATSPI_STATE_EDITABLE);
    return e;
}

}  // namespace tarvin::control::linux_shared
