#pragma once
#include "control/platform/x11/atspi_bus.h"
#include "control/records.h"

namespace tarvin::control::x11 {

// Whether the focused element under `window` is a password field. The walk is bounded in
// elements and time, for applications with very large trees.
bool focused_is_password(AtspiBus& atspi, const AccessibleRef& window);

// The element under `at` inside `window`, hit-tested one level at a time, with its name (the
// first non-empty of name, description and help), localized role and password state. `at` is
// in the coordinates the application reports its extents in.
Element element_under(AtspiBus& atspi, const AccessibleRef& window, Point at);

}  // namespace tarvin::control::x11
