/*
 * Exercises the window rules of lib/windows on a real X11TestDesktop. Each test starts real
 * clients and runs one rule through a WindowPlatform built from the LinuxDesktop binding. It then
 * checks the outcome by reading back window rectangles, ICCCM/EWMH properties and the log. The
 * fixture puts a GatedClock into every platform, so the close watchdog's long sleep waits until
 * the test opens the gate, and it keeps every thread the platform spawns so they are joined before
 * teardown. RecordingWindows timestamps each set_window_pos and FrameSampler polls the window
 * manager's frame, so a test can compare what was asked with what the screen showed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "lib/windows/appbar.h"
#include "lib/windows/appbar_table.h"
#include "lib/windows/bar_drag.h"
#include "lib/windows/close_window.h"
#include "lib/windows/docking.h"
#include "lib/windows/dpi_scaling.h"
#include "lib/windows/icon_cache.h"
#include "lib/windows/minimize.h"
#include "lib/windows/placement.h"
#include "lib/windows/window_list.h"
#include "platform/linux/linux_clock.h"
#include "platform/linux/linux_desktop.h"
#include "platform/linux/linux_messages.h"
#include "platform/linux/x11_test_desktop.h"
#include "platform/win32_constants.h"
#include "support/log_fixture.h"
#include "support/log_messages.h"

// The window rules on the real desktop: a real X server, a real window manager and real X clients.
namespace nivolet::platform::linux_binding {
namespace {

using ::testing::Contains;
using testing::X11TestDesktop;

// The real clock, except that the close watchdog's wait ends when the test says so, once the window
// manager has done its part.
class GatedClock final : public ClockApi {
public:
    std::chrono::system_clock::time_point now() override { return real_.now(); }
    LocalDateTime to_local(std::chrono::system_clock::time_point instant) override {
        return real_.to_local(instant);
    }
    std::chrono::steady_clock::time_point monotonic_now() override { return real_.monotonic_now(); }
    // Sleeps shorter than kCloseWatchdogDelay run on the real clock. Longer ones never sleep for
    // real: they block until open(), so the watchdog acts exactly when the test allows. open_
    // never goes back to false, so once the gate is open every later long sleep returns at once.
    void sleep_for(std::chrono::nanoseconds duration) override {
        if (duration < windows::kCloseWatchdogDelay) return real_.sleep_for(duration);
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [&] { return open_; });
    }
    // The close test calls this and the fixture's destructor calls it again; the second call
    // changes nothing because the flag only ever becomes true.
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }

private:
    // Every call except a long sleep goes to this real Linux clock.
    LinuxClock real_;
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

using SteadyTime = std::chrono::steady_clock::time_point;

// The binding's windows, with a record of every move asked of them and when it was asked.
class RecordingWindows final : public WindowApi {
public:
    // One set_window_pos call as it was asked. rect is built as x, y, x + cx, y + cy, so for calls
    // that pass kSwpNoSize with zero sizes only its corner means anything. asked is taken before
    // the call is forwarded.
    struct Move {
        Rect rect;
        SteadyTime asked;
    };

    explicit RecordingWindows(WindowApi& inner) : inner_(inner) {}

    // Copies this window's moves in the order they were asked. The lock lets this run while
    // platform threads are still moving windows.
    std::vector<Move> moves_of(Hwnd hwnd) {
        std::lock_guard lock(mutex_);
        std::vector<Move> found;
        for (const auto& [window, move] : moves_) {
            if (window == hwnd) found.push_back(move);
        }
        return found;
    }

    // Every call except set_window_pos passes straight to the wrapped binding, so the rules act on
    // the real desktop.
    OsResult<void> enum_windows(const std::function<bool(Hwnd)>& visit) override {
        return inner_.enum_windows(visit);
    }
    bool is_window_visible(Hwnd hwnd) override { return inner_.is_window_visible(hwnd); }
    bool is_window(Hwnd hwnd) override { return inner_.is_window(hwnd); }
    bool is_zoomed(Hwnd hwnd) override { return inner_.is_zoomed(hwnd); }
    std::int32_t get_window_text_length(Hwnd hwnd) override { return inner_.get_window_text_length(hwnd); }
    std::string get_window_text(Hwnd hwnd, std::int32_t capacity) override {
        return inner_.get_window_text(hwnd, capacity);
    }
    std::string get_class_name(Hwnd hwnd, std::int32_t capacity) override {
        return inner_.get_class_name(hwnd, capacity);
    }
    std::uint32_t get_window_thread_process_id(Hwnd hwnd) override {
        return inner_.get_window_thread_process_id(hwnd);
    }
    std::int64_t get_window_long_ptr(Hwnd hwnd, std::int32_t index) override {
        return inner_.get_window_long_ptr(hwnd, index);
    }
    std::int64_t set_window_long_ptr(Hwnd hwnd, std::int32_t index, std::int64_t value) override {
        return inner_.set_window_long_ptr(hwnd, index, value);
    }
    OsResult<Rect> get_window_rect(Hwnd hwnd) override { return inner_.get_window_rect(hwnd); }
    OsResult<void> set_window_pos(Hwnd hwnd, Hwnd insert_after, std::int32_t x, std::int32_t y,
                                  std::int32_t cx, std::int32_t cy, std::uint32_t flags) override {
        {
            // The move is recorded under the lock and before forwarding, so its asked time comes
            // before the server can act on it. The restore test compares FrameSampler samples
            // against that time.
            std::lock_guard lock(mutex_);
            moves_.emplace_back(hwnd, Move{Rect{x, y, x + cx, y + cy}, std::chrono::steady_clock::now()});
        }
        return inner_.set_window_pos(hwnd, insert_after, x, y, cx, cy, flags);
    }
    bool show_window(Hwnd hwnd, std::int32_t command) override { return inner_.show_window(hwnd, command); }
    bool show_window_async(Hwnd hwnd, std::int32_t command) override {
        return inner_.show_window_async(hwnd, command);
    }
    OsResult<void> post_message(Hwnd hwnd, std::uint32_t message, std::uint64_t wparam,
                                std::int64_t lparam) override {
        return inner_.post_message(hwnd, message, wparam, lparam);
    }
    bool set_foreground_window(Hwnd hwnd) override { return inner_.set_foreground_window(hwnd); }
    OsResult<Point> get_cursor_pos() override { return inner_.get_cursor_pos(); }
    std::uint32_t get_dpi_for_window(Hwnd hwnd) override { return inner_.get_dpi_for_window(hwnd); }

private:
    // Borrowed, so the binding's WindowApi must outlive this wrapper.
    WindowApi& inner_;
    std::mutex mutex_;
    // Holds the moves of all windows in one list, as window and move pairs; moves_of filters them
    // per window.
    std::vector<std::pair<Hwnd, Move>> moves_;
};

// What the screen shows of a window while it runs: the window manager's frame around it (the child of the
// root that holds it) as read on a connection of its own, about every millisecond.
class FrameSampler {
public:
    // frame is the geometry relative to the frame's parent. top_level chose a window whose parent
    // is the root, so these are screen coordinates. viewable holds only while the window and all
    // its ancestors are mapped.
    struct Sample {
        SteadyTime at;
        Rect frame;
        bool viewable = false;
    };

    // connection_ is declared before frame_, so it is already open when top_level walks the tree.
    // The polling thread is started in the body, after every member exists.
    FrameSampler(const std::string& display, xcb_window_t window)
        : connection_(xcb_connect(display.c_str(), nullptr)), frame_(top_level(window)) {
        thread_ = std::thread([this] {
            while (!stop_) {
                sample();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    // Stops the thread first, so the connection is no longer in use when it is closed.
    ~FrameSampler() {
        stop();
        xcb_disconnect(connection_);
    }
    FrameSampler(const FrameSampler&) = delete;
    FrameSampler& operator=(const FrameSampler&) = delete;

    // The samples taken so far; no more are taken.
    std::vector<Sample> stop() {
        // A second call finds the thread no longer joinable and returns the same samples. samples_
        // is written only by the worker, so reading it after the join needs no lock.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return samples_;
    }

private:
    // Climbs parents until it reaches a window whose parent is the root. For a reparented client
    // that window is the window manager's frame; otherwise it is the window itself. If a query
    // gets no reply, the window reached so far is used.
    xcb_window_t top_level(xcb_window_t window) {
        for (;;) {
            auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
            if (tree == nullptr) return window;
            const bool top = tree->parent == tree->root;
            const auto parent = tree->parent;
            std::free(tree);
            if (top) return window;
            window = parent;
        }
    }
    // Both requests are sent before either reply is awaited, so one round trip covers a sample.
    // The sample is dropped when either reply is null, for example once the frame is destroyed;
    // std::free on null does nothing.
    void sample() {
        const auto geometry_cookie = xcb_get_geometry(connection_, frame_);
        const auto attributes_cookie = xcb_get_window_attributes(connection_, frame_);
        auto* geometry = xcb_get_geometry_reply(connection_, geometry_cookie, nullptr);
        auto* attributes = xcb_get_window_attributes_reply(connection_, attributes_cookie, nullptr);
        if (geometry != nullptr && attributes != nullptr) {
            samples_.push_back(
                {std::chrono::steady_clock::now(),
                 {geometry->x, geometry->y, geometry->x + geometry->width, geometry->y + geometry->height},
                 attributes->map_state == XCB_MAP_STATE_VIEWABLE});
        }
        std::free(geometry);
        std::free(attributes);
    }

    xcb_connection_t* connection_;
    xcb_window_t frame_;
    // Written by stop() on the test's thread and read by the worker on each pass.
    std::atomic<bool> stop_ = false;
    std::vector<Sample> samples_;
    std::thread thread_;
};

// Each test gets a fresh private desktop, a binding on its display, and one gate and thread list
// shared by every platform it builds.
class X11WindowRulesTest : public ::testing::Test, protected nivolet::testing::LogFixture {
protected:
    // The gate is opened before the join, so a watchdog still in its long sleep can finish. The
    // join must happen in this body: threads and gate are destroyed only afterwards, and a
    // std::thread destroyed while still joinable ends the program.
    ~X11WindowRulesTest() override {
        gate.open();
        for (auto& thread : threads) thread.join();
    }
    windows::WindowPlatform platform() { return platform_with(binding->windows()); }
    // Builds the platform from the binding's parts, except the window API, which a test may
    // replace with a RecordingWindows. The last argument runs each body it is given on a new
    // thread kept in threads; the close watchdog runs there.
    windows::WindowPlatform platform_with(WindowApi& windows) {
        return {windows,
                binding->dwm(),
                binding->monitors(),
                binding->appbar(),
                binding->menus(),
                binding->icons(),
                binding->subclass(),
                binding->processes(),
                messages,
                gate,
                [this](std::function<void()> body) { threads.emplace_back(std::move(body)); }};
    }
    // Gives a rectangle of zeros when the binding cannot read the window.
    Rect rect_of(xcb_window_t window) { return binding->windows().get_window_rect(window).value_or(Rect{}); }
    bool zoomed(xcb_window_t window) { return binding->windows().is_zoomed(window); }
    // The work area of the monitor nearest the window, so the struts the window manager honours
    // are subtracted. It is zeros when no monitor info comes back.
    Rect work_area_of(xcb_window_t window) {
        auto& monitors = binding->monitors();
        return monitors.get_monitor_info(monitors.monitor_from_window(window, kMonitorDefaultToNearest))
            .value_or(MonitorInfo{})
            .work;
    }
    // The first item of ICCCM WM_STATE: 1 is NormalState and 3 is IconicState. 0 here means the
    // property is absent.
    std::uint32_t wm_state(xcb_window_t window) {
        const auto state = desktop.items(window, "WM_STATE");
        return state.empty() ? 0 : state.front();
    }

    // desktop is declared before binding, so the server is running when binding opens its display.
    // Destruction runs in reverse, so the binding is gone before the server stops.
    X11TestDesktop desktop;
    std::unique_ptr<LinuxDesktop> binding = LinuxDesktop::open(desktop.display_name()).value();
    LinuxMessages messages;
    GatedClock gate;
    std::vector<std::thread> threads;
};

TEST_F(X11WindowRulesTest, TheWindowListHasTheProgramWindowsWithTheirProcesses) {
    // The padded title checks that the list keeps surrounding spaces exactly as set.
    const auto editor = desktop.start_client({"--title", "  Editor  "});
    const auto logo = desktop.start_program({"xlogo"});
    const auto palette = desktop.start_client({"--title", "palette", "--type", "UTILITY"});
    const auto hidden_from_taskbar = desktop.start_client({"--title", "no taskbar", "--skip-taskbar"});
    const auto minimised = desktop.start_client({"--title", "minimised"});
    // Minimised windows still belong in the list, as checked below.
    binding->windows().show_window(minimised, kSwMinimize);
    // A client that names the program's own process is not taken for one of the program's windows.
    const auto impostor =
        desktop.start_client({"--title", "impostor", "--claimed-pid", std::to_string(getpid())});

    const auto list = windows::list_windows(binding->windows(), binding->dwm(), binding->processes());
    const auto find = [&](xcb_window_t window) {
        return std::find_if(list.begin(), list.end(),
                            [&](const auto& info) { return info.hwnd == Hwnd{window}; });
    };
    // The list reports the resolved executable, so it is compared with the canonical form of the
    // client's path.
    const auto client_path = std::filesystem::canonical(NIVOLET_TEST_XCLIENT).string();
    ASSERT_NE(find(editor), list.end());
    EXPECT_EQ(find(editor)->title, "  Editor  ");
    EXPECT_EQ(find(editor)->pid, static_cast<std::uint32_t>(desktop.pid_of(editor)));
    EXPECT_EQ(find(editor)->path, client_path);
    EXPECT_EQ(find(editor)->process, "nivolet_test_xclient");
    ASSERT_NE(find(logo), list.end());
    EXPECT_EQ(find(logo)->process, "xlogo");
    EXPECT_EQ(find(logo)->path, "/usr/bin/xlogo");
    EXPECT_NE(find(minimised), list.end());
    ASSERT_NE(find(impostor), list.end());
    EXPECT_EQ(find(impostor)->pid, static_cast<std::uint32_t>(desktop.pid_of(impostor)));
    EXPECT_EQ(find(impostor)->path, client_path);
    // A UTILITY-type window and a window that asks to skip the taskbar are both left out.
    EXPECT_EQ(find(palette), list.end());
    EXPECT_EQ(find(hidden_from_taskbar), list.end());
    // Topmost first: the later windows were stacked above the earlier ones.
    EXPECT_LT(find(logo) - list.begin(), find(editor) - list.begin());
}

TEST_F(X11WindowRulesTest, AttachAndFollowLeaveTheTargetBelowTheBar) {
    const auto bar = desktop.start_client({"--title", "bar", "--geometry", "900x36+100+0"});
    const auto target = desktop.start_client({"--title", "target", "--geometry", "400x300+500+500"});
    binding->windows().show_window(target, kSwMinimize);
    const auto b = rect_of(bar);
    // Throughout these tests the target's top is expected 34 pixels below the bar's top.
    const std::int32_t visible_top = b.top + 34;

    // The target starts minimised. Attach must restore it (WM_STATE 1) and activate it as well as
    // place it. "fill" spans the bar's left to right and reaches the screen's bottom at 1024.
    const auto filled = windows::attach_below_blocking(platform(), target, bar, "fill", "left");
    ASSERT_TRUE(filled) << filled.error();
    const Rect expected{b.left, visible_top, b.right, 1024};
    EXPECT_EQ(Rect(filled->x, filled->y, filled->x + filled->w, filled->y + filled->h), expected);
    EXPECT_EQ(rect_of(target), expected);
    EXPECT_EQ(wm_state(target), 1u);  // restored
    EXPECT_TRUE(desktop.wait_until([&] {
        return desktop.items(desktop.root(), "_NET_ACTIVE_WINDOW") == std::vector<std::uint32_t>{target};
    }));

    // The bar moves; the follow keeps the size and centres the target under it.
    ASSERT_TRUE(binding->windows().set_window_pos(bar, 0, 300, 200, 0, 0,
                                                  kSwpNoSize | kSwpNoZOrder | kSwpNoActivate));
    const auto moved = rect_of(bar);
    const auto width = expected.right - expected.left;
    ASSERT_TRUE(windows::follow_below_blocking(platform(), target, bar, "keep", "center"));
    // Centring sets left = bar left + (bar width − target width) / 2. The attach filled the bar's
    // width, so the result equals the bar's new left.
    const std::int32_t left = moved.left + ((moved.right - moved.left) - width) / 2;
    // Waits because the window manager may apply the move after the follow returns.
    EXPECT_TRUE(desktop.wait_until([&] {
        const auto now = rect_of(target);
        return now.left == left && now.top == moved.top + 34 && now.right - now.left == width;
    }));
}

TEST_F(X11WindowRulesTest, AFollowAnswersWhereTheWindowIsOnceTheWindowManagerHasMovedIt) {
    const auto bar = desktop.start_client({"--title", "bar", "--geometry", "900x36+100+0", "--undecorated"});
    const auto target = desktop.start_client({"--title", "target", "--geometry", "400x300+500+500"});
    ASSERT_TRUE(windows::attach_below_blocking(platform(), target, bar, "fill", "left"));
    struct Case {
        std::string size_mode;
        Point bar_at;
    };
    // Each case moves the bar and then follows. "fill" takes the bar's width down to 1024; "keep"
    // keeps the target's earlier size. Example: after the case at 60,380 the target is 900 x 610
    // (414..1024). With the bar then at 250,100, "keep" expects 250,134 to 1150,744.
    const std::vector<Case> cases{{"fill", {300, 200}}, {"fill", {60, 380}}, {"keep", {250, 100}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size_mode);
        ASSERT_TRUE(binding->windows().set_window_pos(bar, 0, c.bar_at.x, c.bar_at.y, 0, 0,
                                                      kSwpNoSize | kSwpNoZOrder | kSwpNoActivate));
        const auto b = rect_of(bar);
        const auto before = rect_of(target);
        const bool fill = c.size_mode == "fill";
        const Rect expected{b.left, b.top + 34, fill ? b.right : b.left + (before.right - before.left),
                            fill ? 1024 : b.top + 34 + (before.bottom - before.top)};

        // rect_of is read right after with no wait, so the answer has to be where the window
        // really ended up, not merely where it was asked to go.
        const auto answer = windows::follow_below_blocking(platform(), target, bar, c.size_mode, "left");
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(Rect(answer->x, answer->y, answer->x + answer->w, answer->y + answer->h), expected);
        EXPECT_EQ(rect_of(target), expected);
    }
}

TEST_F(X11WindowRulesTest, AKeptFollowOfAMaximisedWindowAlignsItAtItsOwnWidth) {
    const auto bar = desktop.start_client({"--title", "bar", "--geometry", "900x36+100+0", "--undecorated"});
    // Each alignment gets a fresh maximised target. The follow must unmaximise it and align its
    // restored width against the bar's span of 100..1000. That width is 300 client pixels plus the
    // left and right _NET_FRAME_EXTENTS.
    for (const std::string align : {"center", "right"}) {
        SCOPED_TRACE(align);
        const auto target =
            desktop.start_client({"--title", "target", "--geometry", "300x200+500+500", "--maximized"});
        ASSERT_TRUE(desktop.wait_until([&] { return zoomed(target); }));

        ASSERT_TRUE(windows::follow_below_blocking(platform(), target, bar, "keep", align));
        const auto placed = rect_of(target);
        const auto width = placed.right - placed.left;
        const auto frame = desktop.items(target, "_NET_FRAME_EXTENTS");
        ASSERT_EQ(frame.size(), 4u);
        EXPECT_EQ(width, 300 + static_cast<std::int32_t>(frame[0] + frame[1]));
        EXPECT_FALSE(zoomed(target));
        // Example: a 310-wide window is centred at 100 + (900 − 310) / 2 = 395, or right-aligned
        // at 1000 − 310 = 690.
        const std::int32_t left = align == "center" ? 100 + (900 - width) / 2 : 1000 - width;
        EXPECT_EQ(placed.left, left);
        EXPECT_EQ(placed.top, 34);
    }
}

TEST_F(X11WindowRulesTest, ARestoredWindowSlidesFromWhereItWasOnceTheWindowManagerHasRestoredIt) {
    const auto bar = desktop.start_client({"--title", "bar", "--geometry", "900x36+100+0", "--undecorated"});
    const auto target = desktop.start_client({"--title", "target", "--geometry", "400x300+600+500"});
    // Taken before minimising; the slide must start from this place.
    const auto where = rect_of(target);
    binding->windows().show_window(target, kSwMinimize);
    // Waits for IconicState, so the attach starts from a window the manager has actually
    // iconified.
    ASSERT_TRUE(desktop.wait_until([&] { return wm_state(target) == 3u; }));

    // Recording and sampling cover only the attach, so every move and sample belongs to it.
    RecordingWindows recording(binding->windows());
    FrameSampler shown(desktop.display_name(), target);
    const auto attached =
        windows::attach_below_blocking(platform_with(recording), target, bar, "fill", "left");
    // Stopped as soon as the attach returns, so later changes stay out of the samples.
    const auto samples = shown.stop();
    ASSERT_TRUE(attached) << attached.error();
    const auto moves = recording.moves_of(target);
    // Two or more moves mean the window was animated, not jumped to its place in one step.
    ASSERT_GE(moves.size(), 2u) << "the window slid";
    // The slide starts where the window was before it went.
    EXPECT_LE(std::abs(moves.front().rect.left - where.left), 3);
    EXPECT_LE(std::abs(moves.front().rect.top - where.top), 3);
    // From the slide's first frame on, the screen shows the whole window, on the monitor: the window
    // manager has ended drawing it on its way back from where it keeps icons.
    const Rect monitor{0, 0, 1280, 1024};
    for (const auto& sample : samples) {
        // Samples from before the first move was asked are skipped, since the frame may not yet be
        // shown then.
        if (sample.at < moves.front().asked) continue;
        const auto& frame = sample.frame;
        EXPECT_TRUE(sample.viewable);
        EXPECT_GE(frame.bottom - frame.top, where.bottom - where.top)
            << "a part of the frame at " << frame.left << "," << frame.top;
        EXPECT_TRUE(frame.left >= monitor.left && frame.top >= monitor.top && frame.right <= monitor.right &&
                    frame.bottom <= monitor.bottom)
            << frame.left << "," << frame.top << " - " << frame.right << "," << frame.bottom;
    }
    // The slide ends at the filled place: the bar's 100..1000, from 34 down to the screen's
    // bottom.
    EXPECT_EQ(rect_of(target), (Rect{100, 34, 1000, 1024}));
}

TEST_F(X11WindowRulesTest, AMaximisedWindowMinimisedByMinimiseOthersIsAttachedAndFollowsBelowTheBar) {
    const auto bar = desktop.start_client({"--title", "bar", "--geometry", "900x36+100+0", "--undecorated"});
    const auto target =
        desktop.start_client({"--title", "target", "--geometry", "400x300+500+500", "--maximized"});
    ASSERT_TRUE(desktop.wait_until([&] { return zoomed(target); }));
    // Only the bar is kept, so the maximised target gets iconified.
    const std::vector<std::int64_t> keep{bar};
    windows::minimize_others(binding->windows(), binding->dwm(), binding->processes(), keep);
    ASSERT_TRUE(desktop.wait_until([&] { return wm_state(target) == 3u; }));

    const auto b = rect_of(bar);
    const Rect expected{b.left, b.top + 34, b.right, 1024};
    const auto attached = windows::attach_below_blocking(platform(), target, bar, "fill", "left");
    ASSERT_TRUE(attached) << attached.error();
    EXPECT_EQ(Rect(attached->x, attached->y, attached->x + attached->w, attached->y + attached->h), expected);
    EXPECT_EQ(rect_of(target), expected);
    EXPECT_FALSE(zoomed(target));

    // Maximised again while attached: the next follow places it all the same.
    binding->windows().show_window(target, 3 /* SW_MAXIMIZE */);
    ASSERT_TRUE(zoomed(target));
    ASSERT_TRUE(windows::follow_below_blocking(platform(), target, bar, "fill", "left"));
    EXPECT_TRUE(desktop.wait_until([&] { return rect_of(target) == expected; }));
    EXPECT_FALSE(zoomed(target));
}

