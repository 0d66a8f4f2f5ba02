#pragma once
#include "host/core/command_table.h"

namespace tarvin {

// The main window's conversations, kept by the host (Services::history). Writes run on the UI
// thread so that they reach the store in the order the page sent them; reads run on workers.
Result<Json> history_list(Services& s, const Call& call);
Result<Json> history_open(Services& s, const Call& call);
Result<Json> history_append(Services& s, const Call& call);
Result<Json> history_update(Services& s, const Call& call);
Result<Json> history_remove(Services& s, const Call& call);
Result<Json> history_rename(Services& s, const Call& call);
Result<Json> history_pin(Services& s, const Call& call);
Result<Json> history_delete(Services& s, const Call& call);
Result<Json> history_restore(Services& s, const Call& call);
Result<Json> history_search(Services& s, const Call& call);
Result<Json> history_export(Services& s, const Call& call);
Result<Json> history_import(Services& s, const Call& call);

}  // namespace tarvin
