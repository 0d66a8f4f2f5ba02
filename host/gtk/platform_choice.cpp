#include "host/gtk/platform_choice.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "control/platform/wayland/wlr/wlr_platform.h"
#include "control/platform/wayland/portal/portal_platform.h"
#include "control/platform/x11/x11_platform.h"
#include "host/core/session_kind.h"

namespace tarvin::gtk {

namespace {

std::string_view env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

SessionKind this_session() { return session_kind(env("XDG_SESSION_TYPE"), env("WAYLAND_DISPLAY")); }

}  // namespace

void prefer_xwayland_windows() {
    if (this_session() == SessionKind::wayland && !env("DISPLAY").empty()) gdk_set_allowed_backends("x11");
}

Result<std::unique_ptr<control::Platform>> choose_platform() {
    if (this_session() == SessionKind::x11) return control::make_x11_platform();

    // On Wayland, X11 capture and input would reach XWayland windows only: never a fallback.
    std::string reasons;
    auto wlr = control::make_wlr_platform();
    if (wlr) return wlr;
    reasons += "wlroots: " + wlr.error();

    // The desktop portal (GNOME, KDE), where the compositor offers no protocols of its own.
    auto portal = control::make_portal_platform();
    if (portal) return portal;
    reasons += "; portal: " + portal.error();

    return fail(ErrorKind::unavailable, "no computer control for this Wayland desktop (" + reasons + ")");
}

}  // namespace tarvin::gtk