TEST_F(X11WindowRulesTest, DockingPlacesTheBarAtTheTopAndReservesItsStripUntilADragStarts) {
    const auto bar =
        desktop.start_client({"--title", "bar", "--geometry", "900x36+100+300", "--undecorated"});
    windows::AppbarTable table;
    struct Case {
        std::string mode;
        Rect docked;
    };
    // The docked rectangles on the 1280-wide screen: left half, right half and full width, each 36
    // tall at the top.
    const std::vector<Case> cases{
        {"left", {0, 0, 640, 36}}, {"right", {640, 0, 1280, 36}}, {"full", {0, 0, 1280, 36}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(windows::dock_to_side(platform(), table, bar, c.mode, windows::kBarHeight));
        EXPECT_EQ(rect_of(bar), c.docked);
        // The strip spans the whole width, however much of it the bar covers.
        EXPECT_EQ(desktop.items(bar, "_NET_WM_STRUT_PARTIAL"),
                  (std::vector<std::uint32_t>{0, 0, 36, 0, 0, 0, 0, 0, 0, 1279, 0, 0}));
        // The window manager subtracts the strut from the work area, which now starts at y 36.
        EXPECT_EQ(work_area_of(bar), (Rect{0, 36, 1280, 1024}));
    }
    const auto monitor = binding->monitors().monitor_from_window(bar, kMonitorDefaultToNearest);
    // The table names the bar as the holder of its monitor's reservation.
    EXPECT_EQ(table.holder(monitor), Hwnd{bar});

    // The press lands 100 pixels right of and 10 below the bar's corner; the bar follows the cursor.
    desktop.run_tool({"xdotool", "mousemove", "100", "10"});
    // The last case left the bar at 0,0, so the press at 100,10 is an offset of 100,10. Moving the
    // cursor to 500,410 should bring the bar to 400,400.
    windows::DragOffset drag;
    ASSERT_TRUE(windows::begin_bar_drag(platform(), table, drag, bar));
    // Starting a drag gives up the reservation: the strut is gone, the full work area is back and
    // the monitor has no holder.
    EXPECT_TRUE(desktop.items(bar, "_NET_WM_STRUT_PARTIAL").empty());
    EXPECT_EQ(work_area_of(bar), (Rect{0, 0, 1280, 1024}));
    EXPECT_EQ(table.holder(monitor), std::nullopt);
    desktop.run_tool({"xdotool", "mousemove", "500", "410"});
    ASSERT_TRUE(windows::bar_drag_move(platform(), drag, bar));
    EXPECT_TRUE(desktop.wait_until([&] {
        const auto now = rect_of(bar);
        return now.left == 400 && now.top == 400;
    }));

    // The log must show both the reservation and its removal for this bar and monitor.
    const auto lines = nivolet::testing::logged_messages(*this);
    EXPECT_THAT(lines, Contains(fmt::format("[INFO] appbar reserve ctrl={} mon={} thick=36 rcWork.top 0->36",
                                            bar, monitor)));
    EXPECT_THAT(lines, Contains(fmt::format("[INFO] appbar remove ctrl={} mon={}", bar, monitor)));
}

TEST_F(X11WindowRulesTest, TheReservationCheckReservesOnlyForABarAtTheWorkAreasTop) {
    const auto bar = desktop.start_client({"--title", "bar", "--geometry", "900x36+100+0", "--undecorated"});
    windows::AppbarTable table;
    struct Case {
        std::int32_t top;
        bool reserves;
    };
    // The bar counts as docked when its top is within 10 pixels of the work area's top. So 10
    // reserves, 11 is skipped (the log line below shows diff=11 against thr=10), and 0 reserves.
    const std::vector<Case> cases{{10, true}, {11, false}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.top);
        // The last case's reservation is removed first. Otherwise the work area's top would still
        // be 36 when the check measures the bar against it.
        windows::appbar_remove(platform(), table, bar);
        ASSERT_TRUE(binding->windows().set_window_pos(bar, 0, 100, c.top, 0, 0,
                                                      kSwpNoSize | kSwpNoZOrder | kSwpNoActivate));
        windows::reserve_if_docked(platform(), table, bar, windows::kBarHeight);
        EXPECT_EQ(desktop.items(bar, "_NET_WM_STRUT_PARTIAL").empty(), !c.reserves);
        EXPECT_EQ(work_area_of(bar).top, c.reserves ? 36 : 0);
    }
    EXPECT_THAT(
        nivolet::testing::logged_messages(*this),
        Contains(fmt::format(
            "[INFO] reserve_if_docked ctrl={} bar_top=11 work_top=0 diff=11 thr=10 \u2192 skip", bar)));
}

