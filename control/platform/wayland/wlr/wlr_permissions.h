#pragma once
#include "control/platform/permissions.h"

namespace tarvin::control::wlr {

// A wlroots compositor grants its protocols to every client: the platform exists only when
// screen copy and both virtual devices were granted, so both permissions read as given and
// asking shows nothing.
class WlrPermissions final : public Permissions {
public:
    Perms perms() override { return Perms{true, true}; }
    bool request(std::string_view) override { return true; }
};

}  // namespace tarvin::control::wlr
