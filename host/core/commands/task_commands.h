/*
 * Commands that start and stop the agent's task and relay its reports.
 */
#pragma once
#include "host/core/command_table.h"

namespace tarvin {

Result<Json> agent_start(Services& s, const Call& call);
Result<Json> agent_stop(Services& s, const Call& call);
Result<Json> report(Services& s, const Call& call);

}  // namespace tarvin
