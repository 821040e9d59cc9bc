/*
 * Gives texts for result codes, from the system table only. It tries a fixed list of HRESULT texts
 * first, then the Linux bindings' own codes, then reads any other code from 1 to 0xFFFF as errno
 * through strerror_r. A code found nowhere, or any other table, answers kErrorMrMidNotFound.
 */
#include "platform/linux/linux_messages.h"

#include <array>
#include <cstring>
#include <utility>

#include "platform/linux/linux_registry.h"
#include "platform/linux/x11_windows.h"
#include "platform/utf.h"
#include "platform/win32_constants.h"

namespace nivolet::platform::linux_binding {
namespace {

// ORed with a Win32 error code, this prefix forms that code's HRESULT, which is how the table keys
// below are built.
constexpr std::uint32_t kWin32Facility = 0x80070000;

constexpr std::array<std::pair<std::uint32_t, const char*>, 12> kResultCodeTexts{{
    {0, "The operation completed successfully."},
    {kWin32Facility | kErrorAccessDenied, "Access is denied."},
    {kWin32Facility | kErrorInvalidHandle, "The handle is invalid."},
    {kWin32Facility | kErrorNotSupported, "The request is not supported."},
    {kWin32Facility | kErrorInvalidParameter, "The parameter is incorrect."},
    {kWin32Facility | kErrorInsufficientBuffer, "The data area passed to a system call is too small."},
    {kWin32Facility | kErrorInvalidWindowHandle, "Invalid window handle."},
    {kWin32Facility | kErrorInvalidMenuHandle, "Invalid menu handle."},
    {kWin32Facility | kErrorInvalidIconHandle, "Invalid icon handle."},
    {kWin32Facility | kErrorInvalidMonitorHandle, "Invalid monitor handle."},
    {kWin32Facility | kErrorNoCloseRequest, "The window takes no close request."},
    {kEnotimplHresult, "Not implemented"},
}};

// Codes of the Linux bindings' own, outside the errno range.
constexpr std::array<std::pair<std::uint32_t, const char*>, 1> kBindingCodeTexts{{
    {kNoRegistry, "This system has no setting to always run a program as administrator"},
}};

}  // namespace

std::expected<std::u16string, std::uint32_t> LinuxMessages::format_message(std::uint32_t code,
                                                                           MessageTable table) {
    if (table == MessageTable::system) {
        for (const auto& [known, text] : kResultCodeTexts) {
            // Texts are stored as UTF-8 and answered as UTF-16.
            if (known == code) return utf8_to_utf16_lossy(text);
        }
    }
    if (table == MessageTable::system) {
        for (const auto& [known, text] : kBindingCodeTexts) {
            if (known == code) return utf8_to_utf16_lossy(text);
        }
    }
    // Code 0 was already answered by the first list, so only 1 to 0xFFFF reach strerror_r here.
    if (table == MessageTable::system && code > 0 && code < 0x10000) {
        std::array<char, 256> buffer{};
        // The GNU strerror_r answers a pointer that may or may not be the buffer.
        const char* text = strerror_r(static_cast<int>(code), buffer.data(), buffer.size());
        return utf8_to_utf16_lossy(text);
    }
    return std::unexpected(kErrorMrMidNotFound);
}

}  // namespace nivolet::platform::linux_binding
