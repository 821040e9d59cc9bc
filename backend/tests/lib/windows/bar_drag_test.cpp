/*
 * Tests dragging and collapsing a bar window on the simulated Win32 platform. begin_bar_drag gives
 * up the bar's appbar reservation in the AppbarTable, even when the cursor read fails. It then
 * stores the cursor's offset from the bar's top-left corner in a DragOffset. Each bar_drag_move
 * puts the corner at the cursor minus that offset. collapse_to_height shrinks a bar that has grown
 * well past its DPI-scaled height. Failed OS steps come back as the Win32 message text of their
 * OsError.
 */
#include "lib/windows/bar_drag.h"

#include <gtest/gtest.h>

#include "lib/windows/appbar.h"
#include "lib/windows/dpi_scaling.h"
#include "support/sim_window_platform.h"

namespace nivolet::windows {
namespace {

using platform::OsError;
using platform::Rect;
using platform::sim::SetWindowPosCall;

class BarDragTest : public ::testing::Test {
protected:
    // Every test starts with one 1920x1080 monitor at 96 DPI whose work area ends at 1040. The
    // handle is kept so the reservation test can read that work area back.
    BarDragTest() { monitor = sim.desktop.add_monitor({{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96}); }

    testing::SimWindowPlatform sim;
    AppbarTable table;
    // One DragOffset serves every bar, and it holds {0,0} until a drag begins.
    DragOffset drag;
    platform::Hmonitor monitor = 0;
};

TEST_F(BarDragTest, TheCursorKeepsItsGripOnTheBar) {
    const auto bar = sim.desktop.add_window({.title = u"bar", .rect = {200, 300, 1100, 336}});
    sim.desktop.set_cursor({300, 310});
    ASSERT_TRUE(begin_bar_drag(sim.platform(), table, drag, bar));
    // The grip is the cursor minus the bar's corner: {300-200, 310-300} = {100, 10}.
    EXPECT_EQ(drag.get(), (platform::Point{100, 10}));

    for (const platform::Point cursor : {platform::Point{500, 500}, platform::Point{-40, 5}}) {
        sim.desktop.set_cursor(cursor);
        ASSERT_TRUE(bar_drag_move(sim.platform(), drag, bar));
        // Each move sends only a position, the cursor minus the grip, so {500,500} gives
        // {400,490}. Width and height go as zero, yet the rectangle keeps its 900x36 size.
        EXPECT_EQ(sim.desktop.set_window_pos_calls().back(),
                  (SetWindowPosCall{bar, 0, cursor.x - 100, cursor.y - 10, 0, 0, 0x4015}));
    }
    // After the last move to {-40,5} the corner sits at {-140,-5}, so moves are not clamped to the
    // monitor.
    EXPECT_EQ(sim.desktop.window(bar)->rect, (Rect{-140, -5, 760, 31}));
}

TEST_F(BarDragTest, OnePairServesEveryBarAndStartsAtZero) {
    const auto first = sim.desktop.add_window({.title = u"a", .rect = {0, 0, 900, 36}});
    const auto second = sim.desktop.add_window({.title = u"b", .rect = {0, 100, 900, 136}});
    sim.desktop.set_cursor({50, 60});
    ASSERT_TRUE(bar_drag_move(sim.platform(), drag, first));
    EXPECT_EQ(sim.desktop.window(first)->rect.left, 50) << "before any drag the corner jumps to the cursor";
    EXPECT_EQ(sim.desktop.window(first)->rect.top, 60);

    sim.desktop.set_cursor({30, 120});
    // The second bar's corner is {0,100}, so this drag stores {30,20} and replaces the earlier
    // grip.
    ASSERT_TRUE(begin_bar_drag(sim.platform(), table, drag, second));
    sim.desktop.set_cursor({400, 400});
    // 400-30 = 370 and 400-20 = 380, even though the offset was measured on a different bar.
    ASSERT_TRUE(bar_drag_move(sim.platform(), drag, first));
    EXPECT_EQ(sim.desktop.window(first)->rect.left, 370) << "the move uses the pair of the latest drag";
    EXPECT_EQ(sim.desktop.window(first)->rect.top, 380);
}

TEST_F(BarDragTest, StartingADragGivesTheReservationUpEvenWhenTheCursorCannotBeRead) {
    const auto bar = sim.desktop.add_window({.title = u"bar", .rect = {0, 0, 1920, 36}});
    // Reserving 36 pixels pushes the monitor's work area top from 0 to 36, and the checks below
    // watch that being undone.
    appbar_reserve(sim.platform(), table, bar, 36);
    ASSERT_EQ(sim.desktop.work_area(monitor).top, 36);
    sim.desktop.fail("get_cursor_pos", 0, OsError{5});
    const auto started = begin_bar_drag(sim.platform(), table, drag, bar);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), "Access is denied. (0x80070005)");
    // The failed start still leaves the table empty and the work area restored, with an appbar
    // removal as the last message sent.
    EXPECT_TRUE(table.entries().empty());
    EXPECT_EQ(sim.desktop.work_area(monitor).top, 0);
    EXPECT_EQ(sim.desktop.app_bar_calls().back().message, platform::kAbmRemove);
}

TEST_F(BarDragTest, UnreadableOrRefusedStepsAnswerTheirWin32Text) {
    const auto bar = sim.desktop.add_window({.title = u"bar", .rect = {0, 0, 900, 36}});
    sim.desktop.fail("get_window_rect", bar, OsError{5});
    EXPECT_EQ(begin_bar_drag(sim.platform(), table, drag, bar).error(), "Access is denied. (0x80070005)");
    EXPECT_EQ(collapse_to_height(sim.platform(), bar, kBarHeight).error(), "Access is denied. (0x80070005)");
    // A handle that names no window fails the move with the invalid-handle text.
    EXPECT_EQ(bar_drag_move(sim.platform(), drag, 0x999).error(), "Invalid window handle. (0x80070578)");
    sim.desktop.fail("get_cursor_pos", 0, OsError{5});
    EXPECT_EQ(bar_drag_move(sim.platform(), drag, bar).error(), "Access is denied. (0x80070005)");
}

TEST_F(BarDragTest, CollapsingFoldsOnlyABarTallerThanItsHeightAndSlack) {
    // A bar folds only when its height exceeds the scaled bar height plus 16 pixels, and those 16
    // do not scale. At 96 DPI, 52 = 36+16 stays and 53 folds; at 144, 70 = 54+16 stays and 71
    // folds; at 120, 61 = 45+16 stays. A shorter bar of 20 is never grown, and DPI 0 behaves like
    // 96.
    const struct {
        std::uint32_t dpi;
        std::int32_t height;
        std::optional<std::int32_t> folded;
    } cases[] = {{96, 52, std::nullopt},  {96, 53, 36},  {96, 20, std::nullopt},
                 {144, 70, std::nullopt}, {144, 71, 54}, {120, 61, std::nullopt},
                 {120, 62, 45},           {0, 53, 36}};
    for (const auto& c : cases) {
        // Each case gets a fresh platform, so the recorded SetWindowPos calls start empty and the
        // bar sits on a monitor of the case's DPI.
        testing::SimWindowPlatform fresh;
        fresh.desktop.add_monitor({{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, c.dpi});
        const auto bar = fresh.desktop.add_window({.title = u"bar", .rect = {40, 70, 940, 70 + c.height}});
        ASSERT_TRUE(collapse_to_height(fresh.platform(), bar, kBarHeight));
        const auto calls = fresh.desktop.set_window_pos_calls();
        if (!c.folded) {
            EXPECT_TRUE(calls.empty()) << c.dpi << " " << c.height;
            continue;
        }
        // The fold keeps the left edge, the top and the 900 width, and sends only the new size.
        EXPECT_EQ(calls, (std::vector{SetWindowPosCall{bar, 0, 0, 0, 900, *c.folded, 0x16}})) << c.dpi;
        EXPECT_EQ(fresh.desktop.window(bar)->rect, (Rect{40, 70, 940, 70 + *c.folded}));
    }
}

}  // namespace
}  // namespace nivolet::windows
