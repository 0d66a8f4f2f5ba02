#include "control/platform/wayland/portal/portal_platform.h"

#include <glib.h>

#include <cstdlib>

#include "control/platform/wayland/portal/portal_accessibility.h"
#include "control/platform/wayland/portal/portal_input.h"
#include "control/platform/wayland/portal/portal_permissions.h"
#include "control/platform/wayland/portal/portal_probe.h"
#include "control/platform/wayland/portal/portal_screen.h"
#include "control/platform/linux/desktop_name.h"
#include "control/platform/x11/x11_probe.h"
#include "control/activity/sampling_probe.h"
#include "control/platform/system_clock.h"

namespace tarvin::control {

Result<std::unique_ptr<Platform>> make_portal_platform() {
    auto connected = portal::PortalSession::connect();
    if (!connected) return connected.failure();
    std::shared_ptr<portal::PortalSession> session = std::move(*connected);
    auto cast = std::make_shared<portal::SharedCast>(session);

    // XWayland, under the display the app's own windows use.
    auto probe_conn = x11::Connection::open({});
    if (!probe_conn) return probe_conn.failure();
    auto access_conn = x11::Connection::open({});
    if (!access_conn) return access_conn.failure();
    auto hit_conn = x11::Connection::open({});
    if (!hit_conn) return hit_conn.failure();
    auto clipboard = x11::XClipboard::open({}, std::string(g_get_user_runtime_dir()) + "/tarvin-typed-clipboard");
    if (!clipboard) return clipboard.failure();

    auto p = std::make_unique<Platform>();
    p->screen = std::make_unique<portal::PortalScreen>(session, cast);
    p->input = std::make_unique<portal::PortalInput>(session, cast, std::shared_ptr<x11::XClipboard>(std::move(*clipboard)), "");
    p->access = std::make_unique<portal::PortalAccessibility>(
        std::move(*hit_conn), std::make_unique<x11::X11Accessibility>(std::move(*access_conn)));
    p->permissions = std::make_unique<portal::PortalPermissions>(session);
    p->clock = std::make_unique<SystemClock>();
    p->probe = std::make_unique<SamplingProbe>(
        std::make_unique<portal::PortalInputState>(cast, std::make_unique<x11::X11InputState>(std::move(*probe_conn))),
        *p->clock);
    // XWayland sees Esc only while one of its windows has the keyboard; native windows keep
    // their keys and their place to themselves.
    p->limits.esc_twice = false;
    p->limits.element_names = false;  // only XWayland windows show where they are
    p->limits.keyboard_typing = false;
    p->limits.permission_dialog = true;
    // KDE's portal shows no dialog to a program outside a sandbox: the app's consent is the
    // person's only question there, and it says so.
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    p->limits.silent_grant = desktop && linux_shared::is_kde(desktop);
    return p;
}

}  // namespace tarvin::control
