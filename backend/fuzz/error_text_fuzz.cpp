// The Win32 and I/O error texts, from any code and any message text the system's table may hold. Input:
// the code (4 bytes, little endian), which tables hold a text (1 byte), then the text as UTF-16 units.
// Every text is valid UTF-8 and ends with the code in its fixed form; the message before it has no
// trailing white space; a table without text or with bad UTF-16 gives the fixed fallbacks.

#include <fmt/format.h>

#include "harness/fuzz_check.h"
#include "lib/errors/error_text.h"
#include "lib/text/whitespace.h"
#include "platform/sim/sim_messages.h"
#include "platform/utf.h"

namespace nivolet::fuzz {
namespace {

// Bits of the flags byte: 1 puts the text into the system table under both the raw code and its
// result code, 2 puts it into the NT table, and 4 makes the I/O error carry the code instead of a
// description.
constexpr std::uint8_t kInSystemTable = 1;
constexpr std::uint8_t kInNtTable = 2;
constexpr std::uint8_t kWithOsCode = 4;
// When this bit is set in a result code, the lookup uses the NT table with the bit cleared.
constexpr std::uint32_t kNtBit = 0x10000000;

// Only ASCII white space is tested here, while the I/O check uses the Unicode trim.
bool ends_with_trailing_space(std::string_view text) {
    return !text.empty() && std::string_view("\t\n\v\f\r ").find(text.back()) != std::string_view::npos;
}

void check_win32_text(platform::MessageApi& messages, std::uint32_t code, std::string_view input) {
    const std::string text = errors::win32_error_text(messages, platform::OsError{code});
    const std::uint32_t result = errors::result_code_of(platform::OsError{code});
    // The code is read as a signed value. Code 5 gives 0x80070005, while code 0, or a code with
    // the top bit set such as 0x80004005, stays unchanged.
    const bool positive = static_cast<std::int32_t>(code) > 0;
    check(result == (positive ? 0x80070000 | (code & 0xFFFF) : code), "the result code follows the code",
          text);
    check(platform::is_valid_utf8(text), "a Win32 error text is valid UTF-8", input);
    const std::string code_form = fmt::format("0x{:08X}", result);
    // The bare code form is the fallback when no message is found, and nothing more is checked for
    // it.
    if (text == code_form) return;
    const std::string suffix = " (" + code_form + ")";
    // Besides ending with the suffix, the text must have a non-empty message before it.
    check(text.ends_with(suffix) && text.size() > suffix.size(),
          "a Win32 error text is the message and the result code", text);
    const std::string_view message = std::string_view(text).substr(0, text.size() - suffix.size());
    check(!ends_with_trailing_space(message), "the message has no trailing white space", text);
    const bool nt = (result & kNtBit) != 0;
    const auto source = messages.format_message(
        nt ? result & ~kNtBit : result, nt ? platform::MessageTable::nt : platform::MessageTable::system);
    // The message must be a prefix of the table text, because trailing white space was removed
    // from it.
    check(source.has_value() && platform::utf16_to_utf8_lossy(*source).starts_with(message),
          "the message is the table's text for the result code", text);
}

void check_io_text(platform::MessageApi& messages, const platform::IoError& error, std::string_view input) {
    const std::string text = errors::io_error_text(messages, error);
    // An error without an OS code is shown as its description, unchanged.
    if (!error.os_code) {
        check(text == error.description, "an error without code is its own description", text);
        return;
    }
    const auto code = static_cast<std::int32_t>(*error.os_code);
    check(platform::is_valid_utf8(text), "an I/O error text is valid UTF-8", input);
    // The code is printed as signed, so 0xFFFFFFFF appears as "(os error -1)".
    const std::string suffix = fmt::format(" (os error {})", code);
    check(text.ends_with(suffix), "an I/O error text ends with the code", text);
    const std::string_view message = std::string_view(text).substr(0, text.size() - suffix.size());
    check(text::trim_end_unicode_whitespace(message) == message, "the message has no trailing white space",
          text);
    const auto source = messages.format_message(*error.os_code, platform::MessageTable::system);
    // Three cases are checked: the lookup failed, the table text is bad UTF-16, or the table text
    // converts strictly.
    if (!source) {
        check(message.starts_with(fmt::format("OS Error {} (FormatMessageW() returned error ", code)),
              "a code without text says the lookup failed", text);
    } else if (!platform::utf16_to_utf8_strict(*source)) {
        check(message == fmt::format("OS Error {} (FormatMessageW() returned invalid UTF-16)", code),
              "a text of bad UTF-16 says so", text);
    } else {
        check(platform::utf16_to_utf8_strict(*source)->starts_with(message),
              "the message is the table's text for the code", text);
    }
}

}  // namespace
}  // namespace nivolet::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nivolet;
    constexpr std::size_t kHeader = 5;
    if (size < kHeader) return 0;
    // The bytes 05 00 00 00 give code 5. The top byte is widened before the shift by 24, so a byte
    // of 0x80 or more cannot overflow a signed int.
    const std::uint32_t code = data[0] | (data[1] << 8) | (data[2] << 16) | (std::uint32_t{data[3]} << 24);
    const std::uint8_t flags = data[4];
    // An odd trailing byte does not form a UTF-16 unit and is dropped.
    std::u16string text((size - kHeader) / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[kHeader + 2 * i] | (data[kHeader + 2 * i + 1] << 8));

    platform::sim::SimMessages messages;
    const std::uint32_t result = errors::result_code_of(platform::OsError{code});
    if (flags & fuzz::kInSystemTable) {
        // The Win32 text is looked up by result code and the I/O text by raw code, so the text is
        // stored under both.
        messages.set(result, text);
        messages.set(code, text);
    }
    if (flags & fuzz::kInNtTable) messages.set(result & ~fuzz::kNtBit, text, platform::MessageTable::nt);

    const std::string_view input = fuzz::input_text(data, size);
    fuzz::check_win32_text(messages, code, input);
    // Flag bit 4 chooses between an error carrying the code and one carrying the text as its
    // description.
    const auto io_error = (flags & fuzz::kWithOsCode)
                              ? platform::IoError::os(code)
                              : platform::IoError::described(platform::utf16_to_utf8_lossy(text));
    fuzz::check_io_text(messages, io_error, input);
    return 0;
}
