/*
 * Serves program icons through handles, the way the GDI calls hand them out. sh_get_file_info_icon
 * finds the pixels, first from a window whose process runs the program and else from the icon
 * theme, and files them under a new icon handle. get_icon_info then makes a colour bitmap and a
 * mask bitmap over those same pixels, and get_di_bits copies rows of the colour one into a
 * caller's buffer. One mutex guards every table and the handle counter, and icons and bitmaps draw
 * their handles from that one counter, so no number names both.
 */
#include "platform/linux/x11_icons.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "platform/linux/icon_theme.h"
#include "platform/linux/process_image.h"
#include "platform/linux/x11_client.h"
#include "platform/linux/x11_properties.h"
#include "platform/win32_constants.h"

namespace nivolet::platform::linux_binding {
namespace {

// The only device context handed out; get_di_bits and release_dc accept no other.
constexpr Hdc kScreenDc = 1;
constexpr std::uint16_t kTrueColourBits = 32;
constexpr std::uint32_t kBiRgb = 0;

}  // namespace

X11Icons::X11Icons(std::shared_ptr<X11Session> session) : session_(std::move(session)) {}

std::optional<BgraImage> X11Icons::window_icon_of(const std::string& path) {
    ClientReader clients(*session_, session_->connection());
    if (!clients.connected()) return std::nullopt;
    const auto windows = clients.clients(false).value_or(std::vector<xcb_window_t>{});
    // Every client's process and whether it has an icon at all in one round trip; only the icon of a
    // window of the program is then read whole.
    const auto facts = clients.facts(windows, kFactProcessId | kFactHasIcon);
    // Per process id, whether its image is `path`, so that several windows of one process cost a
    // single lookup.
    std::unordered_map<std::uint32_t, bool> runs_program;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (!facts[i].has_icon) continue;
        // try_emplace inserts only on the first sight of an id, and `added` says the answer has
        // still to be worked out.
        const auto [known, added] = runs_program.try_emplace(facts[i].process_id, false);
        if (added) {
            const auto image = reported_image_path(facts[i].process_id);
            known->second = image && *image == path;
        }
        if (!known->second) continue;
        // Only here is the whole icon property read, and only for a window of the program.
        const auto items = get_items32(clients.connection(), windows[i], clients.atoms().net_wm_icon);
        if (!items) continue;
        // The first window whose icon yields a large image wins; a window whose icon yields none
        // lets the search go on.
        if (auto icon = large_icon_from_items(*items)) return icon;
    }
    return std::nullopt;
}

FileIconInfo X11Icons::sh_get_file_info_icon(const std::string& path, std::uint32_t flags) {
    // Anything but an icon request, an empty path or a path not on disk gets an empty result.
    if ((flags & kShgfiIcon) == 0 || path.empty()) return {};
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return {};
    auto image = window_icon_of(path);
    if (!image)
        image = theme_icon_for_program(std::filesystem::path(path).filename().string(), kLargeIconSize);
    if (!image) return {};
    std::lock_guard lock(mutex_);
    const Hicon handle = next_handle_++;
    // Shared ownership lets bitmaps made from this icon keep the pixels alive after destroy_icon
    // removes the icon.
    icons_.emplace(handle, std::make_shared<const BgraImage>(std::move(*image)));
    return FileIconInfo{1, handle};
}

OsResult<IconInfo> X11Icons::get_icon_info(Hicon icon) {
    std::lock_guard lock(mutex_);
    const auto found = icons_.find(icon);
    if (found == icons_.end()) return std::unexpected(OsError{kErrorInvalidIconHandle});
    // Each call makes a fresh pair over the same pixels, and each bitmap stays live until
    // delete_object takes it.
    const Hbitmap color = next_handle_++;
    const Hbitmap mask = next_handle_++;
    bitmaps_.emplace(color, Bitmap{found->second, false});
    bitmaps_.emplace(mask, Bitmap{found->second, true});
    return IconInfo{color, mask};
}

BitmapSize X11Icons::get_object_bitmap(Hbitmap bitmap) {
    std::lock_guard lock(mutex_);
    const auto found = bitmaps_.find(bitmap);
    if (found == bitmaps_.end()) return {};
    return BitmapSize{found->second.image->width, found->second.image->height};
}

Hdc X11Icons::get_dc(Hwnd) { return kScreenDc; }

std::int32_t X11Icons::release_dc(Hwnd, Hdc dc) { return dc == kScreenDc ? 1 : 0; }

std::int32_t X11Icons::get_di_bits(Hdc dc, Hbitmap bitmap, std::uint32_t start, std::uint32_t lines,
                                   std::span<std::byte> bits, const BitmapInfoHeader& header) {
    // Only 32-bit uncompressed reads through the screen context are served; the width must match
    // the image exactly, and a zero height reads nothing.
    if (dc != kScreenDc || header.bit_count != kTrueColourBits || header.compression != kBiRgb) return 0;
    std::lock_guard lock(mutex_);
    const auto found = bitmaps_.find(bitmap);
    if (found == bitmaps_.end() || found->second.mask) return 0;
    const auto& image = *found->second.image;
    if (header.width != image.width || header.height == 0) return 0;
    const bool top_down = header.height < 0;
    // Rows are clipped to the image, so a header height of -64 over a 32-row image reads at most
    // 32.
    const std::int64_t rows = std::min<std::int64_t>(std::abs(std::int64_t{header.height}), image.height);
    const std::size_t row_bytes = std::size_t(image.width) * 4;
    std::int32_t copied = 0;
    for (std::int64_t line = start; line < std::int64_t{start} + lines && line < rows; ++line) {
        // Scan line numbers count from the bottom in a bottom-up bitmap.
        const std::int64_t source_row = top_down ? line : image.height - 1 - line;
        const std::size_t target = std::size_t(line - start) * row_bytes;
        // A buffer too small for the next row stops the copy, and the returned count says how many
        // rows made it.
        if (target + row_bytes > bits.size()) break;
        std::memcpy(bits.data() + target, image.pixels.data() + std::size_t(source_row) * row_bytes,
                    row_bytes);
        ++copied;
    }
    return copied;
}

bool X11Icons::delete_object(Hgdiobj object) {
    std::lock_guard lock(mutex_);
    // Only bitmap handles are erased here; an icon handle finds nothing and gives false.
    return bitmaps_.erase(object) == 1;
}

bool X11Icons::destroy_icon(Hicon icon) {
    std::lock_guard lock(mutex_);
    return icons_.erase(icon) == 1;
}

std::size_t X11Icons::live_handles() {
    std::lock_guard lock(mutex_);
    return icons_.size() + bitmaps_.size();
}

}  // namespace nivolet::platform::linux_binding
