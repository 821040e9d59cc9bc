/*
 * Checks how struts reserve strips of each monitor. work_area_from_struts trims a monitor by every
 * strut whose range crosses it, counting each thickness from the screen's edge rather than from
 * the monitor's. strut_from_items turns property items into a Strut, and strut_items turns it
 * back.
 */
#include "platform/linux/work_area.h"

#include <gtest/gtest.h>

namespace nivolet::platform::linux_binding {
namespace {

// Two monitors side by side on a 3840 x 1080 screen, the right one taller and lower.
constexpr Rect kScreen{0, 0, 3840, 1200};
constexpr Rect kLeft{0, 0, 1920, 1080};
// The right monitor starts 120 below the screen's top, so a top strut must be thicker than 120 to
// reach it.
constexpr Rect kRight{1920, 120, 3840, 1200};

// Builds a strut that reserves only the top edge, over the columns start_x to end_x inclusive, as
// the cases use it (0 to 1919 for the 1920-wide left monitor).
Strut top(std::int32_t thickness, std::int32_t start_x, std::int32_t end_x) {
    Strut strut;
    strut.top = thickness;
    strut.top_start_x = start_x;
    strut.top_end_x = end_x;
    return strut;
}

TEST(WorkArea, EachMonitorLosesOnlyTheStripsThatReachIntoIt) {
    Strut bottom_panel;
    bottom_panel.bottom = 40;
    bottom_panel.bottom_start_x = 1920;
    bottom_panel.bottom_end_x = 3839;
    Strut left_dock;
    left_dock.left = 64;
    left_dock.left_start_y = 0;
    left_dock.left_end_y = 1079;
    struct Case {
        const char* name;
        std::vector<Strut> struts;
        Rect left;
        Rect right;
    };
    // Worked cases: 156 from the screen's top moves the right monitor's top from 120 to 156, while
    // 100 stops short of it. The bottom panel of 40 over x 1920..3839 lifts the right monitor's
    // bottom to 1200 - 40 = 1160. The dock of 64 over y 0..1079 moves the left monitor's left edge
    // to 64 and never reaches x 1920.
    const std::vector<Case> cases{
        {"none", {}, kLeft, kRight},
        {"a bar across the left monitor", {top(36, 0, 1919)}, {0, 36, 1920, 1080}, kRight},
        {"a bar on the lower monitor counts from the screen's top",
         {top(156, 1920, 3839)},
         kLeft,
         {1920, 156, 3840, 1200}},
        {"a strip above the lower monitor leaves it alone", {top(100, 1920, 3839)}, kLeft, kRight},
        {"a bar's last pixel on the left monitor",
         {top(36, 0, 1920)},
         {0, 36, 1920, 1080},
         {1920, 120, 3840, 1200}},
        {"the thickest of two reservations",
         {top(36, 0, 1919), top(50, 100, 200)},
         {0, 50, 1920, 1080},
         kRight},
        {"bottom and left", {bottom_panel, left_dock}, {64, 0, 1920, 1080}, {1920, 120, 3840, 1160}},
    };
    // Each monitor is checked against the same struts, so a strut that spills onto the wrong
    // monitor shows in the other column.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(work_area_from_struts(kLeft, kScreen, c.struts), c.left);
        EXPECT_EQ(work_area_from_struts(kRight, kScreen, c.struts), c.right);
    }
}

TEST(WorkArea, TheOlderWholeEdgeStrutSpansTheScreen) {
    // Four items are the older _NET_WM_STRUT form (left, right, top, bottom) with no ranges. The
    // expected strut stretches every range over the whole screen, so the ends become 3839 and
    // 1199, the screen's last column and row.
    const std::vector<std::uint32_t> items{0, 0, 30, 0};
    const auto strut = strut_from_items(items, kScreen);
    Strut expected = top(30, 0, 3839);
    expected.left_end_y = 1199;
    expected.right_end_y = 1199;
    expected.bottom_end_x = 3839;
    EXPECT_EQ(strut, expected);
    const std::vector<Strut> struts{strut};
    EXPECT_EQ(work_area_from_struts(kLeft, kScreen, struts).top, 30);
    // The 30-pixel top strut falls short of the right monitor's top at 120, which stays.
    EXPECT_EQ(work_area_from_struts(kRight, kScreen, struts).top, 120);
}

TEST(WorkArea, ItemsRoundTrip) {
    Strut strut = top(36, 640, 1279);
    strut.left = 5;
    strut.left_end_y = 99;
    // Converting to items and back must give the same strut, ranges included.
    const auto items = strut_items(strut);
    EXPECT_EQ(strut_from_items(items, kScreen), strut);
}

}  // namespace
}  // namespace nivolet::platform::linux_binding
