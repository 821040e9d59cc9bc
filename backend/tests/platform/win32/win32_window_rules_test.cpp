/*
 * Runs the window rules against real windows the tests create, either on this thread or on a
 * thread of their own: listing, follow and attach below a bar, closing, and icon extraction. The
 * fixture hands the rules a WindowPlatform made of a real Win32Desktop, a simulated clock, and a
 * start_thread that only stores each body in deferred, so watchdogs run when a test calls them.
 * LogFixture captures log lines, so close_window's messages are checked word for word. One test
 * swaps in the real clock to show that a follow waits only a bounded real time on a busy or hung
 * window thread.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "lib/windows/close_window.h"
#include "lib/windows/icon_extraction.h"
#include "lib/windows/placement.h"
#include "lib/windows/placement_geometry.h"
#include "lib/windows/posted_move.h"
#include "lib/windows/window_list.h"
#include "platform/sim/sim_clock.h"
#include "platform/utf.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_desktop.h"
#include "support/log_messages.h"
#include "support/png_decode.h"
#include "support/win32/test_window.h"

// The window rules against the real Win32 calls, on windows the test makes. Under Wine the visible frame
// cannot be read (insets are 0) and wording differs from Windows, so forms and effects are asserted.
namespace nivolet::windows {
namespace {

using testing::TestWindow;
using testing::TestWindowOptions;

class Win32WindowRulesTest : public ::testing::Test, protected testing::LogFixture {
protected:
    // Builds a new WindowPlatform on each call over the same desktop, clock and deferred list. The
    // lambda captures this, so nothing that holds the platform may outlive the fixture.
    WindowPlatform platform() {
        return {desktop.windows,
                desktop.dwm,
                desktop.monitors,
                desktop.app_bar,
                desktop.menus,
                desktop.icons,
                desktop.subclasses,
                desktop.processes,
                desktop.messages,
                sim_clock,
                [this](std::function<void()> body) { deferred.push_back(std::move(body)); }};
    }

    // Gives the work area of the monitor nearest the window. cbSize must be set before
    // GetMonitorInfoW will fill info.
    platform::Rect work_area_of(const TestWindow& window) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(MonitorFromWindow(window.hwnd(), MONITOR_DEFAULTTONEAREST), &info);
        return {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
    }

    platform::win32::Win32Desktop desktop;
    platform::sim::SimClock sim_clock;  // time passes only when slept on: slides and watchdogs run at once
    std::vector<std::function<void()>> deferred;  // threads the rules start, run when the test says
};

// The test executable's own path, cut to the length GetModuleFileNameW reports.
std::wstring own_image_path() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, length);
}

// Copies each wchar_t into a char16_t, which keeps the text intact because wchar_t is 16 bits on
// Windows, then converts to UTF-8.
std::string narrow(const std::wstring& text) {
    return platform::utf16_to_utf8_lossy(std::u16string(text.begin(), text.end()));
}

TEST_F(Win32WindowRulesTest, ListsTheTestsOwnWindowsWithTheirProcessPathAndLeavesOutToolAndHiddenOnes) {
    // The title, surrounding spaces and é included, must come back as it is in UTF-8. A title of
    // nothing but spaces, a tool window and a WS_POPUP window are all left out.
    const TestWindow listed({.title = L"  Nivolet listed \u00E9  "});
    const TestWindow tool({.title = L"Nivolet tool", .ex_style = WS_EX_TOOLWINDOW});
    const TestWindow hidden({.title = L"Nivolet hidden", .style = WS_POPUP});
    const TestWindow blank({.title = L"   "});

    const auto list = list_windows(desktop.windows, desktop.dwm, desktop.processes);
    const WindowInfo* found = nullptr;
    for (const auto& info : list) {
        EXPECT_NE(info.hwnd, tool.handle());
        EXPECT_NE(info.hwnd, hidden.handle());
        EXPECT_NE(info.hwnd, blank.handle());
        if (info.hwnd == listed.handle()) found = &info;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->title, "  Nivolet listed \u00E9  ");
    EXPECT_EQ(found->pid, GetCurrentProcessId());
    const std::wstring image = own_image_path();
    EXPECT_EQ(found->path, narrow(image));
    // process is the part of the image path after its last slash or backslash.
    EXPECT_EQ(found->process, narrow(image.substr(image.find_last_of(L"\\/") + 1)));
}

TEST_F(Win32WindowRulesTest, FollowPutsARealWindowOnTheComputedRectangle) {
    const TestWindow bar({.title = L"Nivolet bar", .rect = {100, 0, 1000, 36}});
    const TestWindow target({.title = L"Nivolet target", .rect = {300, 300, 700, 600}});
    const std::uint32_t dpi = GetDpiForWindow(bar.hwnd());
    // GetDpiForWindow returns 0 when it cannot read the window, and the test then expects 34.
    // Otherwise the top comes from bar_offset at that DPI.
    const std::int32_t top = (dpi == 0 ? 34 : bar_offset(dpi));
    const auto work = work_area_of(bar);

    // "fill" spans the bar's width, 100..1000, from top down to the larger of the work area's
    // bottom and top plus kMinimumFillHeight.
    const auto filled = follow_below_blocking(platform(), target.handle(), bar.handle(), "fill", "left");
    ASSERT_TRUE(filled) << filled.error();
    // Lets the window handle the posted move before its rectangle is read.
    testing::pump_messages();
    const RECT placed = target.rect();
    EXPECT_EQ(placed.left, 100);
    EXPECT_EQ(placed.top, top);
    EXPECT_EQ(placed.right, 1000);
    EXPECT_EQ(placed.bottom, std::max(work.bottom, top + kMinimumFillHeight));
    EXPECT_EQ(*filled,
              (WindowRect{placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top}));

    // "keep" with "right" keeps the filled height and puts the right edge on the bar's right edge,
    // 1000.
    const auto kept = follow_below_blocking(platform(), target.handle(), bar.handle(), "keep", "right");
    ASSERT_TRUE(kept) << kept.error();
    testing::pump_messages();
    EXPECT_EQ(target.rect().right, 1000);
    EXPECT_EQ(target.rect().bottom - target.rect().top, placed.bottom - placed.top);
}

// A window of a thread of its own that handles no message until the test lets it, then handles them all
// until it goes.
class BusyThreadWindow {
public:
    // Waits until the thread has made its window, so hwnd_ is set once the constructor returns.
    // free_ is declared before thread_ and so already exists when the thread starts.
    explicit BusyThreadWindow(RECT rect) {
        std::promise<HWND> made;
        auto handle = made.get_future();
        thread_ = std::thread([this, rect, made = std::move(made)]() mutable {
            const TestWindow window({.title = L"Nivolet busy", .rect = rect});
            made.set_value(window.hwnd());
            // The event is manual-reset, so once set it stays set and the loop pumps every message
            // until stop_ is raised.
            WaitForSingleObject(free_.get(), INFINITE);
            while (!stop_) {
                testing::pump_messages();
                Sleep(1);
            }
        });
        hwnd_ = handle.get();
    }
    // freer_ is joined first so its SetEvent is done. Setting stop_ before the event lets a window
    // that was never freed exit without pumping, and the thread is released from its INFINITE wait
    // so join returns.
    ~BusyThreadWindow() {
        if (freer_.joinable()) freer_.join();
        stop_ = true;
        SetEvent(free_.get());
        thread_.join();
    }
    BusyThreadWindow(const BusyThreadWindow&) = delete;
    BusyThreadWindow& operator=(const BusyThreadWindow&) = delete;

    // The HWND as the integer that platform::Hwnd holds.
    platform::Hwnd handle() const { return reinterpret_cast<std::intptr_t>(hwnd_); }
    // Signals the event from a second thread after delay, so the window starts handling messages
    // while a follow is already waiting on it.
    void free_after(std::chrono::milliseconds delay) {
        freer_ = std::thread([this, delay] {
            std::this_thread::sleep_for(delay);
            SetEvent(free_.get());
        });
    }
    RECT rect() const {
        RECT rect{};
        GetWindowRect(hwnd_, &rect);
        return rect;
    }

private:
    // Deleter that lets the unique_ptr below own the event HANDLE and close it.
    struct CloseHandleOnce {
        void operator()(HANDLE handle) const { CloseHandle(handle); }
    };
    std::unique_ptr<void, CloseHandleOnce> free_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    // Atomic because the window's thread reads it while the destructor sets it.
    std::atomic<bool> stop_ = false;
    HWND hwnd_ = nullptr;
    std::thread thread_;
    std::thread freer_;
};

TEST_F(Win32WindowRulesTest, AFollowAnswersWhereAWindowOfABusyThreadLandsAndAHungOneCannotHoldIt) {
    const TestWindow bar({.title = L"Nivolet bar", .rect = {100, 0, 1000, 36}});
    const std::uint32_t dpi = GetDpiForWindow(bar.hwnd());
    const std::int32_t top = (dpi == 0 ? 34 : bar_offset(dpi));
    platform::win32::Win32Clock clock;
    const auto base = platform();
    // The same platform with the real Win32Clock in place, so the wait for a posted move is
    // bounded in real time.
    const WindowPlatform timed{base.windows,  base.dwm,   base.monitors,    base.app_bar,
                               base.menus,    base.icons, base.subclasses,  base.processes,
                               base.messages, clock,      base.start_thread};

    // its thread gets to the posted move after 40 ms: the answer shows where the window went
    BusyThreadWindow busy({300, 300, 700, 600});
    busy.free_after(std::chrono::milliseconds(40));
    // Freed after 40 ms, the window's thread applies the move while the follow waits. The answer
    // is the new rectangle: left 100, top from the bar, and the 400 by 300 size of 300..700 by
    // 300..600.
    const auto followed = follow_below_blocking(timed, busy.handle(), bar.handle(), "keep", "left");
    ASSERT_TRUE(followed) << followed.error();
    EXPECT_EQ(*followed, (WindowRect{100, top, 400, 300}));

    // it hangs: the follow answers within its bound, where the window still is
    BusyThreadWindow hung({300, 300, 700, 600});
    const auto started = std::chrono::steady_clock::now();
    // This window is only released in its destructor, so the move is never applied. The follow
    // gives up after kPostedMoveLimit and answers with the rectangle as it stands.
    const auto answered = follow_below_blocking(timed, hung.handle(), bar.handle(), "keep", "left");
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(answered) << answered.error();
    EXPECT_EQ(*answered, (WindowRect{300, 300, 400, 300}));
    EXPECT_GE(took, kPostedMoveLimit);
    EXPECT_EQ(hung.rect().left, 300);
}

TEST_F(Win32WindowRulesTest, AttachSlidesARealWindowToTheComputedRectangleAndRaisesIt) {
    const TestWindow target({.title = L"Nivolet target", .rect = {600, 500, 1000, 800}});
    const TestWindow bar({.title = L"Nivolet bar", .rect = {100, 0, 1000, 36}});
    // Minimized first, so the test also shows that attach restores the window.
    ShowWindow(target.hwnd(), SW_MINIMIZE);
    testing::pump_messages();

    const auto answer = attach_below_blocking(platform(), target.handle(), bar.handle(), "keep", "center");
    ASSERT_TRUE(answer) << answer.error();
    testing::pump_messages();
    EXPECT_FALSE(IsIconic(target.hwnd()));
    const RECT placed = target.rect();
    // "center" under a bar from 100 to 1000 (900 wide) puts a 400-wide window at 100 + (900 - 400)
    // / 2 = 350.
    EXPECT_EQ(placed.left, 100 + (900 - 400) / 2);
    EXPECT_EQ(placed.right - placed.left, 400);
    EXPECT_EQ(*answer, (WindowRect{placed.left, placed.top, 400, 300}));
    // With the simulated clock the slide takes no real time, but each sleep is recorded, so a
    // non-empty list means the window moved in steps.
    EXPECT_FALSE(sim_clock.sleeps().empty()) << "the window slid";

    // Top-level windows are enumerated from the top of the z-order down, so target coming before
    // bar means attach raised it above the bar, which was made after it.
    std::vector<platform::Hwnd> order;
    (void)desktop.windows.enum_windows([&](platform::Hwnd hwnd) {
        if (hwnd == target.handle() || hwnd == bar.handle()) order.push_back(hwnd);
        return true;
    });
    EXPECT_EQ(order, (std::vector{target.handle(), bar.handle()}));
}

TEST_F(Win32WindowRulesTest, FollowingAHandleThatNamesNoWindowAnswersTheInvalidHandleCode) {
    const TestWindow bar({.title = L"Nivolet bar", .rect = {100, 0, 1000, 36}});
    HWND gone = nullptr;
    {
        const TestWindow target;
        gone = target.hwnd();
    }
    const auto answer = follow_below_blocking(platform(), reinterpret_cast<std::intptr_t>(gone), bar.handle(),
                                              "fill", "left");
    ASSERT_FALSE(answer);
    // 0x80070578 is error 1400 in the form win32_error_text gives it.
    EXPECT_TRUE(answer.error().ends_with("(0x80070578)")) << answer.error();
}

TEST_F(Win32WindowRulesTest, CloseWindowClosesAWindowThatAgreesAndLeavesOneThatRefuses) {
    const TestWindow closing({.title = L"Nivolet closes"});
    const TestWindow refusing({.title = L"Nivolet refuses", .ignores_close = true});

    // Posting WM_CLOSE succeeds even to a window that will refuse it, so both requests count as
    // delivered. Each one defers a watchdog without running it.
    ASSERT_TRUE(close_window(platform(), closing.handle()));
    ASSERT_TRUE(close_window(platform(), refusing.handle()));
    EXPECT_EQ(deferred.size(), 2u) << "one watchdog per delivered request";
    // Delivers WM_CLOSE: one window is destroyed and the other ignores the message.
    testing::pump_messages();
    EXPECT_FALSE(IsWindow(closing.hwnd()));
    EXPECT_TRUE(IsWindow(refusing.hwnd()));

    // The closed handle now names no window, so this request fails with the invalid handle code
    // and defers no watchdog.
    const auto refused = close_window(platform(), closing.handle());
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().ends_with("(0x80070578)")) << refused.error();
    EXPECT_EQ(deferred.size(), 2u);
    // The simulated clock lets each watchdog's wait pass at once. The first finds its window gone
    // and the second finds its window still alive.
    for (auto& watchdog : deferred) watchdog();

    const auto lines = testing::logged_messages(*this);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "[INFO] close_window req hwnd=" + std::to_string(closing.handle()) +
                            " title='Nivolet closes' class='NivoletTestWindow' pid=" +
                            std::to_string(GetCurrentProcessId()));
    EXPECT_THAT(lines[2], ::testing::StartsWith("[INFO] close_window req hwnd=" +
                                                std::to_string(closing.handle()) + " (not a window)"));
    EXPECT_THAT(lines[3], ::testing::StartsWith("[ERROR] close_window post failed hwnd=" +
                                                std::to_string(closing.handle()) + ": "));
    EXPECT_EQ(lines[4], "[INFO] close_window hwnd=" + std::to_string(closing.handle()) + ": closed ok");
    EXPECT_EQ(lines[5], "[WARN] close_window hwnd=" + std::to_string(refusing.handle()) +
                            ": STILL ALIVE 1.2s after WM_CLOSE \u2192 title='Nivolet refuses' "
                            "class='NivoletTestWindow' pid=" +
                            std::to_string(GetCurrentProcessId()));
}

TEST_F(Win32WindowRulesTest, ACloseRequestForHandleZeroIsQueuedForTheCallingThreadItself) {
    // Handle 0 names no window. The post still succeeds as a message to the calling thread itself,
    // so the request counts as delivered.
    ASSERT_TRUE(close_window(platform(), 0));
    EXPECT_EQ(deferred.size(), 1u) << "a delivered request has its watchdog";
    MSG queued{};
    // A handle of -1 peeks only at the thread's own messages, those posted to no window.
    ASSERT_TRUE(PeekMessageW(&queued, reinterpret_cast<HWND>(-1), WM_CLOSE, WM_CLOSE, PM_REMOVE));
    EXPECT_EQ(queued.hwnd, nullptr);
    // The watchdog finds no window behind handle 0 and reports it closed.
    deferred.front()();
    EXPECT_EQ(testing::logged_messages(*this),
              (std::vector<std::string>{"[INFO] close_window req hwnd=0 (not a window)",
                                        "[INFO] close_window hwnd=0: closed ok"}));
}

TEST_F(Win32WindowRulesTest, TheIconOfAnExecutableIsAPngOfTheShellsIconSize) {
    // Gives a data URL holding a PNG for the UTF-8 path of the test executable.
    const auto url = extract_icon(desktop.icons, narrow(own_image_path()));
    ASSERT_TRUE(url);
    const std::string prefix = "data:image/png;base64,";
    ASSERT_TRUE(url->starts_with(prefix));
    const auto png = testing::base64_decode(url->substr(prefix.size()));
    ASSERT_TRUE(png);
    const auto image = testing::decode_png(*png);
    ASSERT_TRUE(image);
    // The PNG is the size of the system's icon metrics. A path to a missing file gives no URL.
    EXPECT_EQ(image->width, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(image->height, GetSystemMetrics(SM_CYICON));

    EXPECT_FALSE(extract_icon(desktop.icons, "C:\\no such folder\\missing.exe"));
}

}  // namespace
}  // namespace nivolet::windows
