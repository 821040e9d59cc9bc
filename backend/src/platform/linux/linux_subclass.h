#pragma once

#include <memory>

#include "platform/desktop.h"

namespace nivolet::platform::linux_binding {

// X11 sends no window messages through procedures of ours, so a subclass has nothing to answer: the
// no-activate bar is made through its window's focus hints (the extended-style call), and an X session
// ends without asking windows. Installing one is accepted on the program's own windows only, as
// SetWindowSubclass is limited to the calling process's windows.
class LinuxSubclass final : public SubclassApi {
public:
    explicit LinuxSubclass(WindowApi& windows) : windows_(windows) {}

    bool set_window_subclass(Hwnd hwnd, SubclassProc proc, std::uint64_t subclass_id,
                             std::uint64_t ref_data) override;

private:
    WindowApi& windows_;
};

}  // namespace nivolet::platform::linux_binding
