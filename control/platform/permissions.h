#pragma once
#include <string_view>

#include "control/records.h"

namespace tarvin::control {

class Permissions {
public:
    virtual ~Permissions() = default;

    // The current state; shows nothing to the person, so it may be polled.
    virtual Perms perms() = 0;

    // Asks for one permission, `kind` "screen" or anything else for accessibility, and
    // answers whether it is granted. Where the system has settings for it, it may show its
    // prompt or open them when not granted. Never fails.
    virtual bool request(std::string_view kind) = 0;
};

}  // namespace tarvin::control
