#pragma once
#include "control/platform/linux/atspi_bus.h"
#include "control/records.h"

namespace tarvin::control::linux_shared {

// The element under `at` inside `window`, hit-tested one level at a time, with its name (the
// first non-empty of name, description and help), localized role and password state. `at` is
// in the coordinates the application reports its extents in.
Element element_under(AtspiBus& atspi, const AccessibleRef& window, Point at);

// One element's name, localized role, password role and editable state.
Element describe_element(AtspiBus& atspi, const AccessibleRef& a);

}  // namespace tarvin::control::linux_shared
