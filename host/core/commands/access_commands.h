#pragma once
#include "host/core/command_table.h"

namespace tarvin {

// inspect: the accessible element under a point of the last capture.
Result<Json> inspect(Services& s, const Call& call);
// remember_front, restore_front: put the person's application back in front after a dialog.
// Where the desktop lets no application read or raise the front window they do nothing and
// answer a text that says so.
Result<Json> remember_front(Services& s, const Call& call);
Result<Json> restore_front(Services& s, const Call& call);
// perms, request_perm: what computer control may do here, and asking for it.
Result<Json> perms(Services& s, const Call& call);
Result<Json> request_perm(Services& s, const Call& call);
// control_limits: what computer control cannot do on this desktop (Esc twice, the front
// window, the person's pointer), for the runner's texts.
Result<Json> control_limits(Services& s, const Call& call);

}  // namespace tarvin
