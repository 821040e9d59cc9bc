/*
 * Tests the simulated desktop's appbar messages on two side-by-side 1920 by 1080 monitors, each
 * with a work area that ends at 1040. Each test adds a window and registers it with kAbmNew. It
 * then sets or queries a position and checks the work areas and the registered bars that result.
 * kAbmRemove, or the window going away, should undo what the position took.
 */
#include <gtest/gtest.h>

#include "platform/sim/sim_desktop.h"
#include "platform/win32_constants.h"

// The simulated shell's appbar registry, which the docking rules are tested against.
namespace nivolet::platform::sim {
namespace {

class SimAppBarTest : public ::testing::Test {
protected:
    SimAppBarTest() {
        left = desktop.add_monitor({{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96});
        right = desktop.add_monitor({{1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}, 96});
    }

    // Builds the message data for a bar on the top edge. Every call differs only in the window and
    // the rect passed in.
    AppBarData top_bar(Hwnd hwnd, Rect rc) { return {kAppBarDataSize, hwnd, 0x8051, kAbeTop, rc, 0}; }

    SimDesktop desktop;
    Hmonitor left = 0;
    Hmonitor right = 0;
};

TEST_F(SimAppBarTest, NewRegistersOnceAndOnlyARegisteredBarIsPositioned) {
    const auto bar = desktop.add_window({.title = u"bar", .rect = {0, 0, 1920, 36}});
    auto data = top_bar(bar, {0, 0, 1920, 36});
    // A set-position before registration returns 0 and leaves the work area's top at 0.
    EXPECT_EQ(desktop.sh_app_bar_message(kAbmSetPos, data), 0u) << "not registered yet";
    EXPECT_EQ(desktop.work_area(left).top, 0);
    EXPECT_EQ(desktop.sh_app_bar_message(kAbmNew, data), 1u);
    EXPECT_EQ(desktop.sh_app_bar_message(kAbmNew, data), 0u) << "already registered";
    EXPECT_EQ(desktop.registered_app_bars(), std::vector{bar});
}

TEST_F(SimAppBarTest, SetPosShrinksItsMonitorsWorkAreaAndRemoveGivesItBack) {
    const auto bar = desktop.add_window({.title = u"bar", .rect = {1920, 0, 3840, 36}});
    // The requested strip is 54 high though the window is 36. The work area's top then follows the
    // request, 54, not the window.
    auto data = top_bar(bar, {1920, 0, 3840, 54});
    desktop.sh_app_bar_message(kAbmNew, data);
    EXPECT_EQ(desktop.sh_app_bar_message(kAbmSetPos, data), 1u);
    EXPECT_EQ(desktop.work_area(right), (Rect{1920, 54, 3840, 1040}));
    EXPECT_EQ(desktop.work_area(left), (Rect{0, 0, 1920, 1040})) << "the other monitor keeps its work area";
    // get_monitor_info must report the same shrunken work area that work_area does.
    EXPECT_EQ(desktop.get_monitor_info(right)->work.top, 54);

    desktop.sh_app_bar_message(kAbmRemove, data);
    EXPECT_EQ(desktop.work_area(right), (Rect{1920, 0, 3840, 1040}));
    EXPECT_TRUE(desktop.registered_app_bars().empty());
}

TEST_F(SimAppBarTest, QueryPosMovesAProposalOffAStripAnotherBarHoldsOnTheSameEdge) {
    const auto first = desktop.add_window({.title = u"first", .rect = {0, 0, 1920, 36}});
    const auto second = desktop.add_window({.title = u"second", .rect = {0, 0, 1920, 36}});
    auto held = top_bar(first, {0, 0, 1920, 36});
    desktop.sh_app_bar_message(kAbmNew, held);
    desktop.sh_app_bar_message(kAbmSetPos, held);

    auto proposal = top_bar(second, {0, 0, 1920, 36});
    desktop.sh_app_bar_message(kAbmNew, proposal);
    EXPECT_EQ(desktop.sh_app_bar_message(kAbmQueryPos, proposal), 1u);
    // The proposal overlaps the first bar's strip from 0 to 36, so it is pushed down by that bar's
    // thickness, to 36 through 72.
    EXPECT_EQ(proposal.rc, (Rect{0, 36, 1920, 72}));

    auto elsewhere = top_bar(second, {1920, 0, 3840, 36});
    desktop.sh_app_bar_message(kAbmQueryPos, elsewhere);
    EXPECT_EQ(elsewhere.rc, (Rect{1920, 0, 3840, 36})) << "a strip on another monitor is no obstacle";
}

TEST_F(SimAppBarTest, AWindowThatGoesTakesItsRegistrationWithIt) {
    const auto bar = desktop.add_window({.title = u"bar", .rect = {0, 0, 1920, 36}});
    auto data = top_bar(bar, {0, 0, 1920, 36});
    desktop.sh_app_bar_message(kAbmNew, data);
    desktop.sh_app_bar_message(kAbmSetPos, data);
    ASSERT_EQ(desktop.work_area(left).top, 36);
    // Closing by message destroys the window, and its registration goes with it, giving the 36
    // pixels back to the work area.
    ASSERT_TRUE(desktop.post_message(bar, kWmClose, 0, 0));
    EXPECT_FALSE(desktop.is_window(bar));
    EXPECT_EQ(desktop.work_area(left).top, 0);
}

}  // namespace
}  // namespace nivolet::platform::sim
