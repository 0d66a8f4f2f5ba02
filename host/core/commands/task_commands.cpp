#include "host/core/commands/task_commands.h"

#include "base/unicode_text.h"
#include "control/activity/activity_gate.h"
#include "host/core/account_key.h"

namespace tarvin {

namespace {
constexpr std::size_t min_goal = 3;
constexpr std::size_t max_goal = 2000;
const char* const bad_goal = "کار را کوتاه و روشن بنویس";
const char* const bad_key = "کلید نامعتبر است";

Result<Json> sent(Result<void> r) {
    if (!r) return r.failure();
    return Json(nullptr);
}
}  // namespace

Result<Json> agent_start(Services& s, const Call& call) {
    const auto goal_text = call.args.at("goal").get<std::string>();
    const auto key = call.args.at("key").get<std::string>();
    // Text from the page is always valid UTF-8 JSON; an unpaired surrogate still counts as bad.
    const auto decoded = decode_utf8(goal_text);
    if (!decoded) return fail(ErrorKind::invalid, bad_goal);
    const auto goal = trim_white_space(*decoded);
    if (goal.size() < min_goal || goal.size() > max_goal) return fail(ErrorKind::invalid, bad_goal);
    if (!valid_key(key, s.config.key_prefixes)) return fail(ErrorKind::invalid, bad_key);
    return sent(s.shell.emit("agent", "agent-start", Json{{"goal", encode_utf8(goal)}, {"key", key}}));
}

Result<Json> agent_stop(Services& s, const Call&) {
    s.activity.request_stop();  // ends typing under way now; the runner's stop follows the event
    return sent(s.shell.emit("agent", "agent-stop", nullptr));
}

Result<Json> report(Services& s, const Call& call) {
    if (!s.shell.has_window("main")) return fail(ErrorKind::unavailable, "no main window");
    const Json& detail = call.args.at("detail");
    if (detail.is_object() && detail.contains("type") && detail.at("type").is_string()) {
        const auto& type = detail.at("type").get_ref<const std::string&>();
        // Window faults never fail the report: the event matters more.
        if (type == "started") {
            (void)s.shell.minimize("main");
            (void)s.shell.yield_focus();
        } else if (type == "done" || type == "error") {
            (void)s.shell.unminimize("main");
            (void)s.shell.show("main");
            (void)s.shell.focus("main");
        }
    }
    return sent(s.shell.emit("main", "agent", detail));
}

}  // namespace tarvin
