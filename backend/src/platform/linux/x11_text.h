#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>

struct _XDisplay;

namespace nivolet::platform::linux_binding {

struct Atoms;

// Text of the older encodings (STRING, COMPOUND_TEXT and the locale's own) as the X library converts it to
// UTF-8. The conversion needs an Xlib display of the same server: one of its own, opened when the first
// such text comes and kept until the converter goes.
class LegacyTextConverter {
public:
    explicit LegacyTextConverter(std::string display_name);
    ~LegacyTextConverter();
    LegacyTextConverter(const LegacyTextConverter&) = delete;
    LegacyTextConverter& operator=(const LegacyTextConverter&) = delete;

    // The first text of the property, as UTF-8; none when the X library cannot convert it.
    std::optional<std::string> to_utf8(xcb_atom_t encoding, std::span<const std::uint8_t> bytes);

private:
    _XDisplay* display();

    std::string display_name_;
    std::mutex mutex_;
    _XDisplay* display_ = nullptr;
    bool opened_ = false;
};

// A text property as UTF-8, read as its type says: UTF8_STRING as it is, any other type through the X
// library. The text ends at its first NUL, as a title read into a buffer does; invalid UTF-8 is replaced,
// and so is every byte beyond ASCII of a text the X library cannot convert.
std::string property_text(xcb_atom_t type, std::span<const std::uint8_t> bytes, const Atoms& atoms,
                          LegacyTextConverter& legacy);

}  // namespace nivolet::platform::linux_binding
