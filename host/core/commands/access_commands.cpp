#include "host/core/commands/access_commands.h"

#include "control/geo.h"
#include "host/core/commands/control_access.h"

namespace tarvin {

Result<Json> inspect(Services& s, const Call& call) {
    const auto geo = s.state.geo.get();
    if (!geo) return fail(ErrorKind::invalid, no_capture_yet);
    if (!s.control) return fail(ErrorKind::unavailable, no_control);
    const control::Point at = control::to_screen(*geo, call.args.at("x").get<std::int32_t>(),
                                                 call.args.at("y").get<std::int32_t>());
    return guarded([&]() -> Result<Json> {
        const control::Element e = s.control->access->element_at(at);
        return Json{{"name", e.name}, {"role", e.role}, {"password", e.password}};
    });
}

namespace {
// The answer of remember_front and restore_front where the desktop hides its windows.
constexpr const char* no_front_window = "the front window cannot be read or raised on this desktop";
}  // namespace

Result<Json> remember_front(Services& s, const Call&) {
    if (s.control && !s.control->limits.front_window) return Json(no_front_window);
    return guarded([&]() -> Result<Json> {
        // A call that finds no focused application forgets the one remembered before.
        s.state.front_pid.set(s.control ? s.control->access->front() : std::nullopt);
        return Json(nullptr);
    });
}

Result<Json> restore_front(Services& s, const Call&) {
    if (s.control && !s.control->limits.front_window) return Json(no_front_window);
    const auto pid = s.state.front_pid.get();  // kept: the same application may be restored again
    if (!pid || !s.control) return Json(nullptr);
    return guarded([&]() -> Result<Json> {
        s.control->access->restore(*pid);
        return Json(nullptr);
    });
}

Result<Json> perms(Services& s, const Call&) {
    const control::Perms p = s.control ? s.control->permissions->perms() : control::Perms{};
    return Json{{"screen", p.screen}, {"accessibility", p.accessibility}};
}

Result<Json> control_limits(Services& s, const Call&) {
    const control::Limits l = s.control ? s.control->limits : control::Limits{};
    return Json{{"esc_twice", l.esc_twice},
                {"front_window", l.front_window},
                {"pointer_moves", l.pointer_moves},
                {"element_names", l.element_names},
                {"keyboard_typing", l.keyboard_typing},
                {"permission_dialog", l.permission_dialog},
                {"silent_grant", l.silent_grant}};
}

Result<Json> request_perm(Services& s, const Call& call) {
    const auto kind = call.args.at("kind").get<std::string>();
    return Json(s.control ? s.control->permissions->request(kind) : false);
}

}  // namespace tarvin
