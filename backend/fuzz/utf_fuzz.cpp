// UTF-8 and UTF-16 at the system call. The input is read both as UTF-8 bytes and as UTF-16 units (little
// endian, an odd last byte ignored). Valid text round-trips unchanged; invalid text comes out valid, with
// U+FFFD in place of what was bad; the strict conversion refuses exactly the unpaired surrogates.

#include "harness/fuzz_check.h"
#include "platform/utf.h"

namespace nivolet::fuzz {
namespace {

// The replacement character U+FFFD as one UTF-16 unit and as its UTF-8 bytes; the lossy
// conversions are checked to have put it in place of bad input.
constexpr std::u16string_view kReplacement16 = u"\uFFFD";
constexpr std::string_view kReplacement8 = "\xEF\xBF\xBD";

// This is a reference check written apart from the platform code. A high surrogate counts as
// paired only when a low surrogate follows it directly, and a low surrogate on its own is
// unpaired. For example, {0xD800, 0xDC00} gives false, and {0xDC00, 0xD800} gives true at the
// first unit.
bool has_unpaired_surrogate(std::u16string_view units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                // Skipping the low half keeps the next pass from reading it as a lone low
                // surrogate.
                ++i;
                continue;
            }
            return true;
        }
        if (u >= 0xDC00 && u <= 0xDFFF) return true;
    }
    return false;
}

// Checks a round trip from UTF-8 to UTF-16 and back to UTF-8.
void check_utf8_input(std::string_view bytes) {
    const std::u16string units = platform::utf8_to_utf16_lossy(bytes);
    check(!has_unpaired_surrogate(units), "UTF-8 converts to well-formed UTF-16", bytes);
    const std::string back = platform::utf16_to_utf8_lossy(units);
    check(platform::is_valid_utf8(back), "converted text is valid UTF-8", bytes);
    // The units passed the well-formed check above, so the strict conversion must succeed and
    // match the lossy one.
    check(platform::utf16_to_utf8_strict(units) == back, "well-formed UTF-16 converts strictly", bytes);
    if (platform::is_valid_utf8(bytes)) {
        check(back == bytes, "valid UTF-8 round-trips unchanged", bytes);
        // A UTF-8 sequence of one to four bytes gives one or two units, so there are never more
        // units than bytes. A four-byte sequence gives only two.
        check(units.size() <= bytes.size(), "UTF-16 of valid UTF-8 is never longer in units", bytes);
    } else {
        check(units.find(kReplacement16) != std::u16string::npos &&
                  back.find(kReplacement8) != std::string::npos,
              "invalid UTF-8 is replaced by U+FFFD", bytes);
    }
    // By this point `back` is valid UTF-8, so it must survive a trip through a path unchanged.
    check(platform::path_to_utf8_lossy(platform::path_from_utf8(back)) == back,
          "a path from valid UTF-8 gives back its text", back);
}

void check_utf16_input(std::u16string_view units) {
    const std::string lossy = platform::utf16_to_utf8_lossy(units);
    check(platform::is_valid_utf8(lossy), "UTF-16 converts to valid UTF-8");
    const auto strict = platform::utf16_to_utf8_strict(units);
    // Lossy output is reported in place of the raw units, because the check's message takes text.
    check(strict.has_value() == !has_unpaired_surrogate(units), "only unpaired surrogates are refused",
          lossy);
    if (strict) {
        check(*strict == lossy, "well-formed UTF-16 converts the same either way", lossy);
        check(platform::utf8_to_utf16_lossy(*strict) == units, "well-formed UTF-16 round-trips unchanged",
              lossy);
    } else {
        check(lossy.find(kReplacement8) != std::string::npos, "an unpaired surrogate becomes U+FFFD", lossy);
    }
}

}  // namespace
}  // namespace nivolet::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nivolet::fuzz;
    check_utf8_input(input_text(data, size));
    // Two bytes make one unit, low byte first, and an odd last byte is dropped. For example, bytes
    // 0x3D 0xD8 give the unit 0xD83D.
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    check_utf16_input(units);
    return 0;
}
