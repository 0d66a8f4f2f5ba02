#include "control/platform/wayland/portal/portal_permissions.h"

namespace tarvin::control::portal {

Perms PortalPermissions::perms() {
    const bool granted = session_->running();
    return Perms{granted, granted};
}

bool PortalPermissions::request(std::string_view) {
    // A refusal is the answer false; the runner then tells the person what to allow.
    return session_->start() && session_->running();
}

}  // namespace tarvin::control::portal
