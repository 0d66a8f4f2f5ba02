#pragma once
#include <string_view>

namespace tarvin {

enum class SessionKind { x11, wayland };

// The kind of graphical session, from $XDG_SESSION_TYPE and $WAYLAND_DISPLAY (empty when
// unset): the session type when it names one of the two, else Wayland when a Wayland display
// is given (a compositor started without a login manager), else X11.
SessionKind session_kind(std::string_view session_type, std::string_view wayland_display);

}  // namespace tarvin
