/*
 * Simulates shell icons and the GDI calls that read them. Icons, bitmaps and device contexts all
 * draw from the single counter `next_handle_`, so no two handles of any kind coincide. An icon is
 * made for a path given to `add_file_icon`, `get_icon_info` makes its bitmaps, `get_dc` and
 * `get_di_bits` read the colour pixels, and `delete_object`, `destroy_icon` and `release_dc` drop
 * each handle. `live` counts what remains.
 */
#include "platform/sim/sim_icons.h"

#include <fmt/format.h>

#include <cstring>

#include "platform/win32_constants.h"

namespace nivolet::platform::sim {
namespace {

constexpr Hicon kInvalidHandle = -1;
// `get_di_bits` accepts only a header of this size, this bit depth and no compression.
constexpr std::uint32_t kBitmapInfoHeaderSize = 40;
constexpr std::uint16_t kBitsPerPixel = 32;
constexpr std::size_t kBytesPerPixel = 4;

}  // namespace

SimIcons& SimIcons::add_file_icon(std::string path, SimIcon icon) {
    const std::lock_guard lock(mutex_);
    files_[std::move(path)] = std::move(icon);
    return *this;
}

SimIcons& SimIcons::fail(std::string_view step) {
    const std::lock_guard lock(mutex_);
    failing_.insert(std::string(step));
    return *this;
}

LiveHandles SimIcons::live() const {
    const std::lock_guard lock(mutex_);
    return {icons_.size(), bitmaps_.size(), dcs_.size()};
}

std::size_t SimIcons::file_info_calls() const {
    const std::lock_guard lock(mutex_);
    return file_info_calls_;
}

std::vector<std::string> SimIcons::calls() const {
    const std::lock_guard lock(mutex_);
    return calls_;
}

void SimIcons::clear_calls() {
    const std::lock_guard lock(mutex_);
    calls_.clear();
}

FileIconInfo SimIcons::sh_get_file_info_icon(const std::string& path, std::uint32_t flags) {
    const std::lock_guard lock(mutex_);
    ++file_info_calls_;
    calls_.push_back(fmt::format("SHGetFileInfoW 0x{:X}", flags));
    // Unknown paths are still counted and logged, and answer a default-constructed result.
    if (!files_.contains(path)) return {};
    // The scripted failure answers an icon handle that is not tracked, so `live` does not count
    // it.
    if (failing_.contains("SHGetFileInfoW")) return {1, kInvalidHandle};
    const Hicon icon = next_handle_++;
    icons_[icon] = path;
    return {1, icon};
}

OsResult<IconInfo> SimIcons::get_icon_info(Hicon icon) {
    const std::lock_guard lock(mutex_);
    calls_.push_back("GetIconInfo");
    const auto found = icons_.find(icon);
    if (found == icons_.end() || failing_.contains("GetIconInfo"))
        return std::unexpected(OsError{kErrorInvalidIconHandle});
    // `files_` only ever gains or replaces entries, so the path an icon was made for is still
    // present.
    const SimIcon& source = files_.at(found->second);
    IconInfo info;
    if (source.has_color) {
        info.color = next_handle_++;
        bitmaps_[info.color] = {found->second, true, {source.width, source.height}};
    }
    info.mask = next_handle_++;
    // As for Win32 monochrome icons, the mask is twice the icon's height: a 32×32 icon gives a
    // 32×64 mask. Each call makes new bitmaps that the caller must delete.
    const std::int32_t mask_height = source.has_color ? source.height : source.height * 2;
    bitmaps_[info.mask] = {found->second, false, {source.width, mask_height}};
    return info;
}

BitmapSize SimIcons::get_object_bitmap(Hbitmap bitmap) {
    const std::lock_guard lock(mutex_);
    calls_.push_back("GetObjectW");
    const auto found = bitmaps_.find(bitmap);
    // An unknown or deleted bitmap answers a default-constructed size.
    return found == bitmaps_.end() ? BitmapSize{} : found->second.size;
}

Hdc SimIcons::get_dc(Hwnd hwnd) {
    const std::lock_guard lock(mutex_);
    calls_.push_back(hwnd == 0 ? "GetDC screen" : "GetDC window");
    const Hdc dc = next_handle_++;
    dcs_.insert(dc);
    return dc;
}

std::int32_t SimIcons::release_dc(Hwnd, Hdc dc) {
    const std::lock_guard lock(mutex_);
    calls_.push_back("ReleaseDC");
    // An unknown or already-released context answers 0.
    return dcs_.erase(dc) == 1 ? 1 : 0;
}

std::int32_t SimIcons::get_di_bits(Hdc dc, Hbitmap bitmap, std::uint32_t start, std::uint32_t lines,
                                   std::span<std::byte> bits, const BitmapInfoHeader& header) {
    const std::lock_guard lock(mutex_);
    calls_.push_back("GetDIBits");
    const auto found = bitmaps_.find(bitmap);
    // Only a colour bitmap read through a live context has pixels; masks always answer 0.
    if (!dcs_.contains(dc) || found == bitmaps_.end() || !found->second.color) return 0;
    if (failing_.contains("GetDIBits")) return 0;
    const BitmapSize size = found->second.size;
    // The requested format must match the bitmap exactly, with a negative height meaning top-down
    // rows.
    const bool top_down_rgb32 = header.size == kBitmapInfoHeaderSize && header.width == size.width &&
                                header.height == -size.height && header.planes == 1 &&
                                header.bit_count == kBitsPerPixel && header.compression == 0;
    const std::size_t row = static_cast<std::size_t>(size.width) * kBytesPerPixel;
    // For a 16×16 icon a row is 64 bytes, so start 4 with 8 lines needs 12 ≤ 16 and a buffer of at
    // least 512 bytes.
    if (!top_down_rgb32 || start + lines > static_cast<std::uint32_t>(size.height) ||
        bits.size() < row * lines) {
        return 0;
    }
    const auto& pixels = files_.at(found->second.path).bgra;
    if (pixels.size() < row * (start + lines)) return 0;
    // Copies `lines` rows starting at row `start`, and answers the number of rows copied, as
    // GetDIBits does.
    std::memcpy(bits.data(), pixels.data() + row * start, row * lines);
    return static_cast<std::int32_t>(lines);
}

bool SimIcons::delete_object(Hgdiobj object) {
    const std::lock_guard lock(mutex_);
    const auto found = bitmaps_.find(object);
    if (found == bitmaps_.end()) {
        // A second delete of the same bitmap shows up here, so a test can spot double frees.
        calls_.push_back("DeleteObject unknown");
        return false;
    }
    calls_.push_back(found->second.color ? "DeleteObject color" : "DeleteObject mask");
    bitmaps_.erase(found);
    return true;
}

bool SimIcons::destroy_icon(Hicon icon) {
    const std::lock_guard lock(mutex_);
    calls_.push_back("DestroyIcon");
    return icons_.erase(icon) == 1;
}

}  // namespace nivolet::platform::sim
