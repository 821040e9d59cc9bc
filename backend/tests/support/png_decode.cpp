/*
 * Decodes PNG bytes with stb_image, compiled here with only its PNG path and no file I/O. It also
 * decodes base64 text, so tests can check encoded images pixel by pixel. Both functions return
 * none on bad input instead of throwing.
 */
#include "support/png_decode.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include <memory>

namespace nivolet::testing {

std::optional<DecodedImage> decode_png(const std::vector<std::uint8_t>& png) {
    DecodedImage image;
    // Asking for 4 channels makes stb expand every image to RGBA, while image.channels still
    // reports what the file stores. The unique_ptr frees the pixels with stbi_image_free.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &image.width, &image.height,
                              &image.channels, 4),
        stbi_image_free);
    if (!pixels) return std::nullopt;
    // The buffer is width*height*4 bytes; for example, a 2x3 image gives 24.
    image.rgba.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(image.width) * image.height * 4);
    return image;
}

std::optional<std::vector<std::uint8_t>> base64_decode(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Only padded input is accepted: a length that is a multiple of 4, '=' only in the last
    // group's final two places, and no letter after a '='.
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t group = 0;
        int pad = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            std::uint32_t value = 0;
            if (c == '=') {
                if (i + 4 != text.size() || k < 2) return std::nullopt;
                ++pad;
            } else {
                if (pad > 0) return std::nullopt;
                const auto found = alphabet.find(c);
                if (found == std::string::npos) return std::nullopt;
                value = static_cast<std::uint32_t>(found);
            }
            // Each group packs four 6-bit values into 24 bits, and pad says how many trailing
            // bytes to drop. For example, "TQ==" gives the single byte 77.
            group = (group << 6) | value;
        }
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(group >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(group));
    }
    return out;
}

}  // namespace nivolet::testing
