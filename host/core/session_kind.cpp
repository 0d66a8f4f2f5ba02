/*
 * Picks X11 or Wayland, trusting an exact session type first, then whether a Wayland display is
 * named.
 */
#include "host/core/session_kind.h"

namespace tarvin {

SessionKind session_kind(std::string_view session_type, std::string_view wayland_display) {
    if (session_type == "wayland") return SessionKind::wayland;
    if (session_type == "x11") return SessionKind::x11;
    return wayland_display.empty() ? SessionKind::x11 : SessionKind::wayland;
}

}  // namespace tarvin
