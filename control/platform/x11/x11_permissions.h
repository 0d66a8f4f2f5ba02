#pragma once
#include <memory>
#include <mutex>

#include "control/platform/permissions.h"
#include "control/platform/x11/x11_connection.h"

namespace tarvin::control::x11 {

// X11 has no permissions to grant: this reports what works. `screen` is whether the root
// window's pixels can be read, `accessibility` whether XTest can synthesize input. Asking
// shows nothing and answers the same.
class X11Permissions final : public Permissions {
public:
    explicit X11Permissions(std::unique_ptr<Connection> conn) : conn_(std::move(conn)) {}

    Perms perms() override;
    bool request(std::string_view kind) override;

private:
    std::mutex mutex_;
    std::unique_ptr<Connection> conn_;
};

}  // namespace tarvin::control::x11
