#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "host/core/bridge.h"
#include "host/core/executor.h"

namespace tarvin {

// Page messages read in the order they came and handed on in that order, on the UI thread. A
// message over `inline_bytes` is parsed on `parsers` so that the UI thread never stalls on it;
// the messages after it wait until it has been handed on, so commands still run in the order
// the pages sent them.
class CallQueue {
public:
    // Receives one message's call, or why it was refused; runs on the UI thread.
    using Handover = std::function<void(Result<CallMessage>)>;
    // Queues a job for the UI thread; false once the UI is closing (the job is then dropped).
    using ToUi = std::function<bool(std::function<void()>)>;

    static constexpr std::size_t default_inline_bytes = std::size_t{256} << 10;

    CallQueue(Executor& parsers, ToUi to_ui, std::size_t inline_bytes = default_inline_bytes);
    // Calls still being parsed are never handed over.
    ~CallQueue();
    CallQueue(const CallQueue&) = delete;
    CallQueue& operator=(const CallQueue&) = delete;

    // On the UI thread.
    void push(std::string text, Handover handover);

private:
    struct State;
    Executor& parsers_;
    ToUi to_ui_;
    std::size_t inline_bytes_;
    std::shared_ptr<State> state_;  // shared with parses in flight
};

}  // namespace tarvin
