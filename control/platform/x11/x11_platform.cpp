#include "control/platform/x11/x11_platform.h"

#include "control/platform/x11/x11_accessibility.h"
#include "control/platform/x11/x11_input.h"
#include "control/platform/x11/x11_permissions.h"
#include "control/platform/x11/x11_probe.h"
#include "control/platform/x11/x11_screen.h"
#include "control/platform/system_clock.h"

namespace tarvin::control {

Result<std::unique_ptr<Platform>> make_x11_platform(const std::string& display) {
    auto screen = x11::X11Screen::open(display);
    if (!screen) return screen.failure();
    auto access_conn = x11::Connection::open(display);
    if (!access_conn) return access_conn.failure();
    auto perms_conn = x11::Connection::open(display);
    if (!perms_conn) return perms_conn.failure();

    auto p = std::make_unique<Platform>();
    p->screen = std::move(*screen);
    p->access = std::make_unique<x11::X11Accessibility>(std::move(*access_conn));
    p->input = std::make_unique<x11::XTestInput>(display, p->access.get());
    p->permissions = std::make_unique<x11::X11Permissions>(std::move(*perms_conn));
    p->clock = std::make_unique<SystemClock>();
    auto probe = x11::open_activity_probe(display, *p->clock);
    if (!probe) return probe.failure();
    p->probe = std::move(*probe);
    return p;
}

}  // namespace tarvin::control
