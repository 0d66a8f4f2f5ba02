#pragma once
#include <functional>
#include <string_view>

#include "host/core/command_table.h"
#include "host/core/executor.h"

namespace tarvin {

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
