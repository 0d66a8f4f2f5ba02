#pragma once
#include "control/platform/x11/atspi_bus.h"

namespace tarvin::control::x11 {

// Whether the focused element under `window` is a password field. The walk is bounded in
// elements and time, for applications with very large trees.
bool focused_is_password(AtspiBus& atspi, const AccessibleRef& window);

}  // namespace tarvin::control::x11
