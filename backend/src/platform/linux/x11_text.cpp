#include "platform/linux/x11_text.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "platform/linux/x11_session.h"
#include "platform/utf.h"

namespace nivolet::platform::linux_binding {
namespace {

constexpr std::uint8_t kTextFormat = 8;
constexpr std::uint8_t kLastAscii = 0x7F;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// What is left of a text that cannot be converted: its ASCII, and a replacement for every other byte.
std::string ascii_only(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const auto byte : bytes) {
        if (byte <= kLastAscii) {
            text.push_back(static_cast<char>(byte));
        } else {
            text.append(kReplacement);
        }
    }
    return text;
}

// Plain ASCII reads the same in every encoding X11 uses, so it needs no conversion; an escape would switch
// compound text to another character set.
bool is_plain_ascii(std::span<const std::uint8_t> bytes) {
    constexpr std::uint8_t kEscape = 0x1B;
    return std::all_of(bytes.begin(), bytes.end(),
                       [](std::uint8_t byte) { return byte <= kLastAscii && byte != kEscape; });
}

std::span<const std::uint8_t> up_to_first_nul(std::span<const std::uint8_t> bytes) {
    const auto nul = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes.first(static_cast<std::size_t>(nul - bytes.begin()));
}

}  // namespace

LegacyTextConverter::LegacyTextConverter(std::string display_name) : display_name_(std::move(display_name)) {}

LegacyTextConverter::~LegacyTextConverter() {
    if (display_ != nullptr) XCloseDisplay(display_);
}

_XDisplay* LegacyTextConverter::display() {
    if (!opened_) {
        opened_ = true;
        display_ = XOpenDisplay(display_name_.empty() ? nullptr : display_name_.c_str());
    }
    return display_;
}

std::optional<std::string> LegacyTextConverter::to_utf8(xcb_atom_t encoding,
                                                        std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    auto* connection = display();
    if (connection == nullptr) return std::nullopt;
    XTextProperty property{};
    // The X library reads the value and does not change it.
    property.value = const_cast<unsigned char*>(bytes.data());
    property.encoding = encoding;
    property.format = kTextFormat;
    property.nitems = bytes.size();
    char** list = nullptr;
    int count = 0;
    // A positive answer counts the characters it replaced; the list is there all the same.
    const int result = Xutf8TextPropertyToTextList(connection, &property, &list, &count);
    if (result < Success) return std::nullopt;
    std::string text =
        count > 0 && list != nullptr && list[0] != nullptr ? std::string(list[0]) : std::string();
    if (list != nullptr) XFreeStringList(list);
    return text;
}

std::string property_text(xcb_atom_t type, std::span<const std::uint8_t> bytes, const Atoms& atoms,
                          LegacyTextConverter& legacy) {
    const auto first = up_to_first_nul(bytes);
    if (type == atoms.utf8_string) {
        const std::string_view raw(reinterpret_cast<const char*>(first.data()), first.size());
        return is_valid_utf8(raw) ? std::string(raw) : utf8_lossy(raw);
    }
    if (is_plain_ascii(first)) return std::string(first.begin(), first.end());
    if (auto text = legacy.to_utf8(type, first))
        return is_valid_utf8(*text) ? std::move(*text) : utf8_lossy(*text);
    return ascii_only(first);
}

}  // namespace nivolet::platform::linux_binding
