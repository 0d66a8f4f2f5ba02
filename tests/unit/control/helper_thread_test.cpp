#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "control/helper_thread.h"

namespace tarvin::control {
namespace {

TEST(HelperThread, RunsEachJobOnItsOwnThreadAndWaitsForIt) {
    HelperThread helper;
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id ran_on;
    int done = 0;
    for (int i = 0; i < 500; ++i) {
        ASSERT_TRUE(helper.start([&] {
            ran_on = std::this_thread::get_id();
            ++done;  // a plain int: wait() must order it before the read below
        }));
        helper.wait();
        ASSERT_EQ(done, i + 1);
        ASSERT_NE(ran_on, caller);
    }
}

TEST(HelperThread, EndsWhetherItRanJobsOrNot) {
    { HelperThread never_used; }
    std::atomic<bool> ran{false};
    {
        HelperThread helper;
        ASSERT_TRUE(helper.start([&] { ran = true; }));
        helper.wait();
    }
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace tarvin::control
