/*
 * Passes an app-bar message to the shell: our AppBarData is copied into an APPBARDATA, the message
 * is sent, and the fields the call may fill are copied back into the caller's struct.
 */
#include "platform/win32/win32_app_bar.h"

#include <windows.h>

#include <shellapi.h>

#include "platform/win32/native_handles.h"
#include "platform/win32_constants.h"

namespace nivolet::platform::win32 {

// Ties the shared size constant to the real struct size at compile time.
static_assert(sizeof(APPBARDATA) == kAppBarDataSize);

std::uint64_t Win32AppBar::sh_app_bar_message(std::uint32_t message, AppBarData& data) {
    APPBARDATA native{};
    native.cbSize = data.cb_size;
    native.hWnd = to_native<HWND>(data.hwnd);
    native.uCallbackMessage = data.callback_message;
    native.uEdge = data.edge;
    native.rc = to_native_rect(data.rc);
    native.lParam = static_cast<LPARAM>(data.lparam);
    const UINT_PTR result = SHAppBarMessage(message, &native);
    data.callback_message = native.uCallbackMessage;
    data.edge = native.uEdge;
    data.rc = from_native_rect(native.rc);
    data.lparam = native.lParam;
    return result;
}

}  // namespace nivolet::platform::win32