TEST_F(X11WindowRulesTest, CollapseFoldsATallBarBackToItsHeight) {
    const auto bar =
        desktop.start_client({"--title", "bar", "--geometry", "900x36+100+200", "--undecorated"});
    struct Case {
        std::int32_t height;
        std::int32_t collapsed;
    };
    // Heights up to 52 are kept and taller ones fold to kBarHeight, which these expectations take
    // as 36. So 53 and 400 both end at 36, while 52 and 20 stay.
    const std::vector<Case> cases{{52, 52}, {53, 36}, {400, 36}, {20, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        // kSwpNoMove keeps the bar at 100,200 while only its height changes.
        ASSERT_TRUE(binding->windows().set_window_pos(bar, 0, 0, 0, 900, c.height,
                                                      kSwpNoMove | kSwpNoZOrder | kSwpNoActivate));
        ASSERT_TRUE(windows::collapse_to_height(platform(), bar, windows::kBarHeight));
        EXPECT_EQ(rect_of(bar), (Rect{100, 200, 1000, 200 + c.collapsed}));
    }
}

TEST_F(X11WindowRulesTest, CloseRequestsAndTheWatchdogsReport) {
    const auto polite = desktop.start_client({"--title", "closes"});
    // This client writes "close refused" instead of exiting when asked to close; the test reads
    // that line below.
    const auto stubborn =
        desktop.start_client({"--title", "refuses", "--class", "Stubborn", "--ignore-delete"});
    const auto stubborn_pid = desktop.pid_of(stubborn);

    ASSERT_TRUE(windows::close_window(platform(), polite));
    ASSERT_TRUE(desktop.process_of(polite).wait_for_exit(std::chrono::seconds(10)));
    ASSERT_TRUE(windows::close_window(platform(), stubborn));
    // The refusal line proves the request arrived. Only then is the gate opened, so the watchdog
    // finds the process still alive and logs the warning.
    ASSERT_EQ(desktop.process_of(stubborn).read_line(std::chrono::seconds(10)), "close refused");
    gate.open();
    // Joined here so the log is complete before it is read, and cleared so the fixture's
    // destructor has no finished thread left to join.
    for (auto& thread : threads) thread.join();
    threads.clear();

    // The test expects this handle to name no window, so the post fails with the binding's error
    // text.
    const auto missing = windows::close_window(platform(), 0x7fffff01);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Invalid window handle. (0x80070578)");

    const auto lines = nivolet::testing::logged_messages(*this);
    EXPECT_THAT(lines, Contains(fmt::format("[INFO] close_window hwnd={}: closed ok", polite)));
    EXPECT_THAT(lines,
                Contains(fmt::format("[WARN] close_window hwnd={}: STILL ALIVE 1.2s after WM_CLOSE \u2192 "
                                     "title='refuses' class='Stubborn' pid={}",
                                     stubborn, stubborn_pid)));
    EXPECT_THAT(lines,
                Contains(fmt::format("[ERROR] close_window post failed hwnd={}: Invalid window handle. "
                                     "(0x80070578)",
                                     0x7fffff01)));
}

TEST_F(X11WindowRulesTest, ACloseOfAWindowWhoseClientTakesNoCloseRequestIsRefusedAndLogged) {
    // One client with two windows and no close protocol, so neither window takes a close request.
    const auto windows_of_client = desktop.start_client_windows({"--title", "unsaved", "--no-protocols"}, 2);
    const auto hwnd = Hwnd{windows_of_client.front()};

    const auto refused = windows::close_window(platform(), hwnd);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "The window takes no close request. (0x800703EA)");
    EXPECT_TRUE(threads.empty()) << "no watchdog for a request that was not sent";
    const auto lines = nivolet::testing::logged_messages(*this);
    EXPECT_THAT(lines,
                Contains(fmt::format("[ERROR] close_window post failed hwnd={}: The window takes no close "
                                     "request. (0x800703EA)",
                                     hwnd)));
    // The refusal leaves the client alone: both of its windows still exist.
    for (const auto window : windows_of_client) EXPECT_TRUE(binding->windows().is_window(window));
}

