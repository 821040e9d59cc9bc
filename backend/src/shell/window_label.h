#pragma once

#include <string_view>

namespace nivolet::shell {

// Window labels are made of letters, digits, "-", "/", ":" and "_", so that a label can travel into a
// page's script and a window title without escaping surprises.
bool valid_window_label(std::string_view label);

}  // namespace nivolet::shell
