#include "shell/blocking_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>

namespace nivolet::shell {
namespace {

TEST(BlockingPool, LongWorkDoesNotHoldBackLaterWork) {
    BlockingPool pool;
    std::promise<void> release_long;
    auto long_may_end = release_long.get_future().share();
    std::promise<void> short_done;

    pool.spawn_blocking([long_may_end] { long_may_end.wait(); });
    pool.spawn_blocking([&] { short_done.set_value(); });

    EXPECT_EQ(short_done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    release_long.set_value();
}

TEST(BlockingPool, RunsEveryJobAndSurvivesOneThatThrows) {
    BlockingPool pool;
    constexpr int kJobs = 50;
    std::atomic<int> ran{0};
    std::promise<void> all_ran;
    pool.spawn_blocking([] { throw std::runtime_error("escaped"); });
    for (int i = 0; i < kJobs; ++i) {
        pool.spawn_blocking([&] {
            if (++ran == kJobs) all_ran.set_value();
        });
    }
    EXPECT_EQ(all_ran.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(BlockingPool, IdleWorkersTakeNewWorkAfterTheyWaited) {
    BlockingPool pool(std::chrono::milliseconds(50));
    for (int round = 0; round < 3; ++round) {
        std::promise<void> done;
        pool.spawn_blocking([&] { done.set_value(); });
        EXPECT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }
}

}  // namespace
}  // namespace nivolet::shell
