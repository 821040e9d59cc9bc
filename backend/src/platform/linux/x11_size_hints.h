#pragma once

#include <cstdint>
#include <optional>
#include <span>

// The sizes a client allows (WM_NORMAL_HINTS): a window manager that honours them gives a window the size
// asked for rounded to the client's steps and kept within its bounds, as a terminal takes whole character
// cells.
namespace nivolet::platform::linux_binding {

struct SizeSteps {
    std::int32_t base = 0;
    std::int32_t step = 1;
    std::int32_t minimum = 1;
    std::optional<std::int32_t> maximum;
};

struct SizeHints {
    SizeSteps width;
    SizeSteps height;
};

// The hints of the property's 32-bit items; a property that is absent or short allows every size.
SizeHints size_hints_of(std::span<const std::uint32_t> items);

// Whether a client `now` long in one direction has the size asked for, as the hints allow it: exactly,
// or, where the client takes steps, a size on its steps less than a step from it.
bool has_hinted_size(std::int32_t asked, std::int32_t now, const SizeSteps& steps);

}  // namespace nivolet::platform::linux_binding
