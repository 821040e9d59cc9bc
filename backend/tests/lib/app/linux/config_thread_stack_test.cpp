/*
 * Checks that run_on_thread_with_stack runs its callable on a thread with the configured stack
 * size. It also checks that a stack size the system rejects reports not_started and never runs the
 * callable.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include "lib/app/config_thread.h"

namespace nivolet::app {
namespace {

TEST(ConfigThreadStackTest, TheThreadIsGivenEightMebibytes) {
    std::size_t stack = 0;
    ASSERT_EQ(run_on_thread_with_stack(kConfigurationStackBytes,
                                       [&] {
                                           pthread_attr_t attributes;
                                           // The attributes are read from inside the running
                                           // thread, so the size checked is the one the thread
                                           // really got.
                                           ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
                                           pthread_attr_getstacksize(&attributes, &stack);
                                           pthread_attr_destroy(&attributes);
                                       }),
              ThreadOutcome::finished);
    // 8388608 is 8 × 1024 × 1024. The check is GE rather than EQ because the size read back may be
    // larger than the size asked for.
    EXPECT_GE(stack, std::size_t{8388608});
    EXPECT_EQ(kConfigurationStackBytes, std::size_t{8388608});
}

TEST(ConfigThreadTest, AStackSizeTheSystemRefusesStartsNothing) {
    bool ran = false;
    // A one-byte stack is refused, so no thread is created and ran stays false.
    EXPECT_EQ(run_on_thread_with_stack(1, [&] { ran = true; }), ThreadOutcome::not_started);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace nivolet::app
