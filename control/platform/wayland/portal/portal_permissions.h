#pragma once
#include <memory>

#include "control/platform/permissions.h"
#include "control/platform/wayland/portal/portal_session.h"

namespace tarvin::control::portal {

// The desktop's own remote desktop dialog is the permission: nothing is granted until a
// session runs, and asking (for either kind) shows the dialog and waits for the answer. A
// session without input counts as refused, since a task needs both.
class PortalPermissions final : public Permissions {
public:
    explicit PortalPermissions(std::shared_ptr<PortalSession> session) : session_(std::move(session)) {}

    Perms perms() override;
    bool request(std::string_view kind) override;

private:
    std::shared_ptr<PortalSession> session_;
};

}  // namespace tarvin::control::portal
