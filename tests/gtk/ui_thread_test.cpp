// The UI thread's job queue on a real GLib main context, with no main loop running: jobs that
// workers post run only when the UI thread iterates the context, never on the worker; replies
// are released on the UI thread; and once the UI closes, queued jobs are dropped unrun and
// their waiters let go. Closing is for good, so the closing test comes last.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include <glib.h>

#include "host/gtk/ui_thread.h"

namespace tarvin::gtk {
namespace {

using namespace std::chrono_literals;

// Runs the default main context here until `done` holds (or a deadline passes).
template <class F>
bool iterate_until(F done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Records the thread that destroyed it.
struct Witness {
    std::atomic<std::thread::id>* released_on;
    ~Witness() { *released_on = std::this_thread::get_id(); }
};

class UiThread : public ::testing::Test {
protected:
    static void SetUpTestSuite() { claim_ui_thread(); }
    const std::thread::id ui = std::this_thread::get_id();
};

TEST_F(UiThread, AJobPostedByAWorkerRunsOnlyOnTheUiThread) {
    std::atomic<std::thread::id> ran_on{};
    std::thread([&] { ASSERT_TRUE(post_to_ui([&] { ran_on = std::this_thread::get_id(); })); }).join();
    // The context was free all along: the worker could have taken it and run the job itself.
    EXPECT_EQ(ran_on.load(), std::thread::id{});
    ASSERT_TRUE(iterate_until([&] { return ran_on.load() != std::thread::id{}; }));
    EXPECT_EQ(ran_on.load(), ui);
}

TEST_F(UiThread, AWorkerWaitsForItsAnswerFromTheUiThread) {
    std::optional<std::thread::id> answer;
    std::atomic<bool> answered{false};
    std::jthread worker([&] {
        answer = on_ui([] { return std::this_thread::get_id(); });
        answered = true;
    });
    ASSERT_TRUE(iterate_until([&] { return answered.load(); }));
    worker.join();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, ui);
}

TEST_F(UiThread, TheLastReleaseOfAReplyHappensOnTheUiThread) {
    std::atomic<std::thread::id> released_on{};
    std::shared_ptr<Witness> reply(new Witness{&released_on}, delete_on_ui<Witness>);
    std::atomic<bool> let_go{false};
    std::jthread worker([held = reply, &let_go] {
        while (!let_go) std::this_thread::yield();
    });
    reply.reset();
    let_go = true;  // the worker holds it last, and lets go of it there
    worker.join();
    EXPECT_EQ(released_on.load(), std::thread::id{});
    ASSERT_TRUE(iterate_until([&] { return released_on.load() != std::thread::id{}; }));
    EXPECT_EQ(released_on.load(), ui);
}

TEST_F(UiThread, ClosingDropsQueuedJobsAndLetsTheirWaitersGo) {
    std::atomic<bool> ran{false};
    std::atomic<bool> answered{false};
    std::optional<int> answer = 0;
    std::jthread worker([&] {
        answer = on_ui([&] { return ran = true, 1; });
        answered = true;
    });
    // Once the worker's job is queued, the UI closes before it runs.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!g_main_context_pending(nullptr) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(g_main_context_pending(nullptr));
    std::atomic<std::thread::id> released_on{};
    std::shared_ptr<Witness> reply(new Witness{&released_on}, delete_on_ui<Witness>);
    std::atomic<std::thread::id> queued_released_on{};
    {
        std::shared_ptr<Witness> queued(new Witness{&queued_released_on});
        ASSERT_TRUE(post_to_ui([queued] {}));
    }
    close_ui();
    worker.join();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(answer.has_value());
    EXPECT_FALSE(ran);
    EXPECT_EQ(queued_released_on.load(), ui) << "a dropped job's captures go on the UI thread";

    EXPECT_FALSE(post_to_ui([] {}));
    EXPECT_FALSE(on_ui([] { return 1; }).has_value()) << "not even inline on the UI thread";
    // A worker's last release after closing leaves the reply to the process's end.
    std::thread([r = std::move(reply)] {}).join();
    while (g_main_context_iteration(nullptr, FALSE)) {}
    EXPECT_EQ(released_on.load(), std::thread::id{});
}

}  // namespace
}  // namespace tarvin::gtk
