#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/desktop.h"
#include "platform/linux/icon_pixels.h"
#include "platform/linux/x11_session.h"

namespace nivolet::platform::linux_binding {

// Program icons: the _NET_WM_ICON of a window of that executable, else the icon theme's picture named like
// the executable. Icons and their bitmaps are handles into tables of pixel buffers, read back the way the
// GDI calls read a colour bitmap.
class X11Icons final : public IconApi {
public:
    explicit X11Icons(std::shared_ptr<X11Session> session);

    FileIconInfo sh_get_file_info_icon(const std::string& path, std::uint32_t flags) override;
    OsResult<IconInfo> get_icon_info(Hicon icon) override;
    BitmapSize get_object_bitmap(Hbitmap bitmap) override;
    Hdc get_dc(Hwnd hwnd) override;
    std::int32_t release_dc(Hwnd hwnd, Hdc dc) override;
    std::int32_t get_di_bits(Hdc dc, Hbitmap bitmap, std::uint32_t start, std::uint32_t lines,
                             std::span<std::byte> bits, const BitmapInfoHeader& header) override;
    bool delete_object(Hgdiobj object) override;
    bool destroy_icon(Hicon icon) override;

    // Live icons and bitmaps, so that a caller can be seen to release what it was given.
    std::size_t live_handles();

private:
    std::optional<BgraImage> window_icon_of(const std::string& path);

    struct Bitmap {
        std::shared_ptr<const BgraImage> image;
        bool mask = false;
    };
    std::shared_ptr<X11Session> session_;
    std::mutex mutex_;
    std::int64_t next_handle_ = 0x1000;
    std::map<Hicon, std::shared_ptr<const BgraImage>> icons_;
    std::map<Hbitmap, Bitmap> bitmaps_;
};

}  // namespace nivolet::platform::linux_binding
