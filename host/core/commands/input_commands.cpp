#include "host/core/commands/input_commands.h"

#include "control/action.h"
#include "control/input/perform.h"
#include "control/activity/watcher.h"
#include "host/core/commands/control_access.h"

namespace tarvin {

namespace {

// An action the guard stopped: "ask" waits for the person's yes (then the same action comes
// again with `confirmed`), "hand_over" is the person's to do. `done` says what was done before.
Json refusal(const control::Performed& p) {
    const control::Verdict& v = *p.refused;
    return Json{{"refused", v.kind == control::Verdict::Kind::ask ? "ask" : "hand_over"},
                {"reason", v.reason},
                {"name", v.name},
                {"role", v.role},
                {"done", p.said}};
}

}  // namespace

Result<Json> perform(Services& s, const Call& call) {
    auto action = control::decode_action(call.args.at("action"));
    if (!action) return action.failure();
    const auto geo = s.state.geo.get();
    if (!geo) return fail(ErrorKind::invalid, no_capture_yet);
    if (!s.control || !s.guard) return fail(ErrorKind::unavailable, no_control);
    // Optional: the person already said yes to this very action.
    const auto confirmed = call.args.find("confirmed");
    const bool yes = confirmed != call.args.end() && confirmed->is_boolean() && confirmed->get<bool>();
    return guarded([&]() -> Result<Json> {
        auto done = control::act(*s.control->input, *s.control->access, *s.control->clock, s.activity, *geo, *action, *s.guard, yes);
        if (!done) return done.failure();
        if (done->refused) return refusal(*done);
        return Json(done->said);
    });
}

Result<Json> watch(Services& s, const Call& call) {
    const bool on = call.args.at("on").get<bool>();
    if (s.control) control::watch(*s.control->probe, *s.control->clock, s.activity, on);
    return Json(nullptr);
}

}  // namespace tarvin
