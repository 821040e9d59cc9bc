/*
 * Win32 binding of MenuApi; the handle from create_popup_menu is used by the other methods and
 * released with destroy_menu.
 */
#pragma once

#include "platform/desktop.h"

namespace nivolet::platform::win32 {

class Win32Menus final : public MenuApi {
public:
    OsResult<Hmenu> create_popup_menu() override;
    bool append_menu(Hmenu menu, std::uint32_t flags, std::uint64_t item_id,
                     const std::optional<std::string>& text) override;
    std::uint32_t track_popup_menu(Hmenu menu, std::uint32_t flags, std::int32_t x, std::int32_t y,
                                   Hwnd owner) override;
    bool destroy_menu(Hmenu menu) override;
};

}  // namespace nivolet::platform::win32
