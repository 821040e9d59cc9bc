/*
 * Checks how WM_NORMAL_HINTS items are read into per-axis SizeSteps, and how a window is judged to
 * have reached a size it was asked to take under those steps. size_hints_of turns raw property
 * items into width and height steps, and has_hinted_size compares the asked size with the current
 * one.
 */
#include "platform/linux/x11_size_hints.h"

#include <gtest/gtest.h>

#include <vector>

namespace nivolet::platform::linux_binding {
namespace {

// Flag bits of WM_NORMAL_HINTS as ICCCM defines them: minimum size, maximum size, resize
// increments and base size.
constexpr std::uint32_t kMinSize = 1u << 4;
constexpr std::uint32_t kMaxSize = 1u << 5;
constexpr std::uint32_t kSteps = 1u << 6;
constexpr std::uint32_t kBaseSize = 1u << 8;

// WM_NORMAL_HINTS as a client sets it: flags, four unused, minimum, maximum, steps, two aspect ratios, base,
// gravity.
std::vector<std::uint32_t> hints(std::uint32_t flags, std::uint32_t min, std::uint32_t max,
                                 std::uint32_t step, std::uint32_t base) {
    // Each pair repeats the same value for width and height.
    return {flags, 0, 0, 0, 0, min, min, max, max, step, step, 0, 0, 0, 0, base, base, 0};
}

TEST(X11SizeHintsTest, TheHintsTheClientSet) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> items;
        SizeSteps expected;
    };
    // Expected fields run base, step, minimum, maximum. Without a minimum flag the minimum takes
    // the base (4), and without a base flag the base takes the minimum (20). A step of 0 reads as
    // 1, values whose flags are unset are ignored, and fifteen items stop before the base, so only
    // the step of 7 is read.
    const std::vector<Case> cases{
        {"none", {}, {0, 1, 1, std::nullopt}},
        {"too short", {kSteps, 0, 0}, {0, 1, 1, std::nullopt}},
        {"steps and base", hints(kSteps | kBaseSize, 0, 0, 7, 4), {4, 7, 4, std::nullopt}},
        {"steps and minimum", hints(kSteps | kMinSize, 20, 0, 7, 0), {20, 7, 20, std::nullopt}},
        {"steps of zero", hints(kSteps, 0, 0, 0, 0), {0, 1, 1, std::nullopt}},
        {"maximum", hints(kMaxSize, 0, 500, 0, 0), {0, 1, 1, 500}},
        {"flags unset", hints(0, 20, 500, 7, 4), {0, 1, 1, std::nullopt}},
        // The older form of the property ends before the base size.
        {"older form",
         {kSteps | kBaseSize, 0, 0, 0, 0, 0, 0, 0, 0, 7, 7, 0, 0, 0, 0},
         {0, 7, 1, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = size_hints_of(c.items);
        EXPECT_EQ(read.width.base, c.expected.base);
        EXPECT_EQ(read.width.step, c.expected.step);
        EXPECT_EQ(read.width.minimum, c.expected.minimum);
        EXPECT_EQ(read.width.maximum, c.expected.maximum);
        // For height only the step is checked.
        EXPECT_EQ(read.height.step, c.expected.step);
    }
}

TEST(X11SizeHintsTest, ASizeOnTheClientsStepsWithinAStepOfTheAskedOneHasArrived) {
    // cells lies on 4 + 7k, so 893 is k = 127 and 900 is k = 128; bounded keeps sizes between 100
    // and 500.
    const SizeSteps cells{4, 7, 4, std::nullopt};
    const SizeSteps bounded{0, 1, 100, 500};
    const SizeSteps free{};
    struct Case {
        const char* name;
        std::int32_t asked;
        std::int32_t now;
        SizeSteps steps;
        bool arrived;
    };
    // A size on the steps within one step of the asked size counts: 893 and 900 are both within 7
    // of 898, while 886 is 12 away and 897 is off the steps. With no steps only the exact size
    // counts, and a size held at the minimum or maximum counts too.
    const std::vector<Case> cases{
        {"exact, no steps", 900, 900, free, true},
        {"one short, no steps", 900, 899, free, false},
        {"exact on a step", 4 + 7 * 10, 4 + 7 * 10, cells, true},
        // 898 lies between the steps 893 and 900.
        {"rounded down to a step", 898, 893, cells, true},
        {"rounded up to a step", 898, 900, cells, true},
        {"a step too far", 898, 886, cells, false},
        {"off the steps", 898, 897, cells, false},
        {"not there yet", 900, 300, cells, false},
        {"kept at the minimum", 50, 100, bounded, true},
        {"kept at the maximum", 900, 500, bounded, true},
        {"short of the maximum", 900, 499, bounded, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(has_hinted_size(c.asked, c.now, c.steps), c.arrived);
    }
}

}  // namespace
}  // namespace nivolet::platform::linux_binding
