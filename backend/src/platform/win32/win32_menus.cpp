/*
 * Popup menu calls: create a menu, append items, show it at a point and destroy it, converting
 * handle integers to HMENU and HWND.
 */
#include "platform/win32/win32_menus.h"

#include <windows.h>

#include "platform/win32/native_handles.h"

namespace nivolet::platform::win32 {

OsResult<Hmenu> Win32Menus::create_popup_menu() {
    // Cleared so that a failure without a set code reports 0.
    SetLastError(ERROR_SUCCESS);
    const HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return std::unexpected(last_error());
    return from_native(menu);
}

bool Win32Menus::append_menu(Hmenu menu, std::uint32_t flags, std::uint64_t item_id,
                             const std::optional<std::string>& text) {
    const std::wstring label = text ? wide(*text) : std::wstring();
    // Without text, a null pointer is passed rather than an empty string.
    return AppendMenuW(to_native<HMENU>(menu), flags, static_cast<UINT_PTR>(item_id),
                       text ? label.c_str() : nullptr) != FALSE;
}

std::uint32_t Win32Menus::track_popup_menu(Hmenu menu, std::uint32_t flags, std::int32_t x, std::int32_t y,
                                           Hwnd owner) {
    const BOOL chosen =
        TrackPopupMenu(to_native<HMENU>(menu), flags, x, y, 0, to_native<HWND>(owner), nullptr);
    // TrackPopupMenu's result is the chosen item when the flags ask for it; any result that is not
    // positive comes back as 0.
    return chosen > 0 ? static_cast<std::uint32_t>(chosen) : 0;
}

bool Win32Menus::destroy_menu(Hmenu menu) { return DestroyMenu(to_native<HMENU>(menu)) != FALSE; }

}  // namespace nivolet::platform::win32
