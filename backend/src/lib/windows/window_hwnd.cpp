/*
 * Passes the shell's native handle, or its error text, straight through.
 */
#include "lib/windows/window_hwnd.h"

namespace nivolet::windows {

std::expected<platform::Hwnd, std::string> window_hwnd(shell::Shell& app, const std::string& label) {
    return app.native_handle(label);
}

}  // namespace nivolet::windows
