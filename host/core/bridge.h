#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "host/core/command_table.h"
#include "host/core/executor.h"

namespace tarvin {

// What the bridge reads at most: larger messages are refused before they are parsed, and
// deeper ones before anything walks them (the event delivery and the error texts recurse).
inline constexpr std::size_t max_message_bytes = std::size_t{64} << 20;
inline constexpr std::size_t max_message_depth = 64;

// One page call as it arrives: {"command": name, "args": {named arguments}}.
struct CallMessage {
    std::string command;
    Json args;
};

// Reads a page's message. Refuses one over `max_message_bytes`, nested deeper than
// `max_message_depth` (its own object counting as one level), naming a member twice anywhere,
// or without a command name; missing `args` reads as no arguments.
Result<CallMessage> parse_call(std::string_view text);

// A failed call as the page's bridge receives it: {"error": text, "kind": name of the kind}.
// The page words the failure for the person by its kind; the text keeps the detail.
Json error_reply(const Error& error);

// Runs page calls: checks the call, then runs the body inline (UI commands) or on a worker.
// `reply` runs on the thread that ran the body; the shell carries it to the page.
class Bridge {
public:
    using Reply = std::function<void(Result<Json>)>;

    Bridge(Services& services, Executor& workers) : services_(services), workers_(workers) {}

    // Must be called on the UI thread.
    void invoke(std::string_view window, std::string_view name, Json args, Reply reply);

private:
    Services& services_;
    Executor& workers_;
};

}  // namespace tarvin
