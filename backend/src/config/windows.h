#pragma once

#include <vector>

#include "shell/shell.h"

namespace nivolet::config {

// The bar height in logical pixels that docking, collapsing and placement also use.
inline constexpr double kBarHeight = 36;

// The windows the shell creates at every start, in this order: "main", "settings", "update".
std::vector<shell::WindowOptions> configured_windows();

}  // namespace nivolet::config
