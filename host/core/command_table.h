#pragma once
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "host/core/services.h"

namespace tarvin {

using Json = nlohmann::json;

// Where a command's body runs: inline on the UI thread, or on a worker thread.
enum class Runs { ui, worker };

// Windows a command is granted to.
enum Grant : unsigned { to_main = 1u << 0, to_agent = 1u << 1, to_both = to_main | to_agent };

enum class ArgType { text, boolean, int32, any };

struct Arg {
    std::string_view name;
    ArgType type;
};

// One call as the body sees it: the arguments have been checked against the command's list.
struct Call {
    std::string_view window;
    const Json& args;
};

using Body = Result<Json> (*)(Services&, const Call&);

struct Command {
    std::string_view name;
    unsigned grants;
    Runs runs;
    std::vector<Arg> args;
    Body body;
};

const std::vector<Command>& command_table();
const Command* find_command(std::string_view name);

unsigned grant_of_window(std::string_view label);

// The bridge's own refusals, checked before a body runs. Nothing when the call may go ahead.
std::optional<Error> check_call(const Command* command, std::string_view name, std::string_view window,
                                const Json& args);

}  // namespace tarvin
