/*
 * Pins the arithmetic behind placing a window under a bar: the DPI-scaled offset, the strict
 * parsing of size mode and alignment texts, and the bar's visible frame. It also pins the fill
 * rectangle with its height floor and the keep position for each alignment. Insets are in left,
 * top, right, bottom order, so the target's are 7 left, 0 top, 7 right and 7 bottom.
 */
#include "lib/windows/placement_geometry.h"

#include <gtest/gtest.h>

namespace nivolet::windows {
namespace {

TEST(PlacementGeometry, OffsetBelowTheBarScalesHeightAndOverlapEachOnItsOwn) {
    const struct {
        std::uint32_t dpi;
        std::int32_t offset;
    } cases[] = {{0, 34}, {96, 34}, {120, 43}, {144, 51}, {168, 60}, {192, 68}, {240, 85}};
    for (const auto& c : cases) EXPECT_EQ(bar_offset(c.dpi), c.offset) << "dpi " << c.dpi;
}

TEST(PlacementGeometry, SizeModeAndAlignmentMatchOnlyTheExactTexts) {
    const struct {
        const char* text;
        SizeMode mode;
    } modes[] = {{"keep", SizeMode::keep}, {"fill", SizeMode::fill}, {"Keep", SizeMode::fill},
                 {"KEEP", SizeMode::fill}, {"", SizeMode::fill},     {"keep ", SizeMode::fill}};
    for (const auto& c : modes) EXPECT_EQ(parse_size_mode(c.text), c.mode) << '"' << c.text << '"';

    const struct {
        const char* text;
        Align align;
    } aligns[] = {{"right", Align::right}, {"center", Align::center}, {"left", Align::left},
                  {"Right", Align::left},  {"centre", Align::left},   {"", Align::left}};
    for (const auto& c : aligns) EXPECT_EQ(parse_align(c.text), c.align) << '"' << c.text << '"';
}

// The bar (100, 0)-(1000, 36) at 96 DPI without an invisible frame; the target's insets 7, 0, 7, 7.
constexpr platform::Rect kBar{100, 0, 1000, 36};
constexpr FrameInsets kTargetInsets{7, 0, 7, 7};

TEST(PlacementGeometry, BarFrameUsesTheFirstReadForTheExtentAndTheSecondForTheTop) {
    // Left and width come from the first rect less its side insets, and top from the second rect's
    // top plus the offset. In the framed case that is 92 + 8 = 100, 1008 - 8 - 100 = 900, and 20 +
    // 51 at 144 DPI, with the top inset of 1 not added.
    const BarFrame frame = bar_frame(kBar, {}, kBar, 96);
    EXPECT_EQ(frame.left, 100);
    EXPECT_EQ(frame.width, 900);
    EXPECT_EQ(frame.top, 34);

    const BarFrame framed = bar_frame({92, 10, 1008, 54}, {8, 1, 8, 8}, {92, 20, 1008, 64}, 144);
    EXPECT_EQ(framed.left, 100);
    EXPECT_EQ(framed.width, 900);
    EXPECT_EQ(framed.top, 20 + 51);
}

TEST(PlacementGeometry, FillTakesTheBarsVisibleWidthDownToTheWorkAreaBottom) {
    const BarFrame frame = bar_frame(kBar, {}, kBar, 96);
    // The probe's x is the middle of the visible width, 100 + 900 / 2 = 550. The fill's x is 100 -
    // 7, its width 900 + 14, and its height (1040 - 34) + 0 + 7 = 1013.
    EXPECT_EQ(fill_monitor_probe(frame), (platform::Point{550, 38}));
    EXPECT_EQ(fill_rect(frame, kTargetInsets, 1040), (Placement{93, 34, 914, 1013}));
}

TEST(PlacementGeometry, FillIsAtLeast120HighAnd800WithoutAWorkArea) {
    const BarFrame frame = bar_frame(kBar, {}, kBar, 96);
    const struct {
        std::optional<std::int32_t> work_bottom;
        std::int32_t visible_height;
    } cases[] = {{1040, 1006}, {154, 120}, {153, 120}, {100, 120}, {155, 121}, {std::nullopt, 800}};
    for (const auto& c : cases) {
        const Placement placement = fill_rect(frame, kTargetInsets, c.work_bottom);
        EXPECT_EQ(placement.height, c.visible_height + kTargetInsets.top + kTargetInsets.bottom)
            << c.work_bottom.value_or(-1);
    }
}

TEST(PlacementGeometry, KeepAlignsTheVisibleFrameUnderTheBar) {
    const BarFrame frame = bar_frame(kBar, {}, kBar, 96);
    // Visible width is 800 - 7 - 7 = 786, leaving slack 900 - 786 = 114. Left puts x at 100 - 7 =
    // 93, center at 100 + 57 - 7 = 150, and right at 100 + 114 - 7 = 207.
    const std::int32_t width = visible_width({500, 300, 1300, 900}, kTargetInsets);
    EXPECT_EQ(width, 786);
    const struct {
        Align align;
        std::int32_t x;
    } cases[] = {{Align::left, 93}, {Align::center, 150}, {Align::right, 207}};
    for (const auto& c : cases) {
        EXPECT_EQ(keep_position(frame, width, kTargetInsets, c.align), (platform::Point{c.x, 34}))
            << static_cast<int>(c.align);
    }
}

TEST(PlacementGeometry, AWiderTargetOverhangsAndItsNegativeSlackHalvesTowardZero) {
    const BarFrame frame{100, 900, 34};
    // W - tw = -5 halves to -2, not -3.
    EXPECT_EQ(keep_position(frame, 905, {}, Align::center).x, 98);
    // Right alignment with slack -100 puts x at 0, left of the bar; left ignores slack and stays
    // at 100 with no insets.
    EXPECT_EQ(keep_position(frame, 1000, {}, Align::right).x, 0);
    EXPECT_EQ(keep_position(frame, 1000, {}, Align::left).x, 100);
}

}  // namespace
}  // namespace nivolet::windows
