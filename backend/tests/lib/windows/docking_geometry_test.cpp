/*
 * Tests the pure geometry behind docking: placement rectangles per dock mode, DPI scaling of the
 * bar height and the dock threshold, the docked test and the reserved strip. Each function here
 * maps numbers to numbers without the platform.
 */
#include "lib/windows/docking_geometry.h"

#include <gtest/gtest.h>

namespace nivolet::windows {
namespace {

TEST(DockingGeometry, HalvesOfAnOddWorkAreaGiveTheRightHalfTheExtraPixel) {
    // Left takes floor(width/2), so 1921 gives 960, and right starts 960 later with 961. Mode
    // names match only in lower case; any other text, including empty, docks full width. Negative
    // monitor origins work the same way.
    const struct {
        platform::Rect work;
        const char* mode;
        std::int32_t x;
        std::int32_t width;
    } cases[] = {
        {{0, 0, 1921, 1040}, "left", 0, 960},       {{0, 0, 1921, 1040}, "right", 960, 961},
        {{0, 0, 1921, 1040}, "full", 0, 1921},      {{-1921, 40, 0, 1080}, "left", -1921, 960},
        {{-1921, 40, 0, 1080}, "right", -961, 961}, {{100, 0, 1380, 1024}, "full", 100, 1280},
        {{0, 0, 1921, 1040}, "Left", 0, 1921},      {{0, 0, 1921, 1040}, "RIGHT", 0, 1921},
        {{0, 0, 1921, 1040}, "", 0, 1921},          {{0, 0, 1921, 1040}, "centre", 0, 1921},
    };
    for (const auto& c : cases) {
        const auto place = dock_rect(c.work, parse_dock_mode(c.mode), 36, {});
        EXPECT_EQ(place, (Placement{c.x, c.work.top, c.width, 36})) << c.mode << " at " << c.work.left;
    }
}

TEST(DockingGeometry, TheVisibleFrameIsWhatIsPlaced) {
    // The frame {8,1,8,8} is added around the visible area: x is 0-8, y is 40-1, width is 960+16 =
    // 976 and height is 54+1+8 = 63.
    EXPECT_EQ(dock_rect({0, 40, 1920, 1080}, DockMode::left, 54, {8, 1, 8, 8}),
              (Placement{-8, 39, 976, 63}));
}

TEST(DockingGeometry, HeightAndThresholdScaleWithTheBarsDpi) {
    // Scaling is length*dpi/96 with halves dropped: 10 at 120 is 12.5 and gives 12, and at 168 it
    // is 17.5 and gives 17. DPI 0 leaves lengths unscaled.
    const struct {
        std::uint32_t dpi;
        std::int32_t height;
        std::int32_t threshold;
    } cases[] = {{144, 54, 15}, {120, 45, 12}, {96, 36, 10}, {0, 36, 10}, {168, 63, 17}};
    for (const auto& c : cases) {
        EXPECT_EQ(scale_by_dpi(kBarHeight, c.dpi), c.height) << c.dpi;
        EXPECT_EQ(scale_by_dpi(kDockThreshold, c.dpi), c.threshold) << c.dpi;
    }
}

TEST(DockingGeometry, DockedMeansWithinTheThresholdOnEitherSide) {
    const struct {
        std::int32_t difference;
        bool docked;
    } cases[] = {{0, true}, {10, true}, {-10, true}, {11, false}, {-11, false}, {-36, false}};
    // A bar counts as docked when the absolute difference is at most the threshold, whatever its
    // sign.
    for (const auto& c : cases) EXPECT_EQ(counts_as_docked(c.difference, 10), c.docked) << c.difference;
}

TEST(DockingGeometry, TheStripSpansTheWholeWorkAreaWidth) {
    // The strip spans the work area's width and reaches thickness pixels below its top: 40+54 =
    // 94.
    EXPECT_EQ(reserved_strip({-1920, 40, 0, 1080}, 54), (platform::Rect{-1920, 40, 0, 94}));
}

}  // namespace
}  // namespace nivolet::windows
