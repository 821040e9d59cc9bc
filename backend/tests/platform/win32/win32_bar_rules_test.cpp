/*
 * Runs the bar's window rules against real Win32 windows made by TestWindow. They cover the
 * no-activate and shutdown subclasses, docking with an appbar reservation, the raw appbar message
 * binding, dragging and collapsing, and a dismissed tab menu. The fixture holds the real
 * Win32Desktop beside a simulated clock and SimProcesses, a FakeShell that maps labels to window
 * handles, and an AppbarTable of reservations. platform() hands these over as one WindowPlatform
 * for each call. Log lines are read through LogFixture.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "lib/windows/appbar.h"
#include "lib/windows/bar_drag.h"
#include "lib/windows/bar_subclasses.h"
#include "lib/windows/docking.h"
#include "lib/windows/dpi_scaling.h"
#include "lib/windows/tab_menu.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_processes.h"
#include "platform/win32/win32_desktop.h"
#include "platform/win32_constants.h"
#include "shell/fake/fake_shell.h"
#include "support/log_messages.h"
#include "support/win32/test_window.h"

// The bar's own rules against the real Win32 calls, on windows the test makes.
namespace nivolet::windows {
namespace {

using testing::TestWindow;

class Win32BarRulesTest : public ::testing::Test, protected testing::LogFixture {
protected:
    // Built anew on each call from the fixture's members, so every rule sees the same desktop,
    // launch record and clock.
    WindowPlatform platform() {
        return {desktop.windows, desktop.dwm,        desktop.monitors, desktop.app_bar,  desktop.menus,
                desktop.icons,   desktop.subclasses, launches,         desktop.messages, sim_clock};
    }

    // The work area of the monitor nearest the window, which the docking checks measure against.
    RECT work_area_of(HWND hwnd) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
        return info.rcWork;
    }

    // kBarHeight scaled by the window's DPI, the height the rules are expected to leave the bar
    // at.
    std::int32_t bar_height(HWND hwnd) { return scale_by_dpi(kBarHeight, GetDpiForWindow(hwnd)); }

    platform::win32::Win32Desktop desktop;
    platform::sim::SimClock sim_clock;
    platform::sim::SimProcesses launches;  // records starts instead of making them
    shell::fake::FakeShell shell;
    AppbarTable table;
};

TEST_F(Win32BarRulesTest, TheNoActivateSubclassAnswersARealMouseActivation) {
    const TestWindow bar({.title = L"Nivolet bar"});
    shell.add_window("main", bar.handle());
    // Before the subclass is set, the default handling activates the window on a click.
    ASSERT_EQ(SendMessageW(bar.hwnd(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(bar.hwnd()), 0),
              MA_ACTIVATE);

    ASSERT_TRUE(set_no_activate(platform(), shell, "main"));
    // Setting it again on a window that already has it still succeeds.
    ASSERT_TRUE(set_no_activate(platform(), shell, "main"));
    EXPECT_EQ(SendMessageW(bar.hwnd(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(bar.hwnd()), 0),
              MA_NOACTIVATE);
    // A message the subclass does not handle still reaches the window's own procedure.
    EXPECT_EQ(SendMessageW(bar.hwnd(), testing::kTestMessage, 0, 0), testing::kTestAnswer);
    const LONG_PTR style = GetWindowLongPtrW(bar.hwnd(), GWL_EXSTYLE);
    EXPECT_EQ(style & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW), WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW);
    EXPECT_EQ(testing::logged_messages(*this).size(), 2u);
}

TEST_F(Win32BarRulesTest, TheShutdownSubclassAgreesForAWindowThatWouldRefuse) {
    const TestWindow settings({.title = L"Nivolet settings", .refuses_session_end = true});
    shell.add_window("settings", settings.handle());
    // The test window is made to refuse session end, so without the subclass it answers FALSE.
    ASSERT_EQ(SendMessageW(settings.hwnd(), WM_QUERYENDSESSION, 0, 0), FALSE);
    ASSERT_TRUE(allow_shutdown_close(platform(), shell, "settings"));
    EXPECT_EQ(SendMessageW(settings.hwnd(), WM_QUERYENDSESSION, 0, 0), TRUE);
    EXPECT_EQ(SendMessageW(settings.hwnd(), testing::kTestMessage, 0, 0), testing::kTestAnswer);
    SendMessageW(settings.hwnd(), WM_CLOSE, 0, 0);
    // The subclass changes only the end-session answer; a close still destroys the window.
    EXPECT_FALSE(IsWindow(settings.hwnd())) << "closing goes on to the window";
}

TEST_F(Win32BarRulesTest, ARealBarDocksToTheComputedRectangleAndReservesItsStrip) {
    const TestWindow bar({.title = L"Nivolet bar", .rect = {300, 400, 700, 436}});
    const RECT work = work_area_of(bar.hwnd());
    ASSERT_TRUE(dock_to_side(platform(), table, bar.handle(), "right", kBarHeight));
    // Lets the window process the move before its rect is read.
    testing::pump_messages();

    const RECT placed = bar.rect();
    // Docking "right" gives the right half of the work area, from its midpoint to its right edge,
    // at the work area's top.
    const LONG half = (work.right - work.left) / 2;
    EXPECT_EQ(placed.left, work.left + half);
    EXPECT_EQ(placed.right, work.right);
    EXPECT_EQ(placed.top, work.top);
    EXPECT_EQ(placed.bottom - placed.top, bar_height(bar.hwnd()));
    const auto holder = table.entries();
    ASSERT_EQ(holder.size(), 1u);
    // The table maps a monitor to the window reserving on it, and its one entry holds this bar.
    EXPECT_EQ(holder.begin()->second, bar.handle());
    const auto lines = testing::logged_messages(*this);
    ASSERT_EQ(lines.size(), 1u);
    // Only the start of the line is fixed; the new work-area top after the arrow is not checked.
    EXPECT_TRUE(lines[0].starts_with("[INFO] appbar reserve ctrl=" + std::to_string(bar.handle()) +
                                     " mon=" + std::to_string(holder.begin()->first) +
                                     " thick=" + std::to_string(bar_height(bar.hwnd())) + " rcWork.top " +
                                     std::to_string(work.top) + "->"))
        << lines[0];

    appbar_remove(platform(), table, bar.handle());
    EXPECT_TRUE(table.entries().empty());
}

TEST_F(Win32BarRulesTest, TheAppBarBindingSendsTheStructureAsFilled) {
    const TestWindow bar({.title = L"Nivolet bar", .rect = {0, 0, 900, 36}});
    const RECT work = work_area_of(bar.hwnd());
    platform::AppBarData data{platform::kAppBarDataSize,
                              bar.handle(),
                              kAppBarCallbackMessage,
                              platform::kAbeTop,
                              {work.left, work.top, work.right, work.top + 36},
                              0};
    EXPECT_NE(desktop.app_bar.sh_app_bar_message(platform::kAbmNew, data), 0u);
    // A second registration of the same window returns 0.
    EXPECT_EQ(desktop.app_bar.sh_app_bar_message(platform::kAbmNew, data), 0u)
        << "the system knows the bar now";
    EXPECT_NE(desktop.app_bar.sh_app_bar_message(platform::kAbmQueryPos, data), 0u);
    EXPECT_EQ(data.rc.left, work.left);
    EXPECT_EQ(data.rc.right, work.right);
    // The system may move the strip down but keeps its left and right edges.
    EXPECT_GE(data.rc.top, work.top);
    // Removal is sent with only the size and the window filled in.
    platform::AppBarData removal{platform::kAppBarDataSize, bar.handle(), 0, 0, {}, 0};
    EXPECT_NE(desktop.app_bar.sh_app_bar_message(platform::kAbmRemove, removal), 0u);
}

TEST_F(Win32BarRulesTest, ARealBarFollowsTheCursorAndFoldsBackToItsHeight) {
    const TestWindow bar({.title = L"Nivolet bar", .rect = {200, 300, 1100, 400}});
    DragOffset drag;
    ASSERT_TRUE(SetCursorPos(300, 310));
    ASSERT_TRUE(begin_bar_drag(platform(), table, drag, bar.handle()));
    // The offset is the cursor minus the bar's top-left corner: (300 - 200, 310 - 300).
    EXPECT_EQ(drag.get(), (platform::Point{100, 10}));
    ASSERT_TRUE(SetCursorPos(500, 600));
    ASSERT_TRUE(bar_drag_move(platform(), drag, bar.handle()));
    testing::pump_messages();
    // The cursor at (500, 600) minus the offset (100, 10) puts the top-left corner at (400, 590).
    EXPECT_EQ(bar.rect().left, 400);
    EXPECT_EQ(bar.rect().top, 590);

    // Only the height changes: the width of 900 and the top of 590 stay.
    ASSERT_TRUE(collapse_to_height(platform(), bar.handle(), kBarHeight));
    testing::pump_messages();
    EXPECT_EQ(bar.rect().bottom - bar.rect().top, bar_height(bar.hwnd()));
    EXPECT_EQ(bar.rect().right - bar.rect().left, 900);
    EXPECT_EQ(bar.rect().top, 590);
}

TEST_F(Win32BarRulesTest, ARealPopupMenuThatIsDismissedStartsNothing) {
    const TestWindow bar({.title = L"Nivolet bar", .rect = {0, 0, 900, 36}});
    // Handled by the menu's own loop while it is tracked, so the menu closes without a choice.
    ASSERT_TRUE(PostMessageW(bar.hwnd(), testing::kEndMenuMessage, 0, 0));
    // No item is chosen, so SimProcesses records no shell execute.
    show_tab_menu_popup(
        platform(), bar.handle(), "C:\\windows\\notepad.exe",
        {{"New window", "--new", false, false}, {"", "", false, true}, {"Admin", "", true, false}});
    EXPECT_TRUE(launches.shell_executes().empty());
}

}  // namespace
}  // namespace nivolet::windows
