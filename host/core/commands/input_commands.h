#pragma once
#include "host/core/command_table.h"

namespace tarvin {

// perform: carries out one action of the service in the last capture's pixel space, each input
// event checked by the guard first. Answers the sentence of what was done, or, when the guard
// stopped the action, {refused: "ask" | "hand_over", reason, name, role, done}. An optional
// `confirmed: true` says the person already said yes to this action.
Result<Json> perform(Services& s, const Call& call);
// watch: arms or disarms the activity watcher.
Result<Json> watch(Services& s, const Call& call);

}  // namespace tarvin
