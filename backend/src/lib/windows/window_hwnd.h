#pragma once

#include <expected>
#include <string>

#include "platform/types.h"
#include "shell/shell.h"

namespace nivolet::windows {

// The native handle of a shell window (in practice the calling bar), or the shell's description of why
// it cannot be had, which the calling command answers unchanged.
std::expected<platform::Hwnd, std::string> window_hwnd(shell::Shell& app, const std::string& label);

}  // namespace nivolet::windows
