#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace nivolet::text {

// Standard alphabet, padded with "=", no line breaks.
std::string base64_encode(std::span<const std::uint8_t> bytes);

}  // namespace nivolet::text
