/*
 * Commands to read, validate and store, or clear the stored account key.
 */
#pragma once
#include "host/core/command_table.h"

namespace tarvin {

Result<Json> key_get(Services& s, const Call& call);
Result<Json> key_set(Services& s, const Call& call);
Result<Json> key_clear(Services& s, const Call& call);

}  // namespace tarvin
