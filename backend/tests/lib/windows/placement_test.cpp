/*
 * Drives follow_below_blocking and attach_below_blocking on a simulated desktop and checks the
 * SetWindowPos calls they make. It also checks the window's final rectangle, its focus and
 * stacking, and the rectangle they answer. Follow sends one posted move without activating, then
 * waits on the simulated clock for the move to show, bounded by kPostedMoveLimit; attach restores,
 * moves, raises and activates. Most cases build a fresh platform of their own, so each inspects
 * only its own run's calls.
 */
#include "lib/windows/placement.h"

#include <gtest/gtest.h>

#include "lib/windows/posted_move.h"
#include "support/sim_window_platform.h"

namespace nivolet::windows {
namespace {

using platform::OsError;
using platform::sim::SetWindowPosCall;

// The error text expected when a fill follow is given a handle that was never added.
const std::string kInvalidWindowHandleText = "Invalid window handle. (0x80070578)";

// The worked desktop: a bar (100, 0)-(1000, 36) at 96 DPI without an invisible frame, a target with
// insets 7, 0, 7, 7 at (500, 300)-(1300, 900), a work area ending at 1040.
class PlacementTest : public ::testing::Test {
protected:
    // A work area ending at 1040, with the bar at 96 DPI, makes a fill land at (93, 34) sized 914
    // x 1013.
    PlacementTest() {
        monitor = sim.desktop.add_monitor({{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96});
        bar = sim.desktop.add_window({.title = u"bar", .rect = {100, 0, 1000, 36}});
        target = sim.desktop.add_window(
            {.title = u"target", .rect = {500, 300, 1300, 900}, .frame = {7, 0, 7, 7}});
    }

    // Both helpers default alignment to left, which a fill ignores.
    std::expected<WindowRect, std::string> follow(std::string_view size_mode,
                                                  std::string_view align = "left") {
        return follow_below_blocking(sim.platform(), target, bar, size_mode, align);
    }
    std::expected<WindowRect, std::string> attach(std::string_view size_mode,
                                                  std::string_view align = "left") {
        return attach_below_blocking(sim.platform(), target, bar, size_mode, align);
    }

    testing::SimWindowPlatform sim;
    platform::Hmonitor monitor = 0;
    platform::Hwnd bar = 0;
    platform::Hwnd target = 0;
};

// Fill sends x 93, y 34 and the full 914 x 1013. Keep sends a zero size, with flags that differ
// from fill's 0x4014 only in the low bit. "Keep" is not the keep text, so that case fills and its
// right alignment has no effect.
TEST_F(PlacementTest, FollowMovesOnceWithoutRaisingOrActivating) {
    const struct {
        const char* size_mode;
        const char* align;
        SetWindowPosCall move;
    } cases[] = {
        {"fill", "left", {0, 0, 93, 34, 914, 1013, 0x4014}},
        {"keep", "left", {0, 0, 93, 34, 0, 0, 0x4015}},
        {"keep", "center", {0, 0, 150, 34, 0, 0, 0x4015}},
        {"keep", "right", {0, 0, 207, 34, 0, 0, 0x4015}},
        {"Keep", "right", {0, 0, 93, 34, 914, 1013, 0x4014}},
    };
    for (const auto& c : cases) {
        testing::SimWindowPlatform fresh;
        fresh.desktop.add_monitor({{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96});
        const auto b = fresh.desktop.add_window({.title = u"bar", .rect = {100, 0, 1000, 36}});
        const auto t =
            fresh.desktop.add_window({.title = u"t", .rect = {500, 300, 1300, 900}, .frame = {7, 0, 7, 7}});
        const auto answer = follow_below_blocking(fresh.platform(), t, b, c.size_mode, c.align);
        ASSERT_TRUE(answer) << answer.error();

        // The table can't know this run's target handle, so it is filled in here.
        auto expected = c.move;
        expected.hwnd = t;
        EXPECT_EQ(fresh.desktop.set_window_pos_calls(), std::vector{expected})
            << c.size_mode << " " << c.align;
        const auto rect = fresh.desktop.window(t)->rect;
        EXPECT_EQ(*answer, window_rect_of(rect));
        EXPECT_EQ(rect.left, c.move.x);
        // No window became foreground and the stacking is still bar then target, so the move
        // neither activated nor raised anything.
        EXPECT_EQ(fresh.desktop.foreground(), 0);
        EXPECT_EQ(fresh.desktop.z_order(), (std::vector{b, t}));
    }
}

// post_moves_late holds each posted move until the simulated clock has advanced by c.late. The
// wait must end within one check interval after the move shows, or at kPostedMoveLimit when it
// never does. The answer is where the target is at that moment.
TEST_F(PlacementTest, AFollowAnswersWhereTheTargetIsOnceItsPostedMoveHasTakenEffect) {
    const platform::Rect before{500, 300, 1300, 900};
    const struct {
        const char* size_mode;
        std::chrono::milliseconds late;
        platform::Rect answered;
    } cases[] = {
        {"fill", std::chrono::milliseconds(0), {93, 34, 93 + 914, 34 + 1013}},
        {"fill", std::chrono::milliseconds(13), {93, 34, 93 + 914, 34 + 1013}},
        {"keep", std::chrono::milliseconds(40), {93, 34, 93 + 800, 34 + 600}},
        {"fill", kPostedMoveLimit - kPostedMoveCheckEvery, {93, 34, 93 + 914, 34 + 1013}},
        // a hung window: the bound ends the wait, and the answer is where the window still is
        {"fill", std::chrono::hours(1), before},
        {"keep", std::chrono::hours(1), before},
    };
    for (const auto& c : cases) {
        testing::SimWindowPlatform fresh;
        fresh.desktop.add_monitor({{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96});
        const auto b = fresh.desktop.add_window({.title = u"bar", .rect = {100, 0, 1000, 36}});
        const auto t = fresh.desktop.add_window({.title = u"t", .rect = before, .frame = {7, 0, 7, 7}});
        // Set before the call, so the single posted move it makes is the one held back.
        fresh.desktop.post_moves_late(t, c.late, fresh.clock);
        const auto started = fresh.clock.monotonic_now();

        const auto answer = follow_below_blocking(fresh.platform(), t, b, c.size_mode, "left");
        ASSERT_TRUE(answer) << answer.error();
        const auto waited = fresh.clock.monotonic_now() - started;
        EXPECT_EQ(*answer, window_rect_of(c.answered)) << c.size_mode << " " << c.late.count();
        // The wait can't end before the move is visible or the bound is reached, and it ends at
        // the first check after that.
        EXPECT_GE(waited, std::min<std::chrono::nanoseconds>(c.late, kPostedMoveLimit));
        EXPECT_LT(waited,
                  std::min<std::chrono::nanoseconds>(c.late, kPostedMoveLimit) + kPostedMoveCheckEvery)
            << c.size_mode << " " << c.late.count();
        // Waiting never resends the move.
        EXPECT_EQ(fresh.desktop.set_window_pos_calls().size(), 1u);
    }
}

// A fill counts as placed only when the corner is at the asked point and the size shows the move,
// by reaching 914 x 1013 or by changing. The hook plays windows that apply the corner first or
// that shrink the asked size, here by 4 and 9 to 910 x 1004.
TEST_F(PlacementTest, AFilledWindowCountsAsPlacedOnceItsSizeShowsTheMoveToo) {
    using std::chrono::milliseconds;
    const struct {
        const char* name;
        bool corner_first;  // the corner moves at once, the size when the window gets to it
        bool rounds;        // sized in character cells: the asked size less what fills no cell
        platform::Rect before;
        WindowRect answered;
        std::chrono::nanoseconds waited;
    } cases[] = {
        {"the corner before the size",
         true,
         false,
         {500, 300, 1300, 900},
         {93, 34, 914, 1013},
         milliseconds(30)},
        {"a rounded size", false, true, {500, 300, 1300, 900}, {93, 34, 910, 1004}, milliseconds(30)},
        // already at the size it rounds the asked one to: nothing but the bound tells the move has shown
        {"a rounded size it has already",
         false,
         true,
         {500, 300, 1410, 1304},
         {93, 34, 910, 1004},
         kPostedMoveLimit},
    };
    for (const auto& c : cases) {
        testing::SimWindowPlatform fresh;
        fresh.desktop.add_monitor({{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96});
        const auto b = fresh.desktop.add_window({.title = u"bar", .rect = {100, 0, 1000, 36}});
        // In the third case the target starts 1410 - 500 = 910 by 1304 - 300 = 1004, already the
        // rounded size.
        const auto t = fresh.desktop.add_window({.title = u"t", .rect = c.before, .frame = {7, 0, 7, 7}});
        fresh.desktop.post_moves_late(t, milliseconds(30), fresh.clock);
        // The hook reacts only to posted moves that change position. Its own two calls, one
        // synchronous with no size and one posted with no move, therefore never re-enter it.
        fresh.desktop.on_set_window_pos([&](const SetWindowPosCall& call) {
            if ((call.flags & (platform::kSwpAsyncWindowPos | platform::kSwpNoMove)) !=
                platform::kSwpAsyncWindowPos)
                return;
            // The corner is applied at once, so the wait must go on until the posted size lands at
            // 30 ms.
            if (c.corner_first) {
                (void)fresh.desktop.set_window_pos(
                    call.hwnd, 0, call.x, call.y, 0, 0,
                    platform::kSwpNoSize | platform::kSwpNoZOrder | platform::kSwpNoActivate);
            }
            // This second posted move is also held 30 ms and resizes the window; the answer is
            // that rounded size, not the asked one.
            if (c.rounds) {
                (void)fresh.desktop.set_window_pos(call.hwnd, 0, 0, 0, call.cx - 4, call.cy - 9,
                                                   platform::kSwpAsyncWindowPos | platform::kSwpNoMove |
                                                       platform::kSwpNoZOrder | platform::kSwpNoActivate);
            }
        });
        const auto started = fresh.clock.monotonic_now();
        const auto answer = follow_below_blocking(fresh.platform(), t, b, "fill", "left");
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(*answer, c.answered) << c.name;
        const auto waited = fresh.clock.monotonic_now() - started;
        EXPECT_GE(waited, c.waited) << c.name;
        EXPECT_LT(waited, c.waited + kPostedMoveCheckEvery) << c.name;
    }
}

// Attach restores the minimised window and moves it, keeping its 800 x 600 size, to x = 100 + 114
// - 7 = 207. Its last call carries flags 0x11 rather than follow's 0x4015, and the target ends
// foreground and first in the z order.
TEST_F(PlacementTest, AttachRestoresRaisesAndActivatesTheTarget) {
    sim.desktop.show_window(target, platform::kSwMinimize);
    ASSERT_TRUE(sim.desktop.window(target)->minimized);

    const auto answer = attach("keep", "right");
    ASSERT_TRUE(answer) << answer.error();
    const auto window = *sim.desktop.window(target);
    EXPECT_FALSE(window.minimized);
    EXPECT_EQ(window.rect, (platform::Rect{207, 34, 1007, 634}));
    EXPECT_EQ(*answer, (WindowRect{207, 34, 800, 600}));
    EXPECT_EQ(sim.desktop.set_window_pos_calls().back(), (SetWindowPosCall{target, 0, 207, 34, 0, 0, 0x11}));
    EXPECT_EQ(sim.desktop.foreground(), target);
    EXPECT_EQ(sim.desktop.z_order().front(), target);
}

// A work area ending at 100 lies above the bar's bottom, yet the height is the floor 120 plus the
// bottom inset 7. When the monitor can't be read the height is 800 + 7.
TEST_F(PlacementTest, AWorkAreaTooShortStillGivesTheMinimumHeightAndAnUnreadableOneGives800) {
    const struct {
        bool monitor_readable;
        std::int32_t work_bottom;
        std::int32_t height;
    } cases[] = {{true, 100, 127}, {false, 1040, 807}};
    for (const auto& c : cases) {
        testing::SimWindowPlatform fresh;
        const auto m = fresh.desktop.add_monitor({{0, 0, 1920, 1080}, {0, 0, 1920, c.work_bottom}, 96});
        if (!c.monitor_readable) fresh.desktop.fail("get_monitor_info", m, OsError{1461});
        const auto b = fresh.desktop.add_window({.title = u"bar", .rect = {100, 0, 1000, 36}});
        const auto t =
            fresh.desktop.add_window({.title = u"t", .rect = {500, 300, 1300, 900}, .frame = {7, 0, 7, 7}});
        ASSERT_TRUE(follow_below_blocking(fresh.platform(), t, b, "fill", "left"));
        EXPECT_EQ(fresh.desktop.set_window_pos_calls().back().cy, c.height) << c.work_bottom;
    }
}

// The bar sits on the 144 DPI monitor and the target on the 96 DPI one. The offset and bar frame
// use 144 DPI, and the work area bottom 1040 is that of the monitor under the bar's middle. Only
// the insets come from the target, giving height 1040 - 61 + 7 = 986.
TEST_F(PlacementTest, EveryLengthUsesTheBarsDpiAndTheBarsVisibleFrame) {
    testing::SimWindowPlatform mixed;
    mixed.desktop.add_monitor({{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 144});
    mixed.desktop.add_monitor({{1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}, 96});
    const auto b =
        mixed.desktop.add_window({.title = u"bar", .rect = {92, 10, 1008, 71}, .frame = {8, 1, 8, 8}});
    const auto t =
        mixed.desktop.add_window({.title = u"t", .rect = {2000, 300, 2800, 900}, .frame = {7, 0, 7, 7}});
    ASSERT_TRUE(follow_below_blocking(mixed.platform(), t, b, "fill", "left"));
    // L = 100, W = 900, Y = 10 + 51 (the bar's rectangle top plus the offset at 144 DPI).
    EXPECT_EQ(mixed.desktop.set_window_pos_calls().back(),
              (SetWindowPosCall{t, 0, 93, 61, 914, 1040 - 61 + 7, 0x4014}));
}

// Each case arranges one failure and expects the error text of the step where it surfaces: a fixed
// text for some reads, and the OS text for a failed second bar read in attach or a refused follow
// move. Keep answers 'failed to read target rect' for a missing target. A fill follow answers the
// invalid handle text, and a fill attach the same text as an unreadable target after placement.
TEST_F(PlacementTest, FailuresAnswerTheTextsOfTheirStep) {
    // A handle never added to the desktop.
    const platform::Hwnd no_window = 0x7777;
    const struct {
        const char* name;
        std::function<void(testing::SimWindowPlatform&, platform::Hwnd bar, platform::Hwnd target)> arrange;
        bool attach;
        const char* size_mode;
        bool use_no_window;
        std::string error;
    } cases[] = {
        {"bar unreadable", [](auto& s, auto b, auto) { s.desktop.fail("get_window_rect", b, OsError{5}); },
         false, "fill", false, "failed to read controller rect"},
        {"bar unreadable on the second read",
         [](auto& s, auto b, auto) { s.desktop.fail("get_window_rect", b, OsError{5}, 1); }, true, "fill",
         false, "Access is denied. (0x80070005)"},
        {"keep without a target", [](auto&, auto, auto) {}, false, "keep", true,
         "failed to read target rect"},
        {"keep attach without a target", [](auto&, auto, auto) {}, true, "keep", true,
         "failed to read target rect"},
        {"fill follow without a target", [](auto&, auto, auto) {}, false, "fill", true,
         kInvalidWindowHandleText},
        {"fill attach without a target", [](auto&, auto, auto) {}, true, "fill", true, "failed to read rect"},
        {"follow refused", [](auto& s, auto, auto t) { s.desktop.fail("set_window_pos", t, OsError{5}); },
         false, "keep", false, "Access is denied. (0x80070005)"},
        {"target unreadable after placement",
         [](auto& s, auto, auto t) { s.desktop.fail("get_window_rect", t, OsError{5}, 3); }, false, "keep",
         false, "failed to read rect"},
    };
    for (const auto& c : cases) {
        testing::SimWindowPlatform fresh;
        fresh.desktop.add_monitor({{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96});
        const auto b = fresh.desktop.add_window({.title = u"bar", .rect = {100, 0, 1000, 36}});
        // This target has no insets; the cases test failures, not geometry.
        const auto t = fresh.desktop.add_window({.title = u"t", .rect = {500, 300, 1300, 900}});
        // The failure is arranged after both windows exist, so it can name their handles.
        c.arrange(fresh, b, t);
        const auto target_handle = c.use_no_window ? no_window : t;
        const auto answer =
            c.attach ? attach_below_blocking(fresh.platform(), target_handle, b, c.size_mode, "left")
                     : follow_below_blocking(fresh.platform(), target_handle, b, c.size_mode, "left");
        ASSERT_FALSE(answer) << c.name;
        EXPECT_EQ(answer.error(), c.error) << c.name;
    }
}

// Refused moves don't fail an attach: it answers the unchanged 500, 300, 800 x 600 rect, no
// SetWindowPos call is recorded, and the target still becomes foreground. The same refusal makes a
// follow answer the OS error instead.
TEST_F(PlacementTest, AnAttachWhoseMovesAreRefusedAnswersTheUnchangedRectangle) {
    sim.desktop.fail("set_window_pos", target, OsError{5});
    const auto answer = attach("fill");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, (WindowRect{500, 300, 800, 600}));
    EXPECT_TRUE(sim.desktop.set_window_pos_calls().empty());
    EXPECT_EQ(sim.desktop.foreground(), target);
}

}  // namespace
}  // namespace nivolet::windows
