/*
 * Win32 binding of MessageApi; a failure returns the GetLastError code of FormatMessageW.
 */
#pragma once

#include "platform/system.h"

namespace nivolet::platform::win32 {

class Win32Messages final : public MessageApi {
public:
    std::expected<std::u16string, std::uint32_t> format_message(std::uint32_t code,
                                                                MessageTable table) override;
};

}  // namespace nivolet::platform::win32
