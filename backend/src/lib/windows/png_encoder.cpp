/*
 * Encodes 8-bit RGBA pixels to PNG in memory with stb_image_write, which hands its output to a
 * callback that appends it to a vector instead of writing a file.
 */
#include "lib/windows/png_encoder.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace nivolet::windows {
namespace {

constexpr int kChannels = 4;

void append_bytes(void* context, void* data, int size) {
    auto& out = *static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encode_png_rgba(std::span<const std::uint8_t> pixels,
                                                         std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    const auto stride = static_cast<std::size_t>(width) * kChannels;
    // Rejects a buffer shorter than width times 4 times height bytes; e.g. 10 by 2 needs 80. Bytes
    // past that are ignored.
    if (pixels.size() < stride * static_cast<std::size_t>(height)) return std::nullopt;
    std::vector<std::uint8_t> png;
    const int written = stbi_write_png_to_func(append_bytes, &png, width, height, kChannels, pixels.data(),
                                               static_cast<int>(stride));
    // A zero return, or no bytes written, counts as a failed encode.
    if (written == 0 || png.empty()) return std::nullopt;
    return png;
}

}  // namespace nivolet::windows
