/*
 * Trims Unicode white space from either end of UTF-8 text and returns a view into the input, with
 * no allocation. decode_at checks and decodes one sequence forward. start_of_last finds the code
 * point that ends at a position by trying starts one to four bytes back. The trim loops walk
 * inward while the decoded code point is in the White_Space set. They stop at the first non-space
 * or ill-formed sequence.
 */
#include "lib/text/whitespace.h"

#include <cstdint>
#include <optional>

namespace nivolet::text {
namespace {

struct Decoded {
    char32_t cp;
    std::size_t length;
};

// Decodes the well-formed sequence starting at `i` (shortest form, no surrogate, at most U+10FFFF);
// absent for anything else, so that an ill-formed sequence never counts as white space.
std::optional<Decoded> decode_at(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<std::uint8_t>(s[i]);
    if (b0 < 0x80) return Decoded{b0, 1};
    std::size_t length = 0;
    char32_t cp = 0;
    // lo and hi bound only the second byte. They are narrowed to refuse overlong forms (E0, F0),
    // surrogates (ED) and values above U+10FFFF (F4), then reset to the plain continuation range.
    std::uint8_t lo = 0x80;
    std::uint8_t hi = 0xBF;
    // C0 and C1 are left out because they could only start overlong two-byte forms.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is refused before any byte past the end is read.
    if (i + length > s.size()) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<std::uint8_t>(s[i + k]);
        if (b < lo || b > hi) return std::nullopt;
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
    }
    return Decoded{cp, length};
}

// Start of the last code point that ends at `end` (exclusive), or absent when none decodes there.
std::optional<std::size_t> start_of_last(std::string_view s, std::size_t end) {
    for (std::size_t back = 1; back <= 4 && back <= end; ++back) {
        const auto decoded = decode_at(s, end - back);
        // The length check demands that the sequence end exactly at `end`: for "a\xC2\xA0", back 1
        // fails on A0 as a lead byte, and back 2 decodes C2 A0, giving start 1.
        if (decoded && decoded->length == back) return end - back;
    }
    return std::nullopt;
}

}  // namespace

bool is_unicode_whitespace(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

std::string_view trim_end_unicode_whitespace(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0) {
        const auto start = start_of_last(text, end);
        // The dereference relies on start_of_last answering only positions where decode_at
        // succeeded.
        if (!start || !is_unicode_whitespace(decode_at(text, *start)->cp)) break;
        end = *start;
    }
    return text.substr(0, end);
}

std::string_view trim_unicode_whitespace(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const auto decoded = decode_at(text, begin);
        if (!decoded || !is_unicode_whitespace(decoded->cp)) break;
        begin += decoded->length;
    }
    // An all-space text leaves begin at its size, so the end trim gets an empty view and the
    // result is empty.
    return trim_end_unicode_whitespace(text.substr(begin));
}

}  // namespace nivolet::text
