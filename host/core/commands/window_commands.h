#pragma once
#include "host/core/command_table.h"

namespace tarvin {

Result<Json> set_mode(Services& s, const Call& call);
Result<Json> frame(Services& s, const Call& call);

}  // namespace tarvin
