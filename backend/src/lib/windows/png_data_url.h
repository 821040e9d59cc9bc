#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nivolet::windows {

// "data:image/png;base64," followed by the bytes in base64.
std::string png_data_url(std::vector<std::uint8_t> png);

}  // namespace nivolet::windows
