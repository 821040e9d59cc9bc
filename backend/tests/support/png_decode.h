#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nivolet::testing {

struct DecodedImage {
    int width = 0;
    int height = 0;
    int channels = 0;  // as stored in the file
    std::vector<std::uint8_t> rgba;
};

// Decodes PNG bytes with an independent decoder; none when they are no PNG.
std::optional<DecodedImage> decode_png(const std::vector<std::uint8_t>& png);
std::optional<std::vector<std::uint8_t>> base64_decode(const std::string& text);

}  // namespace nivolet::testing
