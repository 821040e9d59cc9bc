#include "platform/linux/x11_text.h"

#include "platform/utf.h"

namespace nivolet::platform::linux_binding {
namespace {

std::string latin1_to_utf8(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const auto byte : bytes) {
        if (byte < 0x80) {
            text.push_back(static_cast<char>(byte));
        } else {
            text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return text;
}

// Compound text switches character sets with escape sequences; its plain runs are Latin-1.
std::vector<std::uint8_t> without_escape_sequences(std::span<const std::uint8_t> bytes) {
    constexpr std::uint8_t kEscape = 0x1B;
    constexpr std::uint8_t kControlSequenceIntroducer = 0x9B;
    std::vector<std::uint8_t> plain;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == kEscape || bytes[i] == kControlSequenceIntroducer) {
            ++i;
            while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7E)) ++i;
            continue;
        }
        plain.push_back(bytes[i]);
    }
    return plain;
}

}  // namespace

std::string property_text(const PropertyValue& value, const Atoms& atoms) {
    return property_text(value.type, value.bytes, atoms);
}

std::string property_text(xcb_atom_t type, std::span<const std::uint8_t> bytes, const Atoms& atoms) {
    while (!bytes.empty() && bytes.back() == 0) bytes = bytes.first(bytes.size() - 1);
    if (type == atoms.utf8_string) {
        std::string raw(bytes.begin(), bytes.end());
        return is_valid_utf8(raw) ? raw : utf16_to_utf8_lossy(utf8_to_utf16_lossy(raw));
    }
    if (type == atoms.compound_text) return latin1_to_utf8(without_escape_sequences(bytes));
    return latin1_to_utf8(bytes);
}

}  // namespace nivolet::platform::linux_binding
