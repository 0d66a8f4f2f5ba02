#include "host/core/call_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarvin {
namespace {

using namespace std::chrono_literals;

// The UI thread's queue as the test runs it: jobs wait until the test runs them here.
struct FakeUi {
    std::mutex mutex;
    std::vector<std::function<void()>> jobs;
    bool closing = false;

    CallQueue::ToUi poster() {
        return [this](std::function<void()> job) {
            std::lock_guard lock(mutex);
            if (closing) return false;
            jobs.push_back(std::move(job));
            return true;
        };
    }
    // Runs what has been queued, waiting up to a deadline for `count` jobs to arrive.
    void run(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        std::vector<std::function<void()>> ready;
        while (true) {
            {
                std::lock_guard lock(mutex);
                if (jobs.size() >= count || std::chrono::steady_clock::now() > deadline) {
                    ready = std::exchange(jobs, {});
                    break;
                }
            }
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_GE(ready.size(), count) << "the parser never answered";
        for (auto& job : ready) job();
    }
};

std::string call_of(const std::string& command, std::size_t padding = 0) {
    return R"({"command":")" + command + R"(","args":{"pad":")" + std::string(padding, 'x') + R"("}})";
}

struct Harness {
    FakeUi ui;
    Executor parsers{1};
    CallQueue queue{parsers, ui.poster(), 100};
    std::vector<std::string> handed;  // commands, or "error: ..." for refusals

    CallQueue::Handover record() {
        return [this](Result<CallMessage> call) {
            handed.push_back(call ? call->command : "error: " + call.error());
        };
    }
};

TEST(CallQueue, SmallMessagesAreHandedOverAtOnce) {
    Harness h;
    h.queue.push(call_of("a"), h.record());
    h.queue.push("{", h.record());
    EXPECT_EQ(h.handed, (std::vector<std::string>{"a", "error: " + parse_call("{").error()}));
}

// A large message is read away from the UI thread; what came after it, small or large, waits
// for it, refusals included, and the order is the pages' order.
TEST(CallQueue, ALargeMessageIsParsedElsewhereAndKeepsItsPlace) {
    Harness h;
    h.queue.push(call_of("big", 500), h.record());
    h.queue.push(call_of("small"), h.record());
    h.queue.push(R"({"command":"broken")", h.record());
    h.queue.push(call_of("bigger", 800), h.record());
    h.queue.push(call_of("last"), h.record());
    EXPECT_TRUE(h.handed.empty()) << "handed over " << h.handed.front() << " before the large message was read";
    h.ui.run(2);
    ASSERT_EQ(h.handed.size(), 5u);
    EXPECT_EQ(h.handed[0], "big");
    EXPECT_EQ(h.handed[1], "small");
    EXPECT_TRUE(h.handed[2].starts_with("error: malformed call")) << h.handed[2];
    EXPECT_EQ(h.handed[3], "bigger");
    EXPECT_EQ(h.handed[4], "last");

    // Once the line is empty, small messages go straight through again.
    h.queue.push(call_of("after"), h.record());
    EXPECT_EQ(h.handed.back(), "after");
}

TEST(CallQueue, NothingIsHandedOverOnceTheQueueIsGone) {
    FakeUi ui;
    Executor parsers{1};
    int handed = 0;
    {
        CallQueue queue{parsers, ui.poster(), 100};
        queue.push(call_of("big", 500), [&](Result<CallMessage>) { ++handed; });
    }
    ui.run(1);
    EXPECT_EQ(handed, 0);
}

}  // namespace
}  // namespace tarvin
