// The Linux desktop binding on a busy real desktop: its own Xvfb and openbox, real X clients (several
// processes, 50, 200 and 500 windows). The binding's list_windows with its JSON reply, minimize_others and an
// uncached get_icon each beside a pipelined reference of the same work, and their ratios; then a list with
// one very long title, and an attach in fill mode of a client that sizes in steps beside one in keep mode.
#include <benchmark/benchmark.h>
#include <jsc/jsc.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/windows/icon_cache.h"
#include "lib/windows/minimize.h"
#include "lib/windows/placement.h"
#include "lib/windows/window_list.h"
#include "platform/linux/linux_clock.h"
#include "platform/linux/linux_desktop.h"
#include "platform/linux/linux_messages.h"
#include "platform/linux/x11_test_desktop.h"
#include "platform/win32_constants.h"
#include "shell/bridge_message.h"
#include "x11/reference_icon.h"
#include "x11/reference_minimize_others.h"
#include "x11/reference_window_list.h"

namespace nivolet::bench {
namespace {

using platform::linux_binding::LinuxDesktop;
using platform::linux_binding::testing::ChildProcess;
using platform::linux_binding::testing::X11TestDesktop;

constexpr int kSizes[] = {50, 200, 500};
constexpr int kRepetitions = 7;
// Minimising and attaching change the desktop, which is set back after every run; a score of each does.
constexpr int kInTurnIterations = 21;
constexpr std::size_t kLongTitleBytes = 5u * 1024u * 1024u;
constexpr std::uint32_t kIconicState = 3;
constexpr std::uint32_t kNormalState = 1;
constexpr int kLongWaits = 6;  // of the test desktop's 10 s each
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
    {{"--title", "Document - Editor", "--icon", "16x16:ff2040c0", "--icon", "32x32:ff2040c0"}, 60},
    {{"--title", "Palette", "--type", "UTILITY"}, 20},
    {{"--title", "Minimised", "--iconic"}, 10},
    {{"--title", "Hidden from the taskbar", "--skip-taskbar"}, 10},
};

class BusyDesktop {
public:
    BusyDesktop()
        : binding_(LinuxDesktop::open(desktop_.display_name()).value()),
          connection_(xcb_connect(desktop_.display_name().c_str(), nullptr)),
          reference_(connection_),
          reference_minimize_(connection_),
          reference_icon_(connection_),
          icon_program_(std::filesystem::temp_directory_path() /
                        ("nivolet-bench-icon-" + std::to_string(getpid())) / "icon-program") {
        std::filesystem::create_directories(icon_program_.parent_path());
        std::filesystem::copy_file(NIVOLET_TEST_XCLIENT, icon_program_,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    ~BusyDesktop() {
        icon_client_.reset();
        std::filesystem::remove_all(icon_program_.parent_path());
        g_object_unref(script_context_);
        xcb_disconnect(connection_);
    }

    // Adds windows, in the mix, until there are `count`; the window of the program whose icon is asked
    // for comes last, as a program started last does, so that a search goes through all the others first.
    void grow_to(int count) {
        const int added = count - windows_;
        if (added <= 0) return;
        icon_client_.reset();
        int started = 0;
        for (std::size_t i = 0; i < kMix.size(); ++i) {
            const int share = i + 1 == kMix.size() ? added - started : added * kMix[i].per_hundred / 100;
            if (share > 0) {
                const auto windows = desktop_.start_client_windows(kMix[i].arguments, share);
                if (i == 0) program_windows_.insert(program_windows_.end(), windows.begin(), windows.end());
            }
            started += share;
        }
        windows_ = count;
        start_icon_program();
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

    void binding_minimize_others() {
        windows::minimize_others(binding_->windows(), binding_->dwm(), binding_->processes(), {});
    }
    void reference_minimize_others() { reference_minimize_.run({}); }
    // Once the window manager has minimised every program window, shows them all again. A loaded machine
    // takes its time over hundreds of windows.
    bool restore_after_minimising() {
        const auto windows = restored_windows();
        if (!wait_long([&] { return all_in_state(windows, kIconicState); })) return false;
        for (const auto window : windows) xcb_map_window(connection_, window);
        xcb_flush(connection_);
        if (!wait_long([&] { return all_in_state(windows, kNormalState); })) return false;
        // The window manager takes requests in order: once it has activated a window asked for after the
        // others, it is done with showing them and leaves the server to the next run.
        activate(windows.back());
        return wait_long([&] {
            return desktop_.items(desktop_.root(), "_NET_ACTIVE_WINDOW") ==
                   std::vector<std::uint32_t>{windows.back()};
        });
    }

    std::optional<std::string> binding_icon() {
        windows::IconCache uncached;
        return windows::get_icon(binding_->icons(), uncached, icon_program_.string());
    }
    std::optional<std::string> reference_icon() { return reference_icon_.data_url(icon_program_.string()); }

    // The first program window takes a title of several megabytes, in Korean.
    void give_a_long_title() {
        std::string title;
        while (title.size() < kLongTitleBytes) title += "아주 긴 제목 ";
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, program_windows_.front(),
                            desktop_.atom("_NET_WM_NAME"), desktop_.atom("UTF8_STRING"), 8,
                            static_cast<std::uint32_t>(title.size()), title.data());
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    // A bar and a target that sizes in character cells, as a terminal does, made at the first call.
    void make_bar_and_stepped_target() {
        if (bar_ != XCB_NONE) return;
        bar_ = desktop_.start_client({"--title", "bar", "--geometry", "900x36+100+0", "--undecorated"});
        target_ = desktop_.start_client(
            {"--title", "terminal", "--geometry", "400x300+300+400", "--size-steps", "7x13+4+4"});
    }
    // Moves the target away, so that every attach slides it.
    void move_target_away() {
        (void)binding_->windows().set_window_pos(
            target_, 0, 300, 400, 0, 0,
            platform::kSwpNoSize | platform::kSwpNoZOrder | platform::kSwpNoActivate);
    }
    bool attach(const char* size_mode) {
        return windows::attach_below_blocking(placement_platform(), target_, bar_, size_mode, "left")
            .has_value();
    }

private:
    void start_icon_program() {
        icon_client_.emplace(
            ChildProcess::start({icon_program_.string(), "--title", "Icon program", "--icon",
                                 "16x16:ff10a040", "--icon", "32x32:ff10a040", "--icon", "48x48:ff10a040"},
                                {.environment = desktop_.environment(), .capture_output = true}));
        const auto line = icon_client_->read_line(std::chrono::seconds(20));
        icon_window_ = line ? static_cast<xcb_window_t>(std::stoul(*line)) : XCB_NONE;
        desktop_.wait_until([&] {
            const auto list = desktop_.client_list();
            return std::find(list.begin(), list.end(), icon_window_) != list.end();
        });
    }

    void activate(xcb_window_t window) {
        constexpr std::uint32_t kSourcePager = 2;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = desktop_.atom("_NET_ACTIVE_WINDOW");
        event.data.data32[0] = kSourcePager;
        xcb_send_event(connection_, 0, desktop_.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(connection_);
    }

    bool wait_long(const std::function<bool()>& done) {
        for (int wait = 0; wait < kLongWaits; ++wait) {
            if (desktop_.wait_until(done)) return true;
        }
        return false;
    }

    std::vector<xcb_window_t> restored_windows() const {
        auto windows = program_windows_;
        windows.push_back(icon_window_);
        return windows;
    }

    // One pipelined read of every window's WM_STATE.
    bool all_in_state(const std::vector<xcb_window_t>& windows, std::uint32_t state) {
        const auto wm_state = desktop_.atom("WM_STATE");
        std::vector<xcb_get_property_cookie_t> asked;
        for (const auto window : windows)
            asked.push_back(
                xcb_get_property(connection_, 0, window, wm_state, XCB_GET_PROPERTY_TYPE_ANY, 0, 2));
        bool all = true;
        for (const auto cookie : asked) {
            const auto values = items(answer(connection_, cookie));
            all = all && !values.empty() && values.front() == state;
        }
        return all;
    }

    windows::WindowPlatform placement_platform() {
        return {binding_->windows(),
                binding_->dwm(),
                binding_->monitors(),
                binding_->appbar(),
                binding_->menus(),
                binding_->icons(),
                binding_->subclass(),
                binding_->processes(),
                messages_,
                clock_};
    }

    X11TestDesktop desktop_;
    std::unique_ptr<LinuxDesktop> binding_;
    xcb_connection_t* connection_;
    ReferenceWindowList reference_;
    ReferenceMinimizeOthers reference_minimize_;
    ReferenceIcon reference_icon_;
    JSCContext* script_context_ = jsc_context_new();
    int windows_ = 0;
    std::vector<xcb_window_t> program_windows_;
    std::filesystem::path icon_program_;
    std::optional<ChildProcess> icon_client_;
    xcb_window_t icon_window_ = XCB_NONE;
    xcb_window_t bar_ = XCB_NONE;
    xcb_window_t target_ = XCB_NONE;
    platform::linux_binding::LinuxMessages messages_;
    platform::linux_binding::LinuxClock clock_;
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

// Both sides of a comparison that changes the desktop, measured by hand in turn within each iteration, the
// side that goes first changing every time: where the desktop has to be set back after every run, the window
// manager's and the server's business afterwards would otherwise weigh on whichever side always came next.
struct InTurn {
    std::vector<double> binding_ms;
    std::vector<double> reference_ms;
};
std::map<std::string, InTurn> in_turn;

void measure_in_turn(benchmark::State& state, InTurn& samples, const std::function<bool()>& binding,
                     const std::function<bool()>& reference, const std::function<void()>& before,
                     const std::function<bool()>& after) {
    bool binding_first = true;
    for (auto _ : state) {
        double both = 0;
        bool failed = false;
        for (const bool binding_turn : {binding_first, !binding_first}) {
            before();
            const auto start = std::chrono::steady_clock::now();
            const bool done = binding_turn ? binding() : reference();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (!done || !after()) {
                failed = true;
                break;
            }
            (binding_turn ? samples.binding_ms : samples.reference_ms).push_back(ms);
            both += ms;
        }
        if (failed) {
            state.SkipWithError("a run failed or the desktop could not be set back");
            break;
        }
        state.SetIterationTime(both / 1000.0);
        binding_first = !binding_first;
    }
}

void BM_MinimizeOthersInTurn(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    busy->grow_to(size);
    measure_in_turn(
        state, in_turn["minimize_others/" + std::to_string(size)],
        [] { return busy->binding_minimize_others(), true; },
        [] { return busy->reference_minimize_others(), true; }, [] {},
        [] { return busy->restore_after_minimising(); });
}

void BM_BindingGetIconUncached(benchmark::State& state) {
    busy->grow_to(static_cast<int>(state.range(0)));
    const auto icon = busy->binding_icon();
    if (!icon || icon != busy->reference_icon()) state.SkipWithError("the two icons differ");
    for (auto _ : state) benchmark::DoNotOptimize(busy->binding_icon());
}

void BM_ReferenceGetIconUncached(benchmark::State& state) {
    busy->grow_to(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(busy->reference_icon());
}

void BM_BindingListWindowsWithALongTitle(benchmark::State& state) {
    busy->give_a_long_title();
    check_same_replies(state);
    for (auto _ : state) benchmark::DoNotOptimize(busy->binding_reply());
}

void BM_ReferenceListWindowsWithALongTitle(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(busy->reference_reply());
}

// The attach in fill mode is the binding side, the one in keep mode of the same window its reference.
void BM_AttachFillBesideKeepInTurn(benchmark::State& state) {
    busy->make_bar_and_stepped_target();
    measure_in_turn(
        state, in_turn["attach"], [] { return busy->attach("fill"); }, [] { return busy->attach("keep"); },
        [] { busy->move_target_away(); }, [] { return true; });
}

double median_of(std::vector<double> samples) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const auto middle = samples.size() / 2;
    return samples.size() % 2 == 1 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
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

namespace nivolet::bench {
namespace {

// Prints one table row and answers whether its ratio meets the goal.
bool print_row(const char* label, double binding, double reference, double goal) {
    const double ratio = reference > 0 ? binding / reference : 0;
    std::printf("%-34s %12.2f %14.2f %7.2f\n", label, binding, reference, ratio);
    return ratio > 0 && ratio <= goal;
}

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
        bool changes_the_desktop;
    };
    const Side sides[] = {{"BM_BindingListWindows", BM_BindingListWindows, false},
                          {"BM_ReferenceListWindows", BM_ReferenceListWindows, false},
                          {"BM_BindingGetIconUncached", BM_BindingGetIconUncached, false},
                          {"BM_ReferenceGetIconUncached", BM_ReferenceGetIconUncached, false},
                          {"BM_MinimizeOthersInTurn", BM_MinimizeOthersInTurn, true}};
    const auto timed = [](benchmark::internal::Benchmark* benchmark, bool changes_the_desktop) {
        benchmark->Unit(benchmark::kMillisecond);
        if (changes_the_desktop) {
            benchmark->UseManualTime()->Iterations(kInTurnIterations);
        } else {
            benchmark->UseRealTime()->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
        }
    };
    for (const int size : kSizes) {
        for (const auto& side : sides)
            timed(benchmark::RegisterBenchmark(side.name, side.body)->Arg(size), side.changes_the_desktop);
        if (size == kSizes[0])
            timed(benchmark::RegisterBenchmark("BM_PollOnTheMainThread", BM_PollOnTheMainThread)->Arg(size),
                  false);
    }
    const int largest = kSizes[std::size(kSizes) - 1];
    timed(benchmark::RegisterBenchmark("BM_BindingListWindowsWithALongTitle",
                                       BM_BindingListWindowsWithALongTitle)
              ->Arg(largest),
          false);
    timed(benchmark::RegisterBenchmark("BM_ReferenceListWindowsWithALongTitle",
                                       BM_ReferenceListWindowsWithALongTitle)
              ->Arg(largest),
          false);
    timed(benchmark::RegisterBenchmark("BM_AttachFillBesideKeepInTurn", BM_AttachFillBesideKeepInTurn), true);
    MedianKeeper reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto median = [&](const std::string& name, int size) {
        return reporter.medians[name + "/" + std::to_string(size)];
    };
    bool met = true;
    const struct {
        const char* title;
        const char* binding;
        const char* reference;
    } tables[] = {
        {"list_windows with its JSON reply", "BM_BindingListWindows", "BM_ReferenceListWindows"},
        {"get_icon, uncached, for the program started last", "BM_BindingGetIconUncached",
         "BM_ReferenceGetIconUncached"},
    };
    std::printf("\nmedian wall time on the calling thread, binding beside its pipelined reference\n");
    const auto header = [](const char* title) {
        std::printf("\n%s\n%-34s %12s %14s %7s\n", title, "windows", "binding ms", "reference ms", "ratio");
    };
    for (const auto& table : tables) {
        header(table.title);
        for (const int size : kSizes) {
            met = print_row(std::to_string(size).c_str(), median(table.binding, size),
                            median(table.reference, size), kRatioGoal) &&
                  met;
        }
    }
    header("minimize_others, the two measured in turn");
    for (const int size : kSizes) {
        const auto& samples = in_turn["minimize_others/" + std::to_string(size)];
        met = print_row(std::to_string(size).c_str(), median_of(samples.binding_ms),
                        median_of(samples.reference_ms), kRatioGoal) &&
              met;
    }
    std::printf("\n%-34s %12s %14s %7s\n", "", "binding ms", "reference ms", "ratio");
    met = print_row("list with one 5 MB title", median("BM_BindingListWindowsWithALongTitle", largest),
                    median("BM_ReferenceListWindowsWithALongTitle", largest), kRatioGoal) &&
          met;
    std::printf("\n%-34s %12s %14s %7s\n", "", "fill ms", "keep ms", "ratio");
    met = print_row("attach of a client sizing in steps", median_of(in_turn["attach"].binding_ms),
                    median_of(in_turn["attach"].reference_ms), kRatioGoal) &&
          met;
    const auto poll = median("BM_PollOnTheMainThread", kSizes[0]);
    std::printf(
        "\na bar's poll at %d windows, its reply handed to the page included: %.2f ms on the main thread\n",
        kSizes[0], poll);
    met = met && poll > 0 && poll <= kPollBudgetMs;
    std::printf("goal: every ratio at most %.1f, that poll at most %.1f ms: %s\n", kRatioGoal, kPollBudgetMs,
                met ? "met" : "NOT met");
    benchmark::Shutdown();
    return 0;
}
