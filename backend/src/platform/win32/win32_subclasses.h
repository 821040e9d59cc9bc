#pragma once

#include "platform/desktop.h"

namespace nivolet::platform::win32 {

// comctl32 window subclassing. Each of our procedures is installed through a system procedure of its own,
// so that the system tells registrations apart by procedure and id exactly as it would ours.
class Win32Subclasses final : public SubclassApi {
public:
    bool set_window_subclass(Hwnd hwnd, SubclassProc proc, std::uint64_t subclass_id,
                             std::uint64_t ref_data) override;
};

}  // namespace nivolet::platform::win32
