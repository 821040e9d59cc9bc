/*
 * Tests docking a bar to its monitor's top edge and the appbar reservation behind it, on the
 * simulated platform. dock_to_side restores a maximised bar and places it at its DPI-scaled
 * height. It removes any reservation the AppbarTable records for the monitor and reserves a
 * full-width strip through appbar messages. reserve_if_docked compares the bar's visible top with
 * the work area top against the scaled threshold and logs its decision before reserving. The table
 * holds one bar per monitor, and a closed bar's entry stays until replaced.
 */
#include "lib/windows/docking.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "lib/windows/appbar.h"
#include "lib/windows/dpi_scaling.h"
#include "support/log_messages.h"
#include "support/sim_window_platform.h"

namespace nivolet::windows {
namespace {

using platform::AppBarData;
using platform::OsError;
using platform::Rect;
using platform::sim::AppBarCall;
using platform::sim::SetWindowPosCall;
using ::testing::ElementsAre;

constexpr std::int32_t kHeight = kBarHeight;
// The odd width of 1921 makes the left and right halves differ by a pixel.
constexpr Rect kWork{0, 0, 1921, 1040};

class DockingTest : public ::testing::Test, protected testing::LogFixture {
protected:
    // The monitor runs at 96 DPI and its work area starts at top 0; tests read that top to see
    // reservations.
    DockingTest() { monitor = sim.desktop.add_monitor({{0, 0, 1921, 1080}, kWork, 96}); }

    // DPI defaults to 0, which leaves the bar's lengths unscaled.
    platform::Hwnd add_bar(Rect rect, std::uint32_t dpi = 0) {
        return sim.desktop.add_window({.title = u"bar", .rect = rect, .dpi = dpi});
    }
    std::expected<void, std::string> dock(platform::Hwnd bar, std::string_view mode) {
        return dock_to_side(sim.platform(), table, bar, mode, kHeight);
    }
    std::vector<std::string> logged() { return testing::logged_messages(*this); }
    // The expected log line for one reservation gives the thickness and the work area top before
    // and after.
    std::string reserve_line(platform::Hwnd bar, int thickness, int old_top, int new_top) {
        return fmt::format("[INFO] appbar reserve ctrl={} mon={} thick={} rcWork.top {}->{}", bar, monitor,
                           thickness, old_top, new_top);
    }

