/*
 * Tests the slide that attach plays before its final move: the rounding and eased progress it
 * uses, the rule deciding whether a slide is needed, and the frames it sends on the simulated
 * clock. Frames are SetWindowPos calls carrying kFrameFlags that move only the corner, each
 * followed by a 16 ms sleep within a 220 ms run. A final move then puts the window at its
 * placement, and the window is activated.
 */
#include "lib/windows/slide.h"

#include <gtest/gtest.h>

#include <chrono>

#include "lib/windows/placement.h"
#include "support/sim_window_platform.h"

namespace nivolet::windows {
namespace {

using namespace std::chrono_literals;
using platform::sim::SetWindowPosCall;

// The flags of slide frames, which tell them apart from the final move's 0x10 or 0x11.
constexpr std::uint32_t kFrameFlags = 0x415;

TEST(Slide, RoundsHalvesAwayFromZero) {
    const struct {
        double value;
        std::int32_t rounded;
    } cases[] = {{2.5, 3},  {-2.5, -3}, {0.5, 1},        {-0.5, -1},
                 {0.49, 0}, {-0.49, 0}, {-82.4984, -82}, {7.0, 7}};
    for (const auto& c : cases) EXPECT_EQ(round_half_away_from_zero(c.value), c.rounded) << c.value;
}

// The values match a cubic ease-out over 0.22 s, 1 - (1 - t / 0.22)^3: at half time that is 1 -
// 0.5^3 = 0.875, and at 16 ms about 0.2027.
TEST(Slide, EasesOutFromNothingToEverything) {
    EXPECT_DOUBLE_EQ(slide_progress(0.0), 0.0);
    EXPECT_DOUBLE_EQ(slide_progress(0.22), 1.0);
    EXPECT_DOUBLE_EQ(slide_progress(0.11), 1.0 - 0.125);
    EXPECT_GT(slide_progress(0.016), 0.016 / 0.22);  // ahead of a linear move: it eases out
}

// A slide is needed when a compared value differs by more than 3. The first case differs by 3 in
// each of 100, 100, 500 and 400, while 104, 96, 504 and 396 each differ by 4. Keep compares only
// the corner, so its zero sizes don't count.
TEST(Slide, ComparesSizeOnlyWhenFilling) {
    const platform::Rect current{100, 100, 600, 500};
    const struct {
        Placement final;
        SizeMode mode;
        bool slides;
    } cases[] = {
        {{103, 97, 503, 397}, SizeMode::fill, false}, {{104, 100, 500, 400}, SizeMode::fill, true},
        {{100, 96, 500, 400}, SizeMode::fill, true},  {{100, 100, 504, 400}, SizeMode::fill, true},
        {{100, 100, 500, 396}, SizeMode::fill, true}, {{100, 100, 0, 0}, SizeMode::keep, false},
        {{97, 103, 0, 0}, SizeMode::keep, false},     {{96, 100, 0, 0}, SizeMode::keep, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(needs_slide(current, c.final, c.mode), c.slides)
            << c.final.x << "," << c.final.y << " " << c.final.width << "x" << c.final.height;
    }
}

// The worked desktop: a bar (100, 0)-(1000, 36) at 96 DPI, a target with insets 7, 0, 7, 7 and a work
// area ending at 1040, so that a fill goes to (93, 34) sized 914 x 1013.
class SlideTest : public ::testing::Test {
protected:
    SlideTest() {
        sim.desktop.add_monitor({{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96});
        bar = sim.desktop.add_window({.title = u"bar", .rect = {100, 0, 1000, 36}});
    }

    platform::Hwnd add_target(platform::Rect rect) {
        return sim.desktop.add_window({.title = u"target", .rect = rect, .frame = {7, 0, 7, 7}});
    }

    // Only this target's calls with frame flags, which leaves out the final move.
    std::vector<SetWindowPosCall> frames(platform::Hwnd target) {
        std::vector<SetWindowPosCall> found;
        for (const auto& call : sim.desktop.set_window_pos_calls()) {
            if (call.hwnd == target && call.flags == kFrameFlags) found.push_back(call);
        }
        return found;
    }

    testing::SimWindowPlatform sim;
    platform::Hwnd bar = 0;
};

TEST_F(SlideTest, FramesFollowTheClockEvery16MsUntil220MsThenTheFinalMove) {
    const auto target = add_target({500, 300, 1300, 900});
    ASSERT_TRUE(attach_below_blocking(sim.platform(), target, bar, "fill", "left"));

    const auto slide = frames(target);
    ASSERT_EQ(slide.size(), 14u);  // at 0, 16, ..., 208 ms
    EXPECT_EQ(slide.front().x, 500);
    EXPECT_EQ(slide.front().y, 300);
    EXPECT_EQ(slide[1].x, 418);  // 16 ms: p = 0.2027, -82.498 rounds to -82
    EXPECT_EQ(slide[1].y, 246);
    // At 96 ms p is about 0.821, so x = 500 - 407 * 0.821 ≈ 165.9 and y = 300 - 266 * 0.821 ≈
    // 81.6, which round to 166 and 82.
    EXPECT_EQ(slide[6].x, 166);  // 96 ms
    EXPECT_EQ(slide[6].y, 82);
    for (std::size_t i = 1; i < slide.size(); ++i) {
        EXPECT_LE(slide[i].x, slide[i - 1].x);
        EXPECT_LE(slide[i].y, slide[i - 1].y);
        // Frames never resize: cx stays 0 and the size arrives with the final move.
        EXPECT_EQ(slide[i].cx, 0);
        EXPECT_EQ(slide[i].insert_after, 0);
    }
    // One sleep follows each frame; the last takes the clock to 224 ms, past 220, so the final
    // move comes instead of a fifteenth frame.
    EXPECT_EQ(sim.clock.sleeps(), std::vector<std::chrono::nanoseconds>(14, 16ms));

    const auto last = sim.desktop.set_window_pos_calls().back();
    // The final move carries the full fill size with flags 0x10, and the target is activated after
    // it.
    EXPECT_EQ(last, (SetWindowPosCall{target, 0, 93, 34, 914, 1013, 0x10}));
    EXPECT_EQ(sim.desktop.foreground(), target);
}

TEST_F(SlideTest, NoSlideWithinThreePixelsButTheFinalMoveAndActivationStillHappen) {
    // The start 96, 31, 911 x 1010 is exactly 3 off the fill placement in every value, which is
    // within the threshold.
    const auto target = add_target({96, 31, 96 + 911, 31 + 1010});
    ASSERT_TRUE(attach_below_blocking(sim.platform(), target, bar, "fill", "left"));
    EXPECT_TRUE(frames(target).empty());
    EXPECT_TRUE(sim.clock.sleeps().empty());
    EXPECT_EQ(sim.desktop.set_window_pos_calls().back(),
              (SetWindowPosCall{target, 0, 93, 34, 914, 1013, 0x10}));
    EXPECT_EQ(sim.desktop.foreground(), target);
    EXPECT_EQ(sim.desktop.z_order().front(), target);
}

TEST_F(SlideTest, ASizeOnlyDifferenceSlidesInPlaceForTheWholeDuration) {
    // The corner already matches but the size differs, so a fill slides for all 14 frames with a
    // fixed corner and gets 914 x 1013 only from the final move.
    const auto target = add_target({93, 34, 93 + 500, 34 + 400});
    ASSERT_TRUE(attach_below_blocking(sim.platform(), target, bar, "fill", "left"));
    const auto slide = frames(target);
    ASSERT_EQ(slide.size(), 14u);
    for (const auto& frame : slide) {
        EXPECT_EQ(frame.x, 93);
        EXPECT_EQ(frame.y, 34);
    }
    EXPECT_EQ(sim.desktop.window(target)->rect, (platform::Rect{93, 34, 93 + 914, 34 + 1013}));
}

// A frame's own duration counts toward the 220 ms: a 60 ms first move ends the slide after one
// frame, while 59 ms leaves room for more. The target has no insets, so keep's final left is 100.
TEST_F(SlideTest, AFrameThatTakes60MsEndsTheSlideAndOneThatTakes59DoesNot) {
    const struct {
        std::chrono::milliseconds first_move;
        std::size_t frames;
    } cases[] = {{60ms, 1}, {59ms, 12}};
    for (const auto& c : cases) {
        testing::SimWindowPlatform run;
        run.desktop.add_monitor({{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96});
        const auto slow_bar = run.desktop.add_window({.title = u"bar", .rect = {100, 0, 1000, 36}});
        const auto target = run.desktop.add_window({.title = u"t", .rect = {500, 300, 1300, 900}});
        bool first = true;
        run.desktop.on_set_window_pos([&](const SetWindowPosCall& call) {
            // std::exchange makes only the first frame slow.
            if (call.flags == kFrameFlags && std::exchange(first, false))
                run.clock.sleep_for(c.first_move);  // the move itself takes that long
        });
        ASSERT_TRUE(attach_below_blocking(run.platform(), target, slow_bar, "keep", "left"));

        std::size_t count = 0;
        for (const auto& call : run.desktop.set_window_pos_calls()) count += call.flags == kFrameFlags;
        // 59 ms: no sleep after the slow frame, then eleven more at 59, 75, ..., 219 ms.
        EXPECT_EQ(count, c.frames) << c.first_move.count();
        // A keep attach ends with flags 0x11 rather than fill's 0x10.
        EXPECT_EQ(run.desktop.set_window_pos_calls().back().flags, 0x11u);
        EXPECT_EQ(run.desktop.window(target)->rect.left, 100);
    }
}

}  // namespace
}  // namespace nivolet::windows
