#pragma once

#include <string>
#include <vector>

#include "platform/os_error.h"

namespace nivolet::platform::linux_binding {

// Starts the program (looked up on PATH) with its arguments, each one argument, and does not wait for it;
// a thread of its own reaps it when it ends. Failures carry errno (ENOENT for a program not found).
[[nodiscard]] IoResult<void> spawn_detached(const std::string& program,
                                            const std::vector<std::string>& arguments);

}  // namespace nivolet::platform::linux_binding
