/*
 * Accepts a subclass only for a non-null procedure on an existing window owned by this process,
 * and installs nothing.
 */
#include "platform/linux/linux_subclass.h"

#include <unistd.h>

namespace nivolet::platform::linux_binding {

bool LinuxSubclass::set_window_subclass(Hwnd hwnd, SubclassProc proc, std::uint64_t, std::uint64_t) {
    return proc != nullptr && windows_.is_window(hwnd) &&
           windows_.get_window_thread_process_id(hwnd) == static_cast<std::uint32_t>(getpid());
}

}  // namespace nivolet::platform::linux_binding
