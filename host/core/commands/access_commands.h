#pragma once
#include "host/core/command_table.h"

namespace tarvin {

// inspect: the accessible element under a point of the last capture.
Result<Json> inspect(Services& s, const Call& call);
// remember_front, restore_front: put the person's application back in front after a dialog.
Result<Json> remember_front(Services& s, const Call& call);
Result<Json> restore_front(Services& s, const Call& call);
// perms, request_perm: what computer control may do here, and asking for it.
Result<Json> perms(Services& s, const Call& call);
Result<Json> request_perm(Services& s, const Call& call);

}  // namespace tarvin
