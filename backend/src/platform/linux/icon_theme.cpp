/*
 * Finds a program's icon as a PNG in the XDG data folders and decodes it to BGRA.
 * theme_icon_for_program takes each folder from data_folders() in order. In each one it tries the
 * hicolor theme's apps folder at every size in turn, then the folder's pixmaps. The first file
 * that decodes wins. stb_image is compiled into this file for PNG only.
 */
#include "platform/linux/icon_theme.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <array>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

namespace nivolet::platform::linux_binding {
namespace {

// Sizes tried after the asked one, in this order; the asked size is not tried twice.
constexpr std::array<int, 9> kThemeSizes{32, 48, 64, 96, 128, 256, 24, 22, 16};

// The user's own data folder comes first ($XDG_DATA_HOME, else ~/.local/share). Then come the
// nonempty entries of $XDG_DATA_DIRS, or /usr/local/share and /usr/share when that variable is
// unset or empty.
std::vector<std::filesystem::path> data_folders() {
    std::vector<std::filesystem::path> folders;
    if (const char* home_data = std::getenv("XDG_DATA_HOME"); home_data != nullptr && *home_data != '\0') {
        folders.emplace_back(home_data);
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        folders.push_back(std::filesystem::path(home) / ".local/share");
    }
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::stringstream list(dirs != nullptr && *dirs != '\0' ? dirs : "/usr/local/share:/usr/share");
    for (std::string folder; std::getline(list, folder, ':');) {
        if (!folder.empty()) folders.emplace_back(folder);
    }
    return folders;
}

std::optional<BgraImage> decode_png(const std::filesystem::path& file) {
    int width = 0;
    int height = 0;
    int channels = 0;
    // The last argument makes stb answer four channels whatever the file holds, so the loop below
    // can swap red and blue within each RGBA quad.
    stbi_uc* rgba = stbi_load(file.c_str(), &width, &height, &channels, 4);
    if (rgba == nullptr) return std::nullopt;
    BgraImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
        image.pixels[i * 4 + 0] = static_cast<std::byte>(rgba[i * 4 + 2]);
        image.pixels[i * 4 + 1] = static_cast<std::byte>(rgba[i * 4 + 1]);
        image.pixels[i * 4 + 2] = static_cast<std::byte>(rgba[i * 4 + 0]);
        image.pixels[i * 4 + 3] = static_cast<std::byte>(rgba[i * 4 + 3]);
    }
    stbi_image_free(rgba);
    return image;
}

}  // namespace

std::optional<BgraImage> theme_icon_for_program(const std::string& program_name, int size) {
    // An empty name, or one with a slash (which would add folders to the path), finds nothing.
    if (program_name.empty() || program_name.find('/') != std::string::npos) return std::nullopt;
    const std::string file_name = program_name + ".png";
    // For size 48 the order is 48, 32, 64, 96, 128, 256, 24, 22, 16.
    std::vector<int> sizes{size};
    for (const int other : kThemeSizes) {
        if (other != size) sizes.push_back(other);
    }
    std::error_code error;
    for (const auto& folder : data_folders()) {
        for (const int side : sizes) {
            const auto file = folder / "icons/hicolor" / (std::to_string(side) + "x" + std::to_string(side)) /
                              "apps" / file_name;
            // A failed check sets `error` and reads as false, so an unreadable path is skipped; a
            // file that fails to decode is passed over too.
            if (std::filesystem::is_regular_file(file, error)) {
                if (auto image = decode_png(file)) return image;
            }
        }
        const auto pixmap = folder / "pixmaps" / file_name;
        if (std::filesystem::is_regular_file(pixmap, error)) {
            if (auto image = decode_png(pixmap)) return image;
        }
    }
    return std::nullopt;
}

}  // namespace nivolet::platform::linux_binding
