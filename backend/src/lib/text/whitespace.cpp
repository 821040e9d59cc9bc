#include "lib/text/whitespace.h"

#include <cstdint>
#include <optional>

namespace nivolet::text {
namespace {

struct Decoded {
    char32_t cp;
    std::size_t length;
};

// Decodes the well-formed sequence starting at `i`; absent for anything else.
std::optional<Decoded> decode_at(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<std::uint8_t>(s[i]);
    if (b0 < 0x80) return Decoded{b0, 1};
    std::size_t length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > s.size()) return std::nullopt;
    char32_t cp = b0 & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<std::uint8_t>(s[i + k]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (b & 0x3F);
    }
    return Decoded{cp, length};
}

// Start of the last code point that ends at `end` (exclusive), or absent when none decodes there.
std::optional<std::size_t> start_of_last(std::string_view s, std::size_t end) {
    for (std::size_t back = 1; back <= 4 && back <= end; ++back) {
        const auto decoded = decode_at(s, end - back);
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
    return trim_end_unicode_whitespace(text.substr(begin));
}

}  // namespace nivolet::text
