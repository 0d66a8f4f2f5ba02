#pragma once
#include "host/core/command_table.h"

namespace tarvin {

// capture: one picture of the main display with the app's own windows painted over.
Result<Json> capture(Services& s, const Call& call);

}  // namespace tarvin
