/*
 * Turns a client's WM_NORMAL_HINTS items into a base, step, minimum and maximum for each
 * direction, and tests a window's size against them. size_hints_of rejects a property too short
 * for the older form, then steps_of reads the same layout twice, once with the width indices and
 * once with the height ones. has_hinted_size is what a placement checks to tell that a request was
 * honoured after rounding.
 */
#include "platform/linux/x11_size_hints.h"

#include <algorithm>
#include <cstdlib>

namespace nivolet::platform::linux_binding {
namespace {

// The property's fields, in 32-bit items, and the flags that say which of them the client set.
constexpr std::size_t kFlags = 0;
// Items 1 to 4 and 11 to 14 are never read.
constexpr std::size_t kMinWidth = 5;
constexpr std::size_t kMinHeight = 6;
constexpr std::size_t kMaxWidth = 7;
constexpr std::size_t kMaxHeight = 8;
constexpr std::size_t kWidthStep = 9;
constexpr std::size_t kHeightStep = 10;
constexpr std::size_t kBaseWidth = 15;
constexpr std::size_t kBaseHeight = 16;
constexpr std::size_t kItemsWithBase = 17;
constexpr std::size_t kItemsWithoutBase = 15;  // the older form ends before the base size

// The ICCCM flag bits for the minimum size, the maximum size, the resize increments and the base
// size.
constexpr std::uint32_t kMinSizeFlag = 1u << 4;
constexpr std::uint32_t kMaxSizeFlag = 1u << 5;
constexpr std::uint32_t kStepFlag = 1u << 6;
constexpr std::uint32_t kBaseSizeFlag = 1u << 8;

std::int32_t item(std::span<const std::uint32_t> items, std::size_t index) {
    return static_cast<std::int32_t>(items[index]);
}

SizeSteps steps_of(std::span<const std::uint32_t> items, std::size_t min_index, std::size_t max_index,
                   std::size_t step_index, std::size_t base_index) {
    const auto flags = items[kFlags];
    // A base flag in a property of the older length is ignored, since its base items are not
    // there.
    const bool has_base = (flags & kBaseSizeFlag) != 0 && items.size() >= kItemsWithBase;
    const bool has_min = (flags & kMinSizeFlag) != 0;
    SizeSteps steps;
    // Either of the base and the minimum size stands in for the other when only one is given.
    if (has_base) {
        // The items are signed: a base below 0 is raised to 0, and a minimum below 1 to 1.
        steps.base = std::max(0, item(items, base_index));
    } else if (has_min) {
        steps.base = std::max(0, item(items, min_index));
    }
    if (has_min) {
        steps.minimum = std::max(1, item(items, min_index));
    } else if (has_base) {
        steps.minimum = std::max(1, item(items, base_index));
    }
    // A maximum or step of 0 or less counts as not given, leaving no maximum and a step of 1.
    if ((flags & kMaxSizeFlag) != 0 && item(items, max_index) > 0) steps.maximum = item(items, max_index);
    if ((flags & kStepFlag) != 0 && item(items, step_index) > 0) steps.step = item(items, step_index);
    return steps;
}

}  // namespace

SizeHints size_hints_of(std::span<const std::uint32_t> items) {
    // Fewer than 15 items give the defaults of SizeSteps, which allow every size.
    if (items.size() < kItemsWithoutBase) return {};
    return {steps_of(items, kMinWidth, kMaxWidth, kWidthStep, kBaseWidth),
            steps_of(items, kMinHeight, kMaxHeight, kHeightStep, kBaseHeight)};
}

bool has_hinted_size(std::int32_t asked, std::int32_t now, const SizeSteps& steps) {
    // A maximum below the minimum is ignored rather than clamped to. Example: minimum 200, maximum
    // 100 and asked 50 give 200.
    std::int32_t allowed = std::max(asked, steps.minimum);
    if (steps.maximum && *steps.maximum >= steps.minimum) allowed = std::min(allowed, *steps.maximum);
    if (now == allowed) return true;
    if (steps.step <= 1) return false;
    // Example with base 4, step 10 and asked 100: now 94 and 104 lie on a step and are 6 and 4
    // away, so true; 114 lies on a step but is 14 away, and 99 lies off the steps, so false.
    const bool on_a_step = (now - steps.base) % steps.step == 0;
    return on_a_step && std::abs(now - allowed) < steps.step;
}

}  // namespace nivolet::platform::linux_binding
