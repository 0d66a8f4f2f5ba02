#include "control/platform/wayland/wlr/wlr_platform.h"

#include <cstdlib>

#include "control/platform/wayland/wlr/wlr_accessibility.h"
#include "control/platform/wayland/wlr/wlr_input.h"
#include "control/platform/wayland/wlr/wlr_permissions.h"
#include "control/platform/wayland/wlr/wlr_probe.h"
#include "control/platform/wayland/wlr/wlr_screen.h"
#include "control/platform/system_clock.h"

namespace tarvin::control {

Result<std::unique_ptr<Platform>> make_wlr_platform() {
    auto session = wlr::Session::connect();
    if (!session) return session.failure();
    auto devices = wlr::VirtualDevices::create(*session);
    if (!devices) return devices.failure();

    auto p = std::make_unique<Platform>();
    auto probe = std::make_unique<wlr::WlrProbe>(*session);
    p->limits.esc_twice = false;
    p->limits.front_window = (*session)->has_toplevels();
    p->limits.pointer_moves = probe->sees_activity();
    // Window origins come from sway's own window tree; other wlroots compositors tell none.
    p->limits.element_names = std::getenv("SWAYSOCK") != nullptr;
    p->screen = std::make_unique<wlr::WlrScreen>(*session);
    p->input = std::make_unique<wlr::WlrInput>(std::move(*devices));
    p->access = std::make_unique<wlr::WlrAccessibility>(*session);
    p->permissions = std::make_unique<wlr::WlrPermissions>();
    p->probe = std::move(probe);
    p->clock = std::make_unique<SystemClock>();
    return p;
}

}  // namespace tarvin::control
