#pragma once

#include <expected>
#include <string>

#include "platform/types.h"

namespace nivolet::shell {

// What the back end asks of the web-view application shell.
class Shell {
public:
    virtual ~Shell() = default;

    // The native handle of the window with this label, callable from any thread; the shell's own
    // description of the failure when it cannot be had.
    virtual std::expected<platform::Hwnd, std::string> native_handle(const std::string& label) = 0;
};

}  // namespace nivolet::shell
