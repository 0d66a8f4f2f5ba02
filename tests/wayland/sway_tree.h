#pragma once
#include <sys/types.h>

#include <optional>

#include "control/geo.h"

namespace tarvin::wltest {

// Where sway shows the content of a process's window, in logical points, read from its own
// window tree (swaymsg, $SWAYSOCK); nothing while it has no such window.
std::optional<control::Rect> window_content(pid_t pid);

}  // namespace tarvin::wltest
