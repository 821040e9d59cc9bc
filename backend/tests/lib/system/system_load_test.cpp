/*
 * Tests how system_load turns readings from a simulated system-info source into CPU share, memory
 * load and uptime, and how the result is written as JSON. CPU share needs two readings, so the
 * caller keeps a CpuSample across calls. The tests cover the share between two fixed readings, the
 * baselines a sample goes through over several calls, and -1 standing for a value that cannot be
 * measured.
 */
#include "lib/system/system_load.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/sim/sim_system_info.h"

namespace nivolet::system {
namespace {

using platform::OsError;
using platform::OsResult;
using platform::SystemTimes;

TEST(SystemLoad, BusyShareBetweenTwoReadings) {
    struct Case {
        const char* name;
        SystemTimes previous;
        SystemTimes current;
        double cpu;
    };
    // The counters are idle, kernel and user, and kernel time includes idle. Total is the kernel
    // plus user delta, and busy is total minus idle. In the first case, idle 50, kernel 100 and
    // user 100 give 150 busy of 200, which is 75%. A counter that went backwards counts as no
    // time, idle above total gives 0, and no total gives -1. Near the top, deltas of 128 and 255
    // give (1-128/255)*100.
    const Case cases[] = {
        {"a quarter idle", {100, 200, 100}, {150, 300, 200}, 75.0},
        {"kernel equal to idle, no user", {0, 0, 0}, {500, 500, 0}, 0.0},
        {"no idle at all", {10, 10, 10}, {10, 60, 50}, 100.0},
        {"no time passed", {10, 20, 30}, {10, 20, 30}, -1.0},
        {"idle beyond all time is clamped", {0, 0, 0}, {900, 100, 100}, 0.0},
        {"idle counter went backwards", {500, 500, 0}, {100, 600, 0}, 100.0},
        {"kernel went backwards, user advanced", {0, 1000, 0}, {0, 10, 40}, 100.0},
        {"only backwards counters", {10, 20, 30}, {5, 10, 15}, -1.0},
        {"counters near the top",
         {0xFFFFFFFFFFFFFF00, 0xFFFFFFFFFFFFFF00, 0},
         {0xFFFFFFFFFFFFFF80, 0xFFFFFFFFFFFFFFFF, 0},
         (1.0 - 128.0 / 255.0) * 100.0},
    };
    for (const auto& c : cases) {
        const double cpu = cpu_percent_between(c.previous, c.current);
        EXPECT_DOUBLE_EQ(cpu, c.cpu) << c.name;
        // Every result, -1 included, must be a finite number, never NaN or infinity.
        EXPECT_TRUE(std::isfinite(cpu)) << c.name;
    }
}

TEST(SystemLoad, EachReadingMeasuresAgainstTheLastGoodOne) {
    struct Step {
        OsResult<SystemTimes> times;
        double cpu;
    };
    // Step five is measured against the second reading: idle 100, kernel 200 and user 0 give 100
    // busy of 200, which is 50%.
    const Step steps[] = {
        {SystemTimes{100, 200, 100}, -1.0},   // first reading: baseline only
        {SystemTimes{150, 300, 200}, 75.0},   // against the first
        {SystemTimes{150, 300, 200}, -1.0},   // no time passed, still stored
        {std::unexpected(OsError{5}), -1.0},  // failure: sample untouched
        {SystemTimes{250, 500, 200}, 50.0},   // against the reading before the failure
        {SystemTimes{250, 600, 300}, 100.0},
    };
    platform::sim::SimSystemInfo system_info;
    // One sample carried across all steps, as a caller keeps it between polls.
    CpuSample sample;
    int index = 0;
    for (const auto& step : steps) {
        system_info.set_system_times(step.times);
        EXPECT_DOUBLE_EQ(system_load(system_info, sample).cpu, step.cpu) << "step " << index++;
    }
}

TEST(SystemLoad, MemoryAndUptime) {
    struct Case {
        OsResult<std::uint32_t> memory;
        std::uint64_t ticks;
        double mem;
        std::uint64_t uptime;
    };
    // Uptime is the tick count in milliseconds divided by 1000 and rounded down, so 999 gives 0. A
    // failed memory read gives -1 while uptime is still read.
    const Case cases[] = {
        {42u, 999, 42.0, 0},
        {0u, 1000, 0.0, 1},
        {100u, 86'400'999, 100.0, 86'400},
        {std::unexpected(OsError{8}), 5'000, -1.0, 5},
    };
    for (const auto& c : cases) {
        platform::sim::SimSystemInfo system_info;
        system_info.set_memory_load(c.memory).set_tick_count(c.ticks);
        CpuSample sample;
        const SystemLoad load = system_load(system_info, sample);
        EXPECT_DOUBLE_EQ(load.mem, c.mem);
        EXPECT_EQ(load.uptime, c.uptime);
    }
}

TEST(SystemLoad, RepliesWithFractionsInFieldOrder) {
    const struct {
        SystemLoad load;
        const char* json;
    } cases[] = {
        {{-1.0, 42.0, 0}, R"({"cpu":-1.0,"mem":42.0,"uptime":0})"},
        {{75.0, -1.0, 18'446'744'073'709'551}, R"({"cpu":75.0,"mem":-1.0,"uptime":18446744073709551})"},
        {{12.5, 0.0, 3}, R"({"cpu":12.5,"mem":0.0,"uptime":3})"},
    };
    // Both shares keep a fraction digit even when whole, while uptime is an integer. The largest
    // case is the top 64-bit tick count divided by 1000.
    for (const auto& c : cases) EXPECT_EQ(to_json(c.load).dump(), c.json);
}

}  // namespace
}  // namespace nivolet::system
