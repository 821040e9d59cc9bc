/*
 * Win32 binding of IconApi: thin wrappers that turn handle integers into native handles and back,
 * returning the raw results of the shell and GDI calls.
 */
#pragma once

#include "platform/desktop.h"

namespace nivolet::platform::win32 {

class Win32Icons final : public IconApi {
public:
    FileIconInfo sh_get_file_info_icon(const std::string& path, std::uint32_t flags) override;
    OsResult<IconInfo> get_icon_info(Hicon icon) override;
    BitmapSize get_object_bitmap(Hbitmap bitmap) override;
    Hdc get_dc(Hwnd hwnd) override;
    std::int32_t release_dc(Hwnd hwnd, Hdc dc) override;
    // Returns 0 without calling GetDIBits when bits cannot hold the lines asked for.
    std::int32_t get_di_bits(Hdc dc, Hbitmap bitmap, std::uint32_t start, std::uint32_t lines,
                             std::span<std::byte> bits, const BitmapInfoHeader& header) override;
    bool delete_object(Hgdiobj object) override;
    bool destroy_icon(Hicon icon) override;
};

}  // namespace nivolet::platform::win32
