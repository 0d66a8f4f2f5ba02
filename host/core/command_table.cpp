#include "host/core/command_table.h"

#include <algorithm>
#include <string>

#include "host/core/commands/access_commands.h"
#include "host/core/commands/capture_commands.h"
#include "host/core/commands/download_commands.h"
#include "host/core/commands/history_commands.h"
#include "host/core/commands/input_commands.h"
#include "host/core/commands/key_commands.h"
#include "host/core/commands/notice_commands.h"
#include "host/core/commands/system_commands.h"
#include "host/core/commands/task_commands.h"
#include "host/core/commands/window_commands.h"

namespace tarvin {

const std::vector<Command>& command_table() {
    using enum ArgType;
    static const std::vector<Command> table = {
        {"agent_start", to_both, Runs::ui, {{"goal", text}, {"key", text}}, agent_start},
        {"agent_stop", to_both, Runs::ui, {}, agent_stop},
        {"report", to_agent, Runs::ui, {{"detail", any}}, report},
        {"set_mode", to_agent, Runs::worker, {{"mode", text}}, set_mode},
        {"frame", to_agent, Runs::worker, {{"on", boolean}}, frame},
        {"capture", to_agent, Runs::worker, {}, capture},
        {"perform", to_agent, Runs::worker, {{"action", any}}, perform},
        {"watch", to_agent, Runs::ui, {{"on", boolean}}, watch},
        {"inspect", to_agent, Runs::worker, {{"x", int32}, {"y", int32}}, inspect},
        {"remember_front", to_agent, Runs::worker, {}, remember_front},
        {"restore_front", to_agent, Runs::worker, {}, restore_front},
        {"perms", to_both, Runs::ui, {}, perms},
        {"request_perm", to_both, Runs::worker, {{"kind", text}}, request_perm},
        {"control_limits", to_agent, Runs::ui, {}, control_limits},
        {"key_get", to_main, Runs::ui, {}, key_get},
        {"key_set", to_main, Runs::ui, {{"key", text}}, key_set},
        {"key_clear", to_main, Runs::ui, {}, key_clear},
        {"open_url", to_main, Runs::ui, {{"url", text}}, open_url},
        {"open_link", to_main, Runs::ui, {{"url", text}}, open_link},
        {"save_download", to_main, Runs::worker, {{"name", text}, {"data", text}}, save_download},
        {"save_download_begin", to_main, Runs::worker, {{"name", text}}, save_download_begin},
        {"save_download_append", to_main, Runs::worker, {{"id", text}, {"data", text}}, save_download_append},
        {"save_download_finish", to_main, Runs::worker, {{"id", text}}, save_download_finish},
        {"save_download_abort", to_main, Runs::worker, {{"id", text}}, save_download_abort},
        {"relaunch", to_both, Runs::ui, {}, relaunch},
        {"app_version", to_both, Runs::ui, {}, app_version},
        {"platform_name", to_both, Runs::ui, {}, platform_name},
        {"notify", to_main, Runs::ui, {{"kind", text}, {"target", text}, {"title", text}, {"body", text}}, notify},
        {"set_zoom", to_main, Runs::ui, {{"percent", int32}}, set_zoom},
        {"history_list", to_main, Runs::worker, {{"after", text}, {"limit", int32}}, history_list},
        {"history_open", to_main, Runs::worker, {{"id", text}, {"before", text}, {"from", text}, {"limit", int32}}, history_open},
        {"history_append", to_main, Runs::ui, {{"conv", any}, {"message", any}}, history_append},
        {"history_update", to_main, Runs::ui, {{"conv", text}, {"message", any}}, history_update},
        {"history_remove", to_main, Runs::ui, {{"id", text}}, history_remove},
        {"history_rename", to_main, Runs::ui, {{"id", text}, {"title", text}}, history_rename},
        {"history_pin", to_main, Runs::ui, {{"id", text}, {"on", boolean}}, history_pin},
        {"history_delete", to_main, Runs::ui, {{"id", text}}, history_delete},
        {"history_restore", to_main, Runs::ui, {{"id", text}}, history_restore},
        {"history_search", to_main, Runs::worker, {{"query", text}}, history_search},
        {"history_export", to_main, Runs::worker, {{"id", text}, {"format", text}}, history_export},
        {"history_import", to_main, Runs::worker, {{"convs", any}}, history_import},
    };
    return table;
}

const Command* find_command(std::string_view name) {
    const auto& table = command_table();
    const auto it = std::find_if(table.begin(), table.end(), [&](const Command& c) { return c.name == name; });
    return it == table.end() ? nullptr : &*it;
}

unsigned grant_of_window(std::string_view label) {
    if (label == "main") return to_main;
    if (label == "agent") return to_agent;
    return 0;
}

namespace {
bool has_type(const Json& value, ArgType type) {
    switch (type) {
        case ArgType::text: return value.is_string();
        case ArgType::boolean: return value.is_boolean();
        case ArgType::int32:
            if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= INT32_MAX;
            if (value.is_number_integer()) {
                const auto v = value.get<std::int64_t>();
                return v >= INT32_MIN && v <= INT32_MAX;
            }
            return false;
        case ArgType::any: return true;
    }
    return false;
}

std::string_view type_name(ArgType type) {
    switch (type) {
        case ArgType::text: return "a string";
        case ArgType::boolean: return "a boolean";
        case ArgType::int32: return "i32";
        case ArgType::any: return "any value";
    }
    return "";
}
}  // namespace

std::optional<Error> check_call(const Command* command, std::string_view name, std::string_view window,
                                const Json& args) {
    const std::string cmd(name);
    if (!command) return Error{ErrorKind::invalid, "command " + cmd + " not found"};
    if (!(command->grants & grant_of_window(window)))
        return Error{ErrorKind::refused, cmd + " not allowed on window " + std::string(window)};
    if (!args.is_object() && !args.is_null())
        return Error{ErrorKind::invalid, "invalid args for command " + cmd + ": expected an object of named arguments"};
    for (const Arg& arg : command->args) {
        const std::string arg_name(arg.name);
        const bool present = args.is_object() && args.contains(arg_name);
        if (!present || (args.at(arg_name).is_null() && arg.type != ArgType::any))
            return Error{ErrorKind::invalid, "invalid args `" + arg_name + "` for command `" + cmd + "`: command " +
                                                 cmd + " missing required key " + arg_name};
        if (!has_type(args.at(arg_name), arg.type))
            return Error{ErrorKind::invalid, "invalid args `" + arg_name + "` for command `" + cmd +
                                                 "`: invalid type: expected " + std::string(type_name(arg.type))};
    }
    return std::nullopt;
}

}  // namespace tarvin
