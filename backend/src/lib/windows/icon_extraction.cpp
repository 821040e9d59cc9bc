/*
 * Turns a file's shell icon into a PNG data URL. The icon's colour bitmap is read as 32-bit
 * top-down pixels, converted from BGRA to RGBA, encoded as PNG and wrapped as a data URL. The
 * owners from icon_handles release the icon, both bitmaps and the screen DC on every return path.
 */
#include "lib/windows/icon_extraction.h"

#include <cstdint>
#include <vector>

#include "lib/windows/icon_handles.h"
#include "lib/windows/icon_pixels.h"
#include "lib/windows/png_data_url.h"
#include "lib/windows/png_encoder.h"
#include "platform/win32_constants.h"

namespace nivolet::windows {
namespace {

constexpr std::size_t kBytesPerPixel = 4;

struct ColorPixels {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> bgra;
};

// The icon's colour bitmap as 32-bit top-down pixels; both bitmaps are gone when it returns.
std::optional<ColorPixels> read_color_pixels(platform::IconApi& icons, platform::Hicon icon) {
    const auto info = icons.get_icon_info(icon);
    if (!info) return std::nullopt;
    IconBitmaps bitmaps(icons, *info);
    const auto size = icons.get_object_bitmap(bitmaps.color());
    if (size.width <= 0 || size.height <= 0) return std::nullopt;

    platform::BitmapInfoHeader header;
    header.width = size.width;
    // A negative height in the header asks for top-down rows, the order the PNG encoder is given
    // them in.
    header.height = -size.height;
    ColorPixels pixels{size.width, size.height,
                       std::vector<std::uint8_t>(static_cast<std::size_t>(size.width) *
                                                 static_cast<std::size_t>(size.height) * kBytesPerPixel)};
    std::int32_t lines = 0;
    {
        // The screen DC lives only for the GetDIBits call, so it is released before the bitmaps
        // are deleted.
        const ScreenDc screen(icons);
        lines = icons.get_di_bits(screen.get(), bitmaps.color(), 0, static_cast<std::uint32_t>(size.height),
                                  std::as_writable_bytes(std::span(pixels.bgra)), header);
    }
    // Releasing here frees both bitmaps before the result is checked; release clears the info, so
    // the destructor then deletes nothing.
    bitmaps.release();
    // Zero copied lines counts as failure.
    if (lines == 0) return std::nullopt;
    return pixels;
}

}  // namespace

std::optional<std::string> extract_icon(platform::IconApi& icons, const std::string& path) {
    const auto file = icons.sh_get_file_info_icon(path, platform::kShgfiIcon);
    // A zero result, a null icon and the invalid handle value all count as no icon.
    if (file.result == 0 || file.icon == 0 || file.icon == platform::kInvalidHandleValue) return std::nullopt;
    const OwnedIcon icon(icons, file.icon);
    auto pixels = read_color_pixels(icons, icon.get());
    if (!pixels) return std::nullopt;
    icon_pixels_to_rgba(pixels->bgra);
    auto png = encode_png_rgba(pixels->bgra, pixels->width, pixels->height);
    if (!png) return std::nullopt;
    return png_data_url(std::move(*png));
}

}  // namespace nivolet::windows
