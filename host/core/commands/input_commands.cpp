#include "host/core/commands/input_commands.h"

#include "control/action.h"
#include "control/perform.h"
#include "control/watcher.h"
#include "host/core/commands/control_access.h"

namespace tarvin {

Result<Json> perform(Services& s, const Call& call) {
    auto action = control::decode_action(call.args.at("action"));
    if (!action) return fail(action.error());
    const auto geo = s.state.geo.get();
    if (!geo) return fail(no_capture_yet);
    if (!s.control) return fail(no_control);
    return guarded([&]() -> Result<Json> {
        auto said = control::act(*s.control->input, *s.control->clock, *geo, *action);
        if (!said) return fail(said.error());
        return Json(*said);
    });
}

Result<Json> watch(Services& s, const Call& call) {
    const bool on = call.args.at("on").get<bool>();
    if (s.control) control::watch(*s.control->probe, *s.control->clock, on);
    return Json(nullptr);
}

}  // namespace tarvin
