// The Linux desktop binding's window list on a busy real desktop: its own Xvfb and openbox, real X clients
// (several processes, 50, 200 and 500 windows), the binding's list_windows with its JSON reply beside a
// pipelined reference of the same filter, and their ratio.
#include <benchmark/benchmark.h>
#include <jsc/jsc.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/windows/window_list.h"
#include "platform/linux/linux_desktop.h"
#include "platform/linux/x11_test_desktop.h"
#include "shell/bridge_message.h"
#include "x11/reference_window_list.h"

namespace nivolet::bench {
namespace {

using platform::linux_binding::LinuxDesktop;
using platform::linux_binding::testing::X11TestDesktop;

constexpr int kSizes[] = {50, 200, 500};
constexpr int kRepetitions = 7;
// A bar polls every 1200 ms on the main thread; at 50 windows one poll should cost at most this.
constexpr double kPollBudgetMs = 3.0;
constexpr double kRatioGoal = 2.0;

// Each step of windows comes as the same mix: program windows, tool palettes, minimised windows and
// windows that skip the taskbar, each kind in a process of its own.
struct Kind {
    std::vector<std::string> arguments;
    int per_hundred;
};
const std::vector<Kind> kMix{
    {{"--title", "Document - Editor"}, 60},
    {{"--title", "Palette", "--type", "UTILITY"}, 20},
    {{"--title", "Minimised", "--iconic"}, 10},
    {{"--title", "Hidden from the taskbar", "--skip-taskbar"}, 10},
};

class BusyDesktop {
public:
    BusyDesktop()
        : binding_(LinuxDesktop::open(desktop_.display_name()).value()),
          connection_(xcb_connect(desktop_.display_name().c_str(), nullptr)),
          reference_(connection_) {}
    ~BusyDesktop() {
        g_object_unref(script_context_);
        xcb_disconnect(connection_);
    }

    // Adds windows, in the mix, until there are `count`.
    void grow_to(int count) {
        const int added = count - windows_;
        if (added <= 0) return;
        int started = 0;
        for (std::size_t i = 0; i < kMix.size(); ++i) {
            const int share = i + 1 == kMix.size() ? added - started : added * kMix[i].per_hundred / 100;
            if (share > 0) desktop_.start_client_windows(kMix[i].arguments, share);
            started += share;
        }
        windows_ = count;
    }

    std::string binding_reply() {
        const auto list = windows::list_windows(binding_->windows(), binding_->dwm(), binding_->processes());
        return windows::to_json(list).dump();
    }
    std::string reference_reply() { return reference_.reply(); }

    // What a bar's poll costs the program's main thread: the list, its reply envelope, and the reply handed
    // to the page as a value of the page's script engine.
    void poll_on_the_main_thread() {
        const auto list = windows::list_windows(binding_->windows(), binding_->dwm(), binding_->processes());
        const auto envelope = shell::reply_envelope(shell::Reply{windows::to_json(list)});
        JSCValue* value = jsc_value_new_from_json(script_context_, envelope.c_str());
        benchmark::DoNotOptimize(value);
        g_object_unref(value);
    }

private:
    X11TestDesktop desktop_;
    std::unique_ptr<LinuxDesktop> binding_;
    xcb_connection_t* connection_;
    ReferenceWindowList reference_;
    JSCContext* script_context_ = jsc_context_new();
    int windows_ = 0;
};

BusyDesktop* busy = nullptr;

// Both answer the same list, or the comparison means nothing.
void check_same_replies(benchmark::State& state) {
    if (busy->binding_reply() != busy->reference_reply()) state.SkipWithError("the two lists differ");
}

void BM_BindingListWindows(benchmark::State& state) {
    busy->grow_to(static_cast<int>(state.range(0)));
    check_same_replies(state);
    for (auto _ : state) benchmark::DoNotOptimize(busy->binding_reply());
}

void BM_ReferenceListWindows(benchmark::State& state) {
    busy->grow_to(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(busy->reference_reply());
}

void BM_PollOnTheMainThread(benchmark::State& state) {
    busy->grow_to(static_cast<int>(state.range(0)));
    for (auto _ : state) busy->poll_on_the_main_thread();
}

// Keeps the median wall time of every run, in milliseconds, by name.
class MedianKeeper : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians[run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                    benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

}  // namespace
}  // namespace nivolet::bench

int main(int argc, char** argv) {
    using namespace nivolet::bench;
    benchmark::Initialize(&argc, argv);
    BusyDesktop desktop;
    busy = &desktop;
    // Interleaved by size, so that both sides of a ratio run while the machine is in the same mood.
    struct Side {
        const char* name;
        void (*body)(benchmark::State&);
    };
    const Side sides[] = {{"BM_BindingListWindows", BM_BindingListWindows},
                          {"BM_ReferenceListWindows", BM_ReferenceListWindows}};
    const auto timed = [](benchmark::internal::Benchmark* benchmark) {
        benchmark->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true);
    };
    for (const int size : kSizes) {
        for (const auto& side : sides) timed(benchmark::RegisterBenchmark(side.name, side.body)->Arg(size));
        if (size == kSizes[0])
            timed(benchmark::RegisterBenchmark("BM_PollOnTheMainThread", BM_PollOnTheMainThread)->Arg(size));
    }
    MedianKeeper reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nlist_windows with its JSON reply, median wall time on the calling thread\n");
    std::printf("%8s %12s %14s %7s\n", "windows", "binding ms", "reference ms", "ratio");
    bool met = true;
    for (const int size : kSizes) {
        const auto binding = reporter.medians["BM_BindingListWindows/" + std::to_string(size)];
        const auto reference = reporter.medians["BM_ReferenceListWindows/" + std::to_string(size)];
        const double ratio = reference > 0 ? binding / reference : 0;
        std::printf("%8d %12.2f %14.2f %7.2f\n", size, binding, reference, ratio);
        met = met && ratio > 0 && ratio <= kRatioGoal;
    }
    const auto poll = reporter.medians["BM_PollOnTheMainThread/" + std::to_string(kSizes[0])];
    std::printf(
        "a bar's poll at %d windows, its reply handed to the page included: %.2f ms on the main thread\n",
        kSizes[0], poll);
    met = met && poll > 0 && poll <= kPollBudgetMs;
    std::printf("goal: ratio at most %.1f at every size, that poll at most %.1f ms: %s\n", kRatioGoal,
                kPollBudgetMs, met ? "met" : "NOT met");
    benchmark::Shutdown();
    return 0;
}
