#pragma once
#include <string_view>

namespace tarvin::control::linux_shared {

// Whether the desktop named by XDG_CURRENT_DESKTOP (a colon-separated list, most specific
// first, e.g. "KDE" or "ubuntu:GNOME") is KDE Plasma. Its desktop portal grants remote
// control to a program outside a sandbox at once, showing only a notification.
bool is_kde(std::string_view current_desktop);

}  // namespace tarvin::control::linux_shared
