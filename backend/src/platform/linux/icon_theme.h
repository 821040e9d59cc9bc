#pragma once

#include <optional>
#include <string>

#include "platform/linux/icon_pixels.h"

namespace nivolet::platform::linux_binding {

// The PNG picture the hicolor icon theme (or the pixmaps folder) has under the program's name, the size
// nearest `size` first; none when there is none.
std::optional<BgraImage> theme_icon_for_program(const std::string& program_name, int size);

}  // namespace nivolet::platform::linux_binding
