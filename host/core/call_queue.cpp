#include "host/core/call_queue.h"

#include <cstdint>
#include <deque>
#include <optional>

namespace tarvin {

// Touched on the UI thread only: parsers hand their results back through `to_ui`.
struct CallQueue::State {
    struct Waiting {
        std::optional<Result<CallMessage>> call;
        Handover handover;
    };
    std::deque<Waiting> waiting;
    std::uint64_t first = 0;  // the sequence number of waiting.front()
    bool closed = false;

    void hand_over_ready() {
        while (!closed && !waiting.empty() && waiting.front().call) {
            Waiting next = std::move(waiting.front());
            waiting.pop_front();
            ++first;
            next.handover(std::move(*next.call));
        }
    }
};

CallQueue::CallQueue(Executor& parsers, ToUi to_ui, std::size_t inline_bytes)
    : parsers_(parsers), to_ui_(std::move(to_ui)), inline_bytes_(inline_bytes), state_(std::make_shared<State>()) {}

CallQueue::~CallQueue() { state_->closed = true; }

void CallQueue::push(std::string text, Handover handover) {
    State& s = *state_;
    if (text.size() <= inline_bytes_) {
        if (s.waiting.empty()) {
            handover(parse_call(text));
            return;
        }
        s.waiting.push_back({parse_call(text), std::move(handover)});
        return;
    }
    const std::uint64_t sequence = s.first + s.waiting.size();
    s.waiting.push_back({std::nullopt, std::move(handover)});
    parsers_.post([state = state_, to_ui = to_ui_, sequence, text = std::move(text)]() mutable {
        auto call = parse_call(text);
        text = {};
        (void)to_ui([state = std::move(state), sequence, call = std::move(call)]() mutable {
            if (state->closed) return;
            state->waiting[sequence - state->first].call = std::move(call);
            state->hand_over_ready();
        });
    });
}

}  // namespace tarvin
