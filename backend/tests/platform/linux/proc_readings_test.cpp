/*
 * Checks the parsers that turn /proc text into system readings, then reads the live machine
 * through LinuxSystemInfo. Processor ticks become 100 ns units and memory load becomes the
 * percentage not available. Uptime becomes milliseconds, and locale values become a list of
 * language tags.
 */
#include "platform/linux/proc_readings.h"

#include <gtest/gtest.h>

#include "platform/linux/linux_system_info.h"

namespace nivolet::platform::linux_binding {
namespace {

// Only the aggregate cpu line counts. Idle is idle plus iowait; kernel is system, irq, softirq and
// steal plus that idle; user is user plus nice; the guest fields are left out. Each tick is ten
// million divided by ticks per second: 100,000 at 100 ticks, so idle 400 + 5 = 405 gives
// 40,500,000. Text with only per-processor lines, two values, or nothing gives no reading.
TEST(ProcReadings, ProcessorTimesInWindowsTerms) {
    const struct {
        const char* text;
        long ticks_per_second;
        std::optional<SystemTimes> times;
    } cases[] = {
        // user nice system idle iowait irq softirq steal guest guest_nice, at 100 ticks a second.
        {"cpu  10 2 30 400 5 6 7 8 9 1\ncpu0 1 2 3 4 5 6 7 8 9 1\n", 100,
         SystemTimes{
             .idle = 405 * 100'000, .kernel = (30 + 6 + 7 + 8 + 405) * 100'000, .user = 12 * 100'000}},
        {"cpu  1 0 1 2\n", 1000, SystemTimes{.idle = 2 * 10'000, .kernel = 3 * 10'000, .user = 1 * 10'000}},
        {"cpu0 1 2 3 4\n", 100, std::nullopt},
        {"cpu  1 2\n", 100, std::nullopt},
        {"", 100, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto times = parse_proc_stat(c.text, c.ticks_per_second);
        ASSERT_EQ(times.has_value(), c.times.has_value()) << c.text;
        if (times) {
            EXPECT_EQ(times->idle, c.times->idle);
            EXPECT_EQ(times->kernel, c.times->kernel);
            EXPECT_EQ(times->user, c.times->user);
        }
    }
}

TEST(ProcReadings, MemoryLoadAndUptime) {
    // Load is used memory as a rounded percentage of MemTotal, found from MemAvailable with
    // MemFree ignored. 16,000,000 total with 4,000,000 available gives 75, while 1 of 3 used gives
    // 33 and 2 of 3 gives 67.
    EXPECT_EQ(
        parse_proc_meminfo("MemTotal:       16000000 kB\nMemFree:  1 kB\nMemAvailable:    4000000 kB\n"),
        75u);
    EXPECT_EQ(parse_proc_meminfo("MemTotal: 3 kB\nMemAvailable: 2 kB\n"), 33u);
    EXPECT_EQ(parse_proc_meminfo("MemTotal: 3 kB\nMemAvailable: 1 kB\n"), 67u);
    // Without exact MemTotal and MemAvailable keys there is no reading.
    EXPECT_EQ(parse_proc_meminfo("MemTotal: 100 kB\n"), std::nullopt);
    EXPECT_EQ(parse_proc_meminfo("MemTotalX: 100 kB\nMemAvailable: 1 kB\n"), std::nullopt);
    // The first field, in seconds, becomes milliseconds, so 12345.67 gives 12,345,670.
    EXPECT_EQ(parse_proc_uptime("12345.67 98765.43\n"), 12'345'670u);
    EXPECT_EQ(parse_proc_uptime("0.99 0.00\n"), 990u);
    EXPECT_EQ(parse_proc_uptime("garbage"), std::nullopt);
}

// The first of the four values that is set and non-empty decides. Its colon-separated entries
// become tags, with underscores turned into hyphens, encoding and @ suffixes dropped, and C
// entries left out. A lone C entry yields an empty list even when a later value names a language.
TEST(ProcReadings, PreferredLanguagesFromTheLocale) {
    using V = std::vector<std::string>;
    EXPECT_EQ(ui_languages_from("ko_KR:en_US:C", "de_DE.UTF-8", std::nullopt, std::nullopt),
              (V{"ko-KR", "en-US"}));
    EXPECT_EQ(ui_languages_from(std::nullopt, std::nullopt, "ko_KR.UTF-8", "en_US.UTF-8"), V{"ko-KR"});
    EXPECT_EQ(ui_languages_from("", "", std::nullopt, "sr_RS.UTF-8@latin"), V{"sr-RS"});
    EXPECT_EQ(ui_languages_from(std::nullopt, "C.UTF-8", std::nullopt, "ko_KR.UTF-8"), V{});
    EXPECT_EQ(ui_languages_from(std::nullopt, std::nullopt, std::nullopt, std::nullopt), V{});
}

TEST(LinuxSystemInfo, ReadsThisMachine) {
    LinuxSystemInfo system_info;
    const auto times = system_info.get_system_times();
    ASSERT_TRUE(times.has_value());
    // Kernel time includes idle time, so it is at least the idle time.
    EXPECT_GE(times->kernel, times->idle);
    EXPECT_GT(times->kernel + times->user, 0u);
    const auto memory = system_info.global_memory_status_ex_memory_load();
    ASSERT_TRUE(memory.has_value());
    EXPECT_LE(*memory, 100u);
    EXPECT_GT(system_info.get_tick_count64(), 0u);
}

}  // namespace
}  // namespace nivolet::platform::linux_binding
