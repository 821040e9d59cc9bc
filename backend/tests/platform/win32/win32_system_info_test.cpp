/*
 * Reads the real system through Win32SystemInfo: CPU times, memory load, uptime and the user's
 * preferred UI languages. It also feeds a first reading through system_load.
 */
#include "platform/win32/win32_system_info.h"

#include <gtest/gtest.h>

#include "lib/system/system_load.h"

namespace nivolet::platform::win32 {
namespace {

TEST(Win32SystemInfo, ReadsTheSystemTimesMemoryAndUptime) {
    Win32SystemInfo system_info;
    const auto times = system_info.get_system_times();
    ASSERT_TRUE(times.has_value());
    // The kernel time counts idle time as well, so it is never below the idle time.
    EXPECT_GE(times->kernel, times->idle);
    const auto memory = system_info.global_memory_status_ex_memory_load();
    ASSERT_TRUE(memory.has_value());
    EXPECT_LE(*memory, 100u);
    EXPECT_GT(system_info.get_tick_count64(), 0u);
}

TEST(Win32SystemInfo, TheFirstLoadReadingIsABaselineWithRealMemory) {
    Win32SystemInfo system_info;
    system::CpuSample sample;
    const auto load = system::system_load(system_info, sample);
    // A fresh CpuSample has no earlier reading to subtract, so cpu is -1 while memory is already a
    // percentage.
    EXPECT_EQ(load.cpu, -1.0);
    EXPECT_GE(load.mem, 0.0);
    EXPECT_LE(load.mem, 100.0);
}

TEST(Win32SystemInfo, PreferredLanguagesAreNamed) {
    const auto languages = Win32SystemInfo().get_user_preferred_ui_languages();
    ASSERT_TRUE(languages.has_value());
    ASSERT_FALSE(languages->empty());
    for (const auto& name : *languages) {
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(name.find('\0'), std::string::npos);
    }
}

}  // namespace
}  // namespace nivolet::platform::win32
