/*
 * Tests BlockingPool::spawn_blocking from four angles. A job blocked on a future must not delay a
 * later job, and a job that throws must not stop 50 others. Workers left idle past the
 * constructor's duration must still take new work. When the injected StartWorker throws, spawn
 * must return an error holding the system message and drop that job for good. Each wait is bounded
 * at ten seconds, so a stuck pool fails the test instead of hanging it.
 */
#include "shell/blocking_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

namespace nivolet::shell {
namespace {

TEST(BlockingPool, LongWorkDoesNotHoldBackLaterWork) {
    BlockingPool pool;
    std::promise<void> release_long;
    auto long_may_end = release_long.get_future().share();
    std::promise<void> short_done;

    // The long job holds a copy of the shared future and blocks until release_long is set.
    ASSERT_TRUE(pool.spawn_blocking([long_may_end] { long_may_end.wait(); }));
    ASSERT_TRUE(pool.spawn_blocking([&] { short_done.set_value(); }));

    EXPECT_EQ(short_done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The release comes only after the check, so the short job had to finish while the long one
    // was still blocking.
    release_long.set_value();
}

TEST(BlockingPool, RunsEveryJobAndSurvivesOneThatThrows) {
    BlockingPool pool;
    constexpr int kJobs = 50;
    std::atomic<int> ran{0};
    std::promise<void> all_ran;
    ASSERT_TRUE(pool.spawn_blocking([] { throw std::runtime_error("escaped"); }));
    for (int i = 0; i < kJobs; ++i) {
        // Only the increment that reaches 50 sets the promise, so set_value is called once; the
        // throwing job spawned first must not keep these from running.
        ASSERT_TRUE(pool.spawn_blocking([&] {
            if (++ran == kJobs) all_ran.set_value();
        }));
    }
    EXPECT_EQ(all_ran.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(BlockingPool, IdleWorkersTakeNewWorkAfterTheyWaited) {
    // Each round's job is awaited before the next is spawned, so rounds two and three arrive after
    // the workers have sat idle for a while.
    BlockingPool pool(std::chrono::milliseconds(50));
    for (int round = 0; round < 3; ++round) {
        std::promise<void> done;
        ASSERT_TRUE(pool.spawn_blocking([&] { done.set_value(); }));
        EXPECT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }
}

// Starts real workers until told to refuse, as a system out of threads does.
struct RefusingStarter {
    // Both flags are shared pointers, so the copies captured by the starter's lambda, which the
    // pool keeps, stay linked to the flags the test changes.
    std::shared_ptr<std::atomic<bool>> refuse = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<int>> refused = std::make_shared<std::atomic<int>>(0);

    StartWorker starter() const {
        return [refuse = refuse, refused = refused](std::function<void()> body) {
            if (*refuse) {
                ++*refused;
                // Throws the error a system out of threads reports; spawn_blocking must turn it
                // into an error whose text contains this code's message.
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            }
            // Once refusal is off, a real detached worker runs the body.
            start_detached_worker(std::move(body));
        };
    }
};

TEST(BlockingPool, WorkNoThreadCanStartForIsRefusedAndLaterWorkStillRuns) {
    RefusingStarter threads;
    BlockingPool pool(std::chrono::seconds(10), threads.starter());
    std::atomic<bool> ran{false};
    const auto refused = pool.spawn_blocking([&] { ran = true; });
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().find(std::make_error_code(std::errc::resource_unavailable_try_again).message()),
              std::string::npos)
        << refused.error();
    EXPECT_EQ(*threads.refused, 1);

    *threads.refuse = false;
    std::promise<void> done;
    ASSERT_TRUE(pool.spawn_blocking([&] { done.set_value(); }));
    EXPECT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Checked after the second job has run: the refused job must not have been queued for any
    // later worker.
    EXPECT_FALSE(ran) << "refused work must not run later";
}

}  // namespace
}  // namespace nivolet::shell
