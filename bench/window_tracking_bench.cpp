/*
 * Measures with Google Benchmark how long it takes to list a simulated busy desktop and turn the
 * list into a JSON reply. It also measures getting a program's icon with a fresh cache and with a
 * cache that has seen many requests. Each benchmark builds its own SimWindowPlatform before its
 * timed loop, so setup is not counted. The icon benchmarks run for 32 and 48 pixel icons, read
 * through state.range(0).
 */
#include <benchmark/benchmark.h>

#include <string>

#include "lib/windows/icon_cache.h"
#include "lib/windows/icon_extraction.h"
#include "lib/windows/window_list.h"
#include "support/sim_window_platform.h"

namespace nivolet::windows {
namespace {

using platform::sim::SimIcon;
using platform::sim::SimWindow;

// A busy desktop: 500 top-level windows, of which every fifth is a tool window, every seventh hidden and
// every eleventh untitled, the rest program windows of 40 processes with typical image paths.
void build_busy_desktop(testing::SimWindowPlatform& sim) {
    constexpr int kWindows = 500;
    constexpr int kProcesses = 40;
    // Processes 1001 to 1040 each get an image path. Window i belongs to process 1001 + i % 40, so
    // every window's process exists; for example, window 45 belongs to 1006.
    for (int pid = 1; pid <= kProcesses; ++pid) {
        const std::string path =
            "C:\\Program Files\\Vendor " + std::to_string(pid) + "\\app" + std::to_string(pid) + ".exe";
        sim.processes.add_process(static_cast<std::uint32_t>(1000 + pid),
                                  {std::u16string(path.begin(), path.end())});
    }
    for (int i = 0; i < kWindows; ++i) {
        SimWindow window;
        const std::string title = "Document " + std::to_string(i) + " - Editor";
        window.title = i % 11 == 0 ? u"" : std::u16string(title.begin(), title.end());
        // Windows sit on a 50 by 30 grid in 10-pixel steps, each 800 by 600. Window 0 is untitled,
        // hidden and takes the extended style at once, since 0 is a multiple of 5, 7 and 11.
        window.rect = {10 * (i % 50), 10 * (i % 30), 10 * (i % 50) + 800, 10 * (i % 30) + 600};
        window.ex_style = i % 5 == 0 ? 0x80 : 0;
        window.visible = i % 7 != 0;
        window.pid = static_cast<std::uint32_t>(1001 + i % kProcesses);
        sim.desktop.add_window(window);
    }
}

void BM_ListWindowsWithJsonReply(benchmark::State& state) {
    testing::SimWindowPlatform sim;
    build_busy_desktop(sim);
    std::size_t listed = 0;
    for (auto _ : state) {
        // Listing and serialising both happen in every iteration. DoNotOptimize on the reply keeps
        // the dump from being removed as unused.
        const auto list = list_windows(sim.desktop, sim.desktop, sim.processes);
        const std::string reply = to_json(list).dump();
        listed = list.size();
        benchmark::DoNotOptimize(reply.data());
    }
    // The counter reports how many windows the last listing returned.
    state.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_ListWindowsWithJsonReply)->Unit(benchmark::kMicrosecond);

SimIcon shell_icon(std::int32_t size) {
    SimIcon icon{size, size, {}};
    // Builds one 4-byte pixel per index, each byte cut to 8 bits. A size of 32 gives 1024 pixels,
    // or 4096 bytes, and pixel 100 is 100, 44, 188, 100.
    for (std::int32_t i = 0; i < size * size; ++i) {
        icon.bgra.insert(icon.bgra.end(),
                         {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3),
                          static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i % 256)});
    }
    return icon;
}

void BM_GetIconUncached(benchmark::State& state) {
    testing::SimWindowPlatform sim;
    sim.icons.add_file_icon("C:\\Program Files\\Vendor\\app.exe",
                            shell_icon(static_cast<std::int32_t>(state.range(0))));
    for (auto _ : state) {
        IconCache cache;  // a fresh cache: every call extracts and encodes
        benchmark::DoNotOptimize(get_icon(sim.icons, cache, "C:\\Program Files\\Vendor\\app.exe"));
    }
}
BENCHMARK(BM_GetIconUncached)->Arg(32)->Arg(48)->Unit(benchmark::kMicrosecond);

void BM_GetIconCached(benchmark::State& state) {
    testing::SimWindowPlatform sim;
    sim.icons.add_file_icon("C:\\Program Files\\Vendor\\app.exe",
                            shell_icon(static_cast<std::int32_t>(state.range(0))));
    IconCache cache;
    // The cache first gets 200 requests for other paths, then one for the measured path. As a
    // result, every timed call asks for a path the cache has already seen.
    for (int i = 0; i < 200; ++i) {
        const std::string path = "C:\\Program Files\\Other " + std::to_string(i) + "\\x.exe";
        (void)get_icon(sim.icons, cache, path);
    }
    (void)get_icon(sim.icons, cache, "C:\\Program Files\\Vendor\\app.exe");
    for (auto _ : state) {
        benchmark::DoNotOptimize(get_icon(sim.icons, cache, "C:\\Program Files\\Vendor\\app.exe"));
    }
}
BENCHMARK(BM_GetIconCached)->Arg(32)->Arg(48)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nivolet::windows
