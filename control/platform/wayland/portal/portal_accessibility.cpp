#include "control/platform/wayland/portal/portal_accessibility.h"

#include <X11/Xlib.h>

#include "control/platform/x11/ewmh.h"

namespace tarvin::control::portal {

Element PortalAccessibility::element_at(Point at) {
    {
        std::lock_guard lock(mutex_);
        ::Display* dpy = conn_->get();
        const auto active = x11::active_window(dpy);
        // The compositor tells XWayland of no native window: without an active XWayland
        // window at the point, what lies there is unknown.
        if (!active || x11::client_at(dpy, at) != active) return {};
    }
    return xwayland_->element_at(at);
}

}  // namespace tarvin::control::portal
