/*
 * Tests run_on_thread_with_stack, which runs a job on a separate thread with the given stack size
 * and waits for it. It reports finished or failed instead of letting the job's exception escape.
 */
#include "lib/app/config_thread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace nivolet::app {
namespace {

TEST(ConfigThreadTest, RunsTheJobOnAnotherThreadAndWaitsForIt) {
    std::thread::id ran_on;
    int value = 0;
    // Reading the captured locals after the call relies on the call waiting for the job to end.
    const auto outcome = run_on_thread_with_stack(kConfigurationStackBytes, [&] {
        ran_on = std::this_thread::get_id();
        value = 42;
    });
    EXPECT_EQ(outcome, ThreadOutcome::finished);
    EXPECT_EQ(value, 42);
    EXPECT_NE(ran_on, std::this_thread::get_id());
}

TEST(ConfigThreadTest, AJobThatThrowsEndsAbnormally) {
    EXPECT_EQ(run_on_thread_with_stack(kConfigurationStackBytes, [] { throw std::runtime_error("broken"); }),
              ThreadOutcome::failed);
    // A thrown value that is not a std::exception is also reported as failed.
    EXPECT_EQ(run_on_thread_with_stack(kConfigurationStackBytes, [] { throw 3; }), ThreadOutcome::failed);
}

// Six MiB of locals: more than a default Windows thread's 1 MiB, within the 8 MiB the thread is given.
TEST(ConfigThreadTest, TheThreadHasRoomForALargeStack) {
    constexpr std::size_t kUsed = 6 * 1024 * 1024;
    std::size_t touched = 0;
    const auto outcome = run_on_thread_with_stack(kConfigurationStackBytes, [&] {
        // volatile keeps the compiler from removing the array or its stores, so the stack really
        // is used.
        volatile char block[kUsed];
        // Touches one byte per 4096-byte page, so every page of the block is used: 6 MiB / 4096 =
        // 1536 touches, which the final count must equal.
        for (std::size_t i = 0; i < kUsed; i += 4096) block[i] = static_cast<char>(i);
        for (std::size_t i = 0; i < kUsed; i += 4096) touched += block[i] == static_cast<char>(i) ? 1 : 0;
    });
    EXPECT_EQ(outcome, ThreadOutcome::finished);
    EXPECT_EQ(touched, kUsed / 4096);
}

}  // namespace
}  // namespace nivolet::app
