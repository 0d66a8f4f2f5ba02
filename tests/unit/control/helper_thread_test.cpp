/*
 * Tests that HelperThread runs each started job on a thread other than the caller's, and that the
 * handle from start waits for the job when it goes out of scope. A helper ends cleanly whether or
 * not it ran any job.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "control/capture/helper_thread.h"

namespace tarvin::control {
namespace {

TEST(HelperThread, RunsEachJobOnItsOwnThreadAndWaitsForIt) {
    HelperThread helper;
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id ran_on;
    int done = 0;
    // Five hundred rounds reuse one helper, each waiting on its own job.
    for (int i = 0; i < 500; ++i) {
        {
            const auto running = helper.start([&] {
                ran_on = std::this_thread::get_id();
                ++done;  // a plain int: the wait as `running` goes must order it before the read below
            });
            ASSERT_TRUE(running);
        }
        ASSERT_EQ(done, i + 1);
        ASSERT_NE(ran_on, caller);
    }
}

TEST(HelperThread, EndsWhetherItRanJobsOrNot) {
    { HelperThread never_used; }
    std::atomic<bool> ran{false};
    {
        HelperThread helper;
        const auto running = helper.start([&] { ran = true; });
        ASSERT_TRUE(running);
    }
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace tarvin::control
