/*
 * Win32 binding of AppBarApi, with one method forwarding to SHAppBarMessage.
 */
#pragma once

#include "platform/desktop.h"

namespace nivolet::platform::win32 {

class Win32AppBar final : public AppBarApi {
public:
    std::uint64_t sh_app_bar_message(std::uint32_t message, AppBarData& data) override;
};

}  // namespace nivolet::platform::win32
