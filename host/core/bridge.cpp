#include "host/core/bridge.h"

#include <string>

namespace tarvin {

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
