/*
 * Base64-encodes the PNG bytes and puts the image/png data prefix before them.
 */
#include "lib/windows/png_data_url.h"

#include <fmt/format.h>

#include "lib/text/base64.h"

namespace nivolet::windows {

std::string png_data_url(std::vector<std::uint8_t> png) {
    return fmt::format("data:image/png;base64,{}", text::base64_encode(png));
}

}  // namespace nivolet::windows