TEST_F(X11WindowRulesTest, AProgramWhoseExecutableWasReplacedKeepsItsPathAndIcon) {
    // The folder name carries the test's pid, so runs at the same time do not share it.
    const auto folder =
        std::filesystem::temp_directory_path() / ("nivolet-upgrade-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto program = folder / "xclient-copy";
    std::filesystem::copy_file(NIVOLET_TEST_XCLIENT, program);
    const auto window =
        desktop.start_program({program.string(), "--title", "upgraded", "--icon", "16x16:ff00ff00"});
    // A package upgrade writes the new file beside the old one and renames it over.
    const auto replacement = folder / "xclient-copy.new";
    std::filesystem::copy_file(NIVOLET_TEST_XCLIENT, replacement);
    // The rename replaces the file the running process was started from.
    std::filesystem::rename(replacement, program);

    const auto list = windows::list_windows(binding->windows(), binding->dwm(), binding->processes());
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const auto& info) { return info.hwnd == Hwnd{window}; });
    // The icon is read before the folder is removed. The assertions come after the removal, so an
    // early ASSERT return does not leave the folder behind.
    windows::IconCache cache;
    const auto icon =
        found != list.end() ? windows::get_icon(binding->icons(), cache, found->path) : std::nullopt;
    std::filesystem::remove_all(folder);
    ASSERT_NE(found, list.end());
    // The listed path stays the program's own path even though its file was replaced.
    EXPECT_EQ(found->path, program.string());
    EXPECT_EQ(found->process, "xclient-copy");
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->starts_with("data:image/png;base64,"));
}

TEST_F(X11WindowRulesTest, MinimizeOthersIconifiesEveryOtherProgramWindow) {
    const auto first = desktop.start_client({"--title", "first"});
    const auto second = desktop.start_program({"xlogo"});
    const auto kept = desktop.start_client({"--title", "kept"});
    const auto palette = desktop.start_client({"--title", "palette", "--type", "UTILITY"});
    // Claims the program's own process; the server knows it is another.
    const auto impostor =
        desktop.start_client({"--title", "impostor", "--claimed-pid", std::to_string(getpid())});
    const std::vector<std::int64_t> keep{kept};
    windows::minimize_others(binding->windows(), binding->dwm(), binding->processes(), keep);
    // first, second and impostor must all reach IconicState. The impostor claims the test's pid
    // but belongs to another process, so it is not kept.
    EXPECT_TRUE(desktop.wait_until(
        [&] { return wm_state(first) == 3u && wm_state(second) == 3u && wm_state(impostor) == 3u; }));
    // The kept window and the utility palette stay in NormalState.
    EXPECT_EQ(wm_state(kept), 1u);
    EXPECT_EQ(wm_state(palette), 1u);
}

}  // namespace
}  // namespace nivolet::platform::linux_binding
