#include "control/platform/x11/x11_permissions.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "control/platform/x11/x11_handles.h"

namespace tarvin::control::x11 {

Perms X11Permissions::perms() {
    std::lock_guard lock(mutex_);
    ::Display* dpy = conn_->get();
    XImagePtr one(XGetImage(dpy, conn_->root(), 0, 0, 1, 1, AllPlanes, ZPixmap));
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    const bool xtest = XTestQueryExtension(dpy, &event_base, &error_base, &major, &minor);
    return Perms{static_cast<bool>(one), xtest != 0};
}

bool X11Permissions::request(std::string_view kind) {
    const Perms p = perms();
    return kind == "screen" ? p.screen : p.accessibility;
}

}  // namespace tarvin::control::x11