    testing::SimWindowPlatform sim;
    AppbarTable table;
    platform::Hmonitor monitor = 0;
};

TEST_F(DockingTest, DockingPlacesTheBarAndReservesTheWholeWidthStrip) {
    const auto bar = add_bar({300, 500, 900, 536});
    ASSERT_TRUE(dock(bar, "right"));

    // The right half of 1921 is x 960 and width 961, at the work area top with the unscaled height
    // 36.
    EXPECT_EQ(sim.desktop.set_window_pos_calls(),
              (std::vector{SetWindowPosCall{bar, 0, 960, 0, 961, 36, 0x14}}));
    // All three appbar messages carry identical data, including the full-width strip
    // {0,0,1921,36}, and the first is kAbmNew.
    const AppBarData sent{48, bar, 0x8051, 1, {0, 0, 1921, 36}, 0};
    EXPECT_EQ(sim.desktop.app_bar_calls(), (std::vector<AppBarCall>{{0x0, sent}, {0x2, sent}, {0x3, sent}}));
    // Reserving 36 pixels moves the work area top from 0 to 36.
    EXPECT_EQ(sim.desktop.work_area(monitor), (Rect{0, 36, 1921, 1040}));
    EXPECT_EQ(table.entries(), (std::map<platform::Hmonitor, platform::Hwnd>{{monitor, bar}}));
    EXPECT_THAT(logged(), ElementsAre(reserve_line(bar, 36, 0, 36)));
}

TEST_F(DockingTest, AtAHigherDpiTheBarAndTheStripAreTaller) {
    // The bar is at 144 DPI on a 96 DPI monitor. Its own DPI scales 36 to 54, for both the window
    // and the strip.
    const auto bar = add_bar({300, 500, 900, 536}, 144);
    ASSERT_TRUE(dock(bar, "full"));
    EXPECT_EQ(sim.desktop.window(bar)->rect, (Rect{0, 0, 1921, 54}));
    EXPECT_EQ(sim.desktop.app_bar_calls().back().sent.rc, (Rect{0, 0, 1921, 54}));
    EXPECT_THAT(logged(), ElementsAre(reserve_line(bar, 54, 0, 54)));
}

TEST_F(DockingTest, AMaximisedBarIsRestoredFirstAndThenPlaced) {
    // A maximised bar is first restored, then ends at the left-half dock placement rather than at
    // its restored rectangle.
    const auto bar = sim.desktop.add_window({.title = u"bar",
                                             .rect = {0, 0, 1921, 1040},
                                             .maximized = true,
                                             .restored_rect = Rect{10, 10, 500, 46}});
    ASSERT_TRUE(dock(bar, "left"));
    EXPECT_FALSE(sim.desktop.is_zoomed(bar));
    EXPECT_EQ(sim.desktop.window(bar)->rect, (Rect{0, 0, 960, 36}));
}

TEST_F(DockingTest, TheQueryAdjustsAgainstAnotherProgramsAppbar) {
    const auto other = sim.desktop.add_window({.title = u"other appbar", .rect = {0, 0, 1921, 30}});
    // Another program registers a 30-pixel strip directly through the simulated shell, so the work
    // area top starts at 30.
    AppBarData theirs{48, other, 0x400, 1, {0, 0, 1921, 30}, 0};
    sim.desktop.sh_app_bar_message(platform::kAbmNew, theirs);
    sim.desktop.sh_app_bar_message(platform::kAbmSetPos, theirs);
    ASSERT_EQ(sim.desktop.work_area(monitor).top, 30);

    const auto bar = add_bar({300, 500, 900, 536});
    ASSERT_TRUE(dock(bar, "full"));
    // The strip starts at the work area's top, already below the other appbar; its height stays 36.
    EXPECT_EQ(sim.desktop.app_bar_calls().back().sent.rc, (Rect{0, 30, 1921, 66}));
    EXPECT_EQ(sim.desktop.work_area(monitor).top, 66);
}

TEST_F(DockingTest, ASecondBarTakesTheMonitorOverAndTheFirstReservesAgainOnceTheSecondIsGone) {
    const auto first = add_bar({300, 500, 900, 536});
    const auto second = add_bar({300, 700, 900, 736});
    ASSERT_TRUE(dock(first, "left"));
    ASSERT_TRUE(dock(second, "right"));
    EXPECT_EQ(sim.desktop.window(first)->rect, (Rect{0, 0, 960, 36})) << "the first bar keeps its place";
    EXPECT_EQ(table.entries(), (std::map<platform::Hmonitor, platform::Hwnd>{{monitor, second}}));
    // Docking the second bar removed the first bar's reservation even though the first still
    // lives, so only the second is registered.
    EXPECT_EQ(sim.desktop.registered_app_bars(), std::vector{second});

    // While the second lives and holds the strip, the first's own check reserves nothing.
    reserve_if_docked(sim.platform(), table, first, kHeight);
    EXPECT_EQ(sim.desktop.registered_app_bars(), std::vector{second});

    sim.desktop.destroy_window(second);
    const auto calls_before = sim.desktop.app_bar_calls().size();
    // With the second bar gone, the work area top is back to 0 and diff 0 passes the check. The
    // stale table entry is then replaced without a removal.
    reserve_if_docked(sim.platform(), table, first, kHeight);
    EXPECT_EQ(table.entries(), (std::map<platform::Hmonitor, platform::Hwnd>{{monitor, first}}));
    const auto calls = sim.desktop.app_bar_calls();
    ASSERT_EQ(calls.size(), calls_before + 3) << "no removal is sent for the holder that is gone";
    EXPECT_EQ(calls[calls_before].message, platform::kAbmNew);

    // diff is the bar top minus the work area top, so the first bar at 0 under a 36-pixel strip
    // reads -36 and is skipped.
    EXPECT_THAT(
        logged(),
        ElementsAre(
            reserve_line(first, 36, 0, 36),
            fmt::format("[INFO] appbar remove ctrl={} mon={}", first, monitor),
            reserve_line(second, 36, 0, 36),
            fmt::format("[INFO] reserve_if_docked ctrl={} bar_top=0 work_top=36 diff=-36 thr=10 \u2192 skip",
                        first),
            fmt::format("[INFO] reserve_if_docked ctrl={} bar_top=0 work_top=0 diff=0 thr=10 \u2192 reserve",
                        first),
            reserve_line(first, 36, 0, 36)));
}

TEST_F(DockingTest, DockingOverAHolderThatClosedSendsItsRemovalAndTakesTheMonitor) {
    const auto closed = add_bar({300, 500, 900, 536});
    ASSERT_TRUE(dock(closed, "full"));
    sim.desktop.destroy_window(closed);
    ASSERT_EQ(table.entries(), (std::map<platform::Hmonitor, platform::Hwnd>{{monitor, closed}}))
        << "a closing bar leaves its entry";

    const auto bar = add_bar({300, 700, 900, 736});
    const auto calls_before = sim.desktop.app_bar_calls().size();
    ASSERT_TRUE(dock(bar, "left"));
    const auto calls = sim.desktop.app_bar_calls();
    ASSERT_EQ(calls.size(), calls_before + 4);
    // The removal for the closed holder carries only 48 and its handle; every other field is zero.
    EXPECT_EQ(calls[calls_before], (AppBarCall{platform::kAbmRemove, AppBarData{48, closed, 0, 0, {}, 0}}));
    EXPECT_EQ(calls[calls_before + 1].message, platform::kAbmNew);
    EXPECT_EQ(calls[calls_before + 1].sent.hwnd, bar);
    EXPECT_EQ(table.entries(), (std::map<platform::Hmonitor, platform::Hwnd>{{monitor, bar}}));
    // The first log line is the closed bar's own reservation, so the removal comes second.
    EXPECT_EQ(logged().at(1), fmt::format("[INFO] appbar remove ctrl={} mon={}", closed, monitor));
    EXPECT_EQ(logged().back(), reserve_line(bar, 36, 0, 36));
}

TEST_F(DockingTest, AReservationHeldByAnotherLivingBarIsLeftAlone) {
    const auto holder = add_bar({300, 500, 900, 536});
    ASSERT_TRUE(dock(holder, "full"));
    const auto other = add_bar({0, 36, 600, 72});  // its visible top at the new work area's top
    const auto calls_before = sim.desktop.app_bar_calls().size();
    // The check decides to reserve at diff 0, yet nothing is sent while a living bar holds the
    // monitor. The holder reserving itself again sends nothing either.
    reserve_if_docked(sim.platform(), table, other, kHeight);
    appbar_reserve(sim.platform(), table, holder, 36);
    EXPECT_EQ(sim.desktop.app_bar_calls().size(), calls_before);
    EXPECT_EQ(table.entries(), (std::map<platform::Hmonitor, platform::Hwnd>{{monitor, holder}}));
    EXPECT_EQ(
        logged().back(),
        fmt::format("[INFO] reserve_if_docked ctrl={} bar_top=36 work_top=36 diff=0 thr=10 \u2192 reserve",
                    other));
}

TEST_F(DockingTest, RedockingOnTheHeldMonitorRemovesThenReserves) {
    const auto bar = add_bar({300, 500, 900, 536});
    ASSERT_TRUE(dock(bar, "full"));
    ASSERT_TRUE(dock(bar, "left"));
    EXPECT_THAT(logged(), ElementsAre(reserve_line(bar, 36, 0, 36),
                                      fmt::format("[INFO] appbar remove ctrl={} mon={}", bar, monitor),
                                      reserve_line(bar, 36, 0, 36)));
    const auto calls = sim.desktop.app_bar_calls();
    // Seven calls: three for the first reservation, one removal and three for the new one.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[3], (AppBarCall{platform::kAbmRemove, AppBarData{48, bar, 0, 0, {}, 0}}));
    EXPECT_EQ(calls[6].sent.rc, (Rect{0, 0, 1921, 36})) << "a half-width dock still reserves the full width";
}

TEST_F(DockingTest, RemovingForABarWithoutAnEntrySendsAndLogsNothing) {
    const auto bar = add_bar({300, 500, 900, 536});
    // This bar has no table entry, so there is nothing to remove.
    appbar_remove(sim.platform(), table, bar);
    EXPECT_TRUE(sim.desktop.app_bar_calls().empty());
    EXPECT_TRUE(logged().empty());
}

TEST_F(DockingTest, TheThresholdDecidesOnBothSidesAndTheLineShowsTheSign) {
    // The threshold is 10 when unscaled or at 96 DPI, and 15 at 144. A top exactly at the
    // threshold in either direction reserves, and one pixel more skips.
    const struct {
        std::int32_t top;
        std::uint32_t dpi;
        bool reserves;
        std::string decision;
    } cases[] = {
        {10, 0, true, "bar_top=10 work_top=0 diff=10 thr=10 \u2192 reserve"},
        {11, 0, false, "bar_top=11 work_top=0 diff=11 thr=10 \u2192 skip"},
        {-10, 96, true, "bar_top=-10 work_top=0 diff=-10 thr=10 \u2192 reserve"},
        {-11, 96, false, "bar_top=-11 work_top=0 diff=-11 thr=10 \u2192 skip"},
        {15, 144, true, "bar_top=15 work_top=0 diff=15 thr=15 \u2192 reserve"},
        {16, 144, false, "bar_top=16 work_top=0 diff=16 thr=15 \u2192 skip"},
    };
    for (const auto& c : cases) {
        testing::SimWindowPlatform fresh;
        // A fresh platform and table give each case no registered appbars and an untouched work
        // area.
        AppbarTable fresh_table;
        // A monitor of DPI 0 makes the bar's DPI unknown, so the lengths go unscaled.
        const auto m = fresh.desktop.add_monitor({{0, 0, 1921, 1080}, kWork, c.dpi == 0 ? 0u : 96u});
        const auto bar =
            fresh.desktop.add_window({.title = u"bar", .rect = {0, c.top, 900, c.top + 40}, .dpi = c.dpi});
        reserve_if_docked(fresh.platform(), fresh_table, bar, kHeight);
        EXPECT_EQ(fresh.desktop.registered_app_bars().size(), c.reserves ? 1u : 0u) << c.decision;
        const auto lines = logged();
        ASSERT_FALSE(lines.empty());
        // The fixture keeps collecting log lines across cases. When reserving, the decision line
        // precedes the reserve line; otherwise it is the last line.
        const auto decision_line = c.reserves ? lines[lines.size() - 2] : lines.back();
        EXPECT_EQ(decision_line, fmt::format("[INFO] reserve_if_docked ctrl={} {}", bar, c.decision));
        if (c.reserves) {
            // Thickness follows the bar's DPI: 54 at 144, otherwise 36.
            const int thickness = c.dpi == 144 ? 54 : 36;
            EXPECT_EQ(lines.back(),
                      fmt::format("[INFO] appbar reserve ctrl={} mon={} thick={} rcWork.top 0->{}", bar, m,
                                  thickness, thickness));
        }
    }
}

TEST_F(DockingTest, TheCheckMeasuresTheVisibleTop) {
    // With a 9-pixel top frame, the window top of -9 gives a visible top of 0, which is what the
    // check compares.
    const auto bar =
        sim.desktop.add_window({.title = u"bar", .rect = {0, -9, 900, 40}, .frame = {8, 9, 8, 8}});
    reserve_if_docked(sim.platform(), table, bar, kHeight);
    EXPECT_EQ(logged().front(),
              fmt::format(
                  "[INFO] reserve_if_docked ctrl={} bar_top=0 work_top=0 diff=0 thr=10 \u2192 reserve", bar));
}

TEST_F(DockingTest, AnUnreadableBarOrWorkAreaStopsTheCheckSilently) {
    const auto unreadable = add_bar({0, 0, 900, 36});
    sim.desktop.fail("get_window_rect", unreadable, OsError{5});
    // An unreadable bar rect ends the check before anything is logged.
    reserve_if_docked(sim.platform(), table, unreadable, kHeight);
    const auto bar = add_bar({0, 0, 900, 36});
    sim.desktop.fail("get_monitor_info", monitor, OsError{1461});
    // An unreadable work area ends the check silently in the same way.
    reserve_if_docked(sim.platform(), table, bar, kHeight);
    EXPECT_TRUE(logged().empty());
    EXPECT_TRUE(sim.desktop.app_bar_calls().empty());
}

TEST_F(DockingTest, DockingFailsWithoutAWorkAreaOrWhenTheMoveIsRefused) {
    const auto bar = add_bar({300, 500, 900, 536});
    // The refused SetWindowPos answers with the OS text.
    sim.desktop.fail("set_window_pos", bar, OsError{5});
    const auto refused = dock(bar, "full");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Access is denied. (0x80070005)");

    sim.desktop.fail("get_monitor_info", monitor, OsError{1461});
    const auto unreadable = dock(bar, "full");
    ASSERT_FALSE(unreadable);
    // A failed work area read answers with fixed text instead of OS text.
    EXPECT_EQ(unreadable.error(), "monitor info failed");
    // Neither failure reached the appbar messages or the table.
    EXPECT_TRUE(sim.desktop.app_bar_calls().empty());
    EXPECT_TRUE(table.entries().empty());
}

}  // namespace
}  // namespace nivolet::windows
