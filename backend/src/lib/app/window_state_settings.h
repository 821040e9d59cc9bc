#pragma once

#include "shell/window_state.h"

namespace nivolet::app {

// The window-state store as the program sets it up: size and position only, in the store's usual file,
// with the settings, banner and update windows made at their own size and place at every start.
shell::WindowStateSettings startup_window_state_settings();

}  // namespace nivolet::app
