#pragma once

#include "platform/system.h"

namespace nivolet::platform::linux_binding {

// errno codes read as the C library describes them; the Windows-style result codes that the Linux
// bindings report for window calls read from a small table of their own.
class LinuxMessages final : public MessageApi {
public:
    std::expected<std::u16string, std::uint32_t> format_message(std::uint32_t code,
                                                                MessageTable table) override;
};

}  // namespace nivolet::platform::linux_binding
