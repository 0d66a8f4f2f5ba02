#pragma once
#include "host/core/command_table.h"

namespace tarvin {

// perform: carries out one action of the service in the last capture's pixel space.
Result<Json> perform(Services& s, const Call& call);
// watch: arms or disarms the activity watcher.
Result<Json> watch(Services& s, const Call& call);

}  // namespace tarvin
