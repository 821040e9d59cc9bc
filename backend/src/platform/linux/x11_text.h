#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/linux/x11_properties.h"
#include "platform/linux/x11_session.h"

namespace nivolet::platform::linux_binding {

// A text property as UTF-8, read as its type says (UTF8_STRING, COMPOUND_TEXT, else Latin-1); trailing
// NULs end it and invalid UTF-8 is replaced.
std::string property_text(const PropertyValue& value, const Atoms& atoms);
std::string property_text(xcb_atom_t type, std::span<const std::uint8_t> bytes, const Atoms& atoms);

}  // namespace nivolet::platform::linux_binding
