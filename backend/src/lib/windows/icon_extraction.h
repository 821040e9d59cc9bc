#pragma once

#include <optional>
#include <string>

#include "platform/desktop.h"

namespace nivolet::windows {

// The shell's icon of an existing file as a PNG data URL; none when any step fails. Every handle made on
// the way is released before it returns.
std::optional<std::string> extract_icon(platform::IconApi& icons, const std::string& path);

}  // namespace nivolet::windows
