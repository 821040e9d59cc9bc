/*
 * Converts between UTF-8 and UTF-16 one code point at a time. next_utf8 and next_utf16 decode and
 * report ill-formed input as absent, and append_utf8 and append_utf16 encode. The lossy calls put
 * U+FFFD in place of each absent code point, the strict one gives up at the first, and the path
 * calls send a platform path through the same conversions.
 */
#include "platform/utf.h"

#include <cstdint>

namespace nivolet::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Picks the shortest form by range; U+20AC, for example, becomes E2 82 AC. Neither decoder yields
// a surrogate or a value above U+10FFFF, so the four-byte branch covers the rest.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void append_utf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // Example: U+1F600 less 0x10000 is 0xF600, which gives D83D and then DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

bool is_high_surrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Decodes one code point at `i`, advancing it; absent for an unpaired surrogate (advanced by one unit).
std::optional<char32_t> next_utf16(std::u16string_view text, std::size_t& i) {
    const char16_t u = text[i++];
    if (is_high_surrogate(u)) {
        if (i < text.size() && is_low_surrogate(text[i])) {
            const char16_t low = text[i++];
            return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00);
        }
        return std::nullopt;
    }
    if (is_low_surrogate(u)) return std::nullopt;
    return u;
}

// Decodes one UTF-8 sequence at `i`, advancing past it; absent for an ill-formed sequence, in which case
// `i` advances past its maximal invalid prefix (at least one byte).
std::optional<char32_t> next_utf8(std::string_view bytes, std::size_t& i) {
    const auto b0 = static_cast<std::uint8_t>(bytes[i++]);
    if (b0 < 0x80) return b0;
    int extra = 0;
    char32_t cp = 0;
    std::uint8_t lo = 0x80;
    std::uint8_t hi = 0xBF;
    // C0 and C1 could only start overlong two-byte forms, and F5 and above or a lone continuation
    // byte start nothing, so these fail at once.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2;
        cp = b0 & 0x0F;
        // Narrowed second-byte ranges: E0 needs A0 or more (no overlong forms), ED allows at most
        // 9F (no surrogates), F0 needs 90 or more and F4 allows at most 8F (U+10000 to U+10FFFF).
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return std::nullopt;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= bytes.size()) return std::nullopt;
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        // The offending byte is not consumed: for E2 82 41 the call fails with i on 41, so the
        // lossy output is one U+FFFD and then "A".
        if (b < lo || b > hi) return std::nullopt;
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
        ++i;
    }
    return cp;
}

}  // namespace

std::string utf16_to_utf8_lossy(std::u16string_view text) {
    std::string out;
    // Only a starting capacity; the output may grow past it.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) append_utf8(out, next_utf16(text, i).value_or(kReplacement));
    return out;
}

std::optional<std::string> utf16_to_utf8_strict(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto cp = next_utf16(text, i);
        if (!cp) return std::nullopt;
        append_utf8(out, *cp);
    }
    return out;
}

std::u16string utf8_to_utf16_lossy(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) append_utf16(out, next_utf8(text, i).value_or(kReplacement));
    return out;
}

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        if (!next_utf8(bytes, i)) return false;
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) append_utf8(out, next_utf8(bytes, i).value_or(kReplacement));
    return out;
}

std::string path_to_utf8_lossy(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::wstring& native = path.native();
    return utf16_to_utf8_lossy(
        std::u16string_view(reinterpret_cast<const char16_t*>(native.data()), native.size()));
#else
    // The round trip through UTF-16 puts U+FFFD in place of ill-formed bytes in the native path.
    return utf16_to_utf8_lossy(utf8_to_utf16_lossy(path.native()));
#endif
}

std::filesystem::path path_from_utf8(std::string_view text) {
#ifdef _WIN32
    const std::u16string units = utf8_to_utf16_lossy(text);
    return std::filesystem::path(std::wstring(units.begin(), units.end()));
#else
    // The bytes go into the native path as given; on Windows, ill-formed UTF-8 becomes U+FFFD on
    // the way to UTF-16.
    return std::filesystem::path(std::string(text));
#endif
}

}  // namespace nivolet::platform
