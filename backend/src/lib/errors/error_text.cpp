/*
 * Turns OS failures into message text. A window-call failure becomes a result code looked up in
 * the system or NT message table. An I/O failure looks up its raw code and appends that code. Both
 * paths trim trailing whitespace from the message they find.
 */
#include "lib/errors/error_text.h"

#include <fmt/format.h>

#include <string_view>

#include "lib/text/whitespace.h"
#include "platform/utf.h"

namespace nivolet::errors {
namespace {

constexpr std::uint32_t kWin32Facility = 0x80070000;
constexpr std::uint32_t kNtFacilityBit = 0x10000000;

bool is_trailing_control_space(char16_t unit) {
    return unit == u'\t' || unit == u'\n' || unit == u'\v' || unit == u'\f' || unit == u'\r' || unit == u' ';
}

std::string message_for_result_code(platform::MessageApi& messages, std::uint32_t result) {
    // With the NT bit set, the bit is cleared and the rest is looked up in the NT message table;
    // any other code is looked up in the system table as it stands.
    const bool nt = (result & kNtFacilityBit) != 0;
    const auto text = nt ? messages.format_message(result & ~kNtFacilityBit, platform::MessageTable::nt)
                         : messages.format_message(result, platform::MessageTable::system);
    // A failed lookup gives the empty text, which win32_error_text answers with the code alone.
    if (!text) return {};
    std::u16string_view units = *text;
    while (!units.empty() && is_trailing_control_space(units.back())) units.remove_suffix(1);
    return platform::utf16_to_utf8_lossy(units);
}

std::string os_message(platform::MessageApi& messages, std::int32_t code) {
    const auto text =
        messages.format_message(static_cast<std::uint32_t>(code), platform::MessageTable::system);
    if (!text) {
        return fmt::format("OS Error {} (FormatMessageW() returned error {})", code,
                           static_cast<std::int32_t>(text.error()));
    }
    const auto decoded = platform::utf16_to_utf8_strict(*text);
    // Unlike the result-code path, which replaces bad UTF-16, this path reports it instead of
    // giving a message.
    if (!decoded) return fmt::format("OS Error {} (FormatMessageW() returned invalid UTF-16)", code);
    return std::string(text::trim_end_unicode_whitespace(*decoded));
}

}  // namespace

std::uint32_t result_code_of(platform::OsError error) {
    // Example: code 5 gives 0x80070005; a code whose top bit is set reads as negative and is kept
    // whole.
    if (static_cast<std::int32_t>(error.code) > 0) return kWin32Facility | (error.code & 0xFFFF);
    return error.code;
}

std::string win32_error_text(platform::MessageApi& messages, platform::OsError error) {
    const std::uint32_t result = result_code_of(error);
    const std::string message = message_for_result_code(messages, result);
    if (message.empty()) return fmt::format("0x{:08X}", result);
    return fmt::format("{} (0x{:08X})", message, result);
}

std::string io_error_text(platform::MessageApi& messages, const platform::IoError& error) {
    if (!error.os_code) return error.description;
    const auto code = static_cast<std::int32_t>(*error.os_code);
    return fmt::format("{} (os error {})", os_message(messages, code), code);
}

}  // namespace nivolet::errors
