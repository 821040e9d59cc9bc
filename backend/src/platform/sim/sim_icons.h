#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"

namespace nivolet::platform::sim {

// A file's shell icon: its colour bitmap's pixels, 4 bytes each (blue, green, red, alpha), rows top-down.
struct SimIcon {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> bgra;
    bool has_color = true;  // false: a monochrome icon, which has a mask bitmap only
};

// Handles of each kind that were made and not yet released.
struct LiveHandles {
    std::size_t icons = 0;
    std::size_t bitmaps = 0;
    std::size_t device_contexts = 0;
    friend bool operator==(const LiveHandles&, const LiveHandles&) = default;
};

// Simulated shell icons and the GDI calls that read them, keeping account of every handle so that a test
// can prove that nothing leaks. Every call is logged by the Win32 name it stands for.
class SimIcons final : public IconApi {
public:
    SimIcons& add_file_icon(std::string path, SimIcon icon);
    // Makes a step fail for every icon from now on: "GetIconInfo", "GetDIBits", or "SHGetFileInfoW"
    // (which then answers an icon handle with all bits set).
    SimIcons& fail(std::string_view step);

    LiveHandles live() const;
    std::size_t file_info_calls() const;
    std::vector<std::string> calls() const;
    void clear_calls();

    FileIconInfo sh_get_file_info_icon(const std::string& path, std::uint32_t flags) override;
    OsResult<IconInfo> get_icon_info(Hicon icon) override;
    BitmapSize get_object_bitmap(Hbitmap bitmap) override;
    Hdc get_dc(Hwnd hwnd) override;
    std::int32_t release_dc(Hwnd hwnd, Hdc dc) override;
    std::int32_t get_di_bits(Hdc dc, Hbitmap bitmap, std::uint32_t start, std::uint32_t lines,
                             std::span<std::byte> bits, const BitmapInfoHeader& header) override;
    bool delete_object(Hgdiobj object) override;
    bool destroy_icon(Hicon icon) override;

private:
    struct Bitmap {
        std::string path;
        bool color = false;
        BitmapSize size;
    };

    mutable std::mutex mutex_;
    std::map<std::string, SimIcon> files_;
    std::set<std::string> failing_;
    std::map<Hicon, std::string> icons_;
    std::map<Hbitmap, Bitmap> bitmaps_;
    std::set<Hdc> dcs_;
    std::size_t file_info_calls_ = 0;
    std::vector<std::string> calls_;
    std::int64_t next_handle_ = 0x7000;
};

}  // namespace nivolet::platform::sim
