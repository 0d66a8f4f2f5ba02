#include "host/core/bridge.h"

#include <string>

#include "host/core/strict_json.h"

namespace tarvin {

Result<CallMessage> parse_call(std::string_view text) {
    // Shown to the person when a download is too large to hand over.
    if (text.size() > max_message_bytes) return fail(ErrorKind::invalid, "پیام بزرگ‌تر از ۶۴ مگابایت است و پذیرفته نشد");
    auto parsed = parse_strict_json(text, max_message_depth);
    if (!parsed) return fail(ErrorKind::invalid, "malformed call: " + parsed.error());
    Json& message = *parsed;
    if (!message.is_object() || !message.contains("command") || !message.at("command").is_string())
        return fail(ErrorKind::invalid, "malformed call");
    CallMessage call{std::move(message.at("command").get_ref<std::string&>()), Json::object()};
    if (const auto args = message.find("args"); args != message.end()) call.args = std::move(*args);
    return call;
}

Json error_reply(const Error& error) { return Json{{"error", error.text}, {"kind", kind_name(error.kind)}}; }

void Bridge::invoke(std::string_view window, std::string_view name, Json args, Reply reply) {
    const Command* command = find_command(name);
    if (auto refusal = check_call(command, name, window, args)) {
        reply(std::move(*refusal));
        return;
    }
    if (command->runs == Runs::ui) {
        reply(command->body(services_, Call{window, args}));
        return;
    }
    workers_.post([this, command, window = std::string(window), args = std::move(args),
                   reply = std::move(reply)] { reply(command->body(services_, Call{window, args})); });
}

}  // namespace tarvin
