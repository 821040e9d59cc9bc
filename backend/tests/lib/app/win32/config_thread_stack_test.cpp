/*
 * Runs a lambda on a thread created with kConfigurationStackBytes and reads the Win32 stack limits
 * from inside it. The thread must finish, and its stack span must reach at least 8388608 bytes,
 * which is 8 × 1024 × 1024.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "lib/app/config_thread.h"

namespace nivolet::app {
namespace {

TEST(ConfigThreadStackTest, TheThreadIsGivenEightMebibytes) {
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    ASSERT_EQ(
        run_on_thread_with_stack(kConfigurationStackBytes, [&] { GetCurrentThreadStackLimits(&low, &high); }),
        ThreadOutcome::finished);
    EXPECT_GE(high - low, ULONG_PTR{8388608});
}

}  // namespace
}  // namespace nivolet::app
