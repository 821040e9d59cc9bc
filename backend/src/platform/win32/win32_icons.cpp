/*
 * Icon and bitmap calls for IconApi: SHGetFileInfoW gives a file's icon, GetIconInfo gives its
 * colour and mask bitmaps, and GetObjectW gives their size. GetDIBits copies pixels through a
 * device context that get_dc takes and release_dc gives back.
 */
#include "platform/win32/win32_icons.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdlib>

#include "platform/win32/native_handles.h"

namespace nivolet::platform::win32 {
namespace {

constexpr std::size_t kShFileInfoSize = 696;
constexpr std::size_t kBitmapSize = 32;
// The sizes of the SDK structs are pinned at compile time, so a header with another layout fails
// the build.
static_assert(sizeof(SHFILEINFOW) == kShFileInfoSize && sizeof(BITMAP) == kBitmapSize);
static_assert(sizeof(BITMAPINFOHEADER) == 40);

}  // namespace

FileIconInfo Win32Icons::sh_get_file_info_icon(const std::string& path, std::uint32_t flags) {
    const std::wstring file = wide(path);
    SHFILEINFOW info{};
    const DWORD_PTR result = SHGetFileInfoW(file.c_str(), 0, &info, sizeof info, flags);
    // info starts zeroed, so when no icon is filled the handle comes back as 0.
    return {static_cast<std::uint64_t>(result), from_native(info.hIcon)};
}

OsResult<IconInfo> Win32Icons::get_icon_info(Hicon icon) {
    ICONINFO info{};
    // Cleared first so that a failure which sets no error code shows up as code 0.
    SetLastError(ERROR_SUCCESS);
    if (!GetIconInfo(to_native<HICON>(icon), &info)) return std::unexpected(last_error());
    return IconInfo{from_native(info.hbmColor), from_native(info.hbmMask)};
}

BitmapSize Win32Icons::get_object_bitmap(Hbitmap bitmap) {
    BITMAP info{};
    // If GetObjectW fills nothing, the zeroed struct yields a size of 0 by 0.
    GetObjectW(to_native<HBITMAP>(bitmap), sizeof info, &info);
    return {static_cast<std::int32_t>(info.bmWidth), static_cast<std::int32_t>(info.bmHeight)};
}

Hdc Win32Icons::get_dc(Hwnd hwnd) { return from_native(GetDC(to_native<HWND>(hwnd))); }

std::int32_t Win32Icons::release_dc(Hwnd hwnd, Hdc dc) {
    return ReleaseDC(to_native<HWND>(hwnd), to_native<HDC>(dc));
}

std::int32_t Win32Icons::get_di_bits(Hdc dc, Hbitmap bitmap, std::uint32_t start, std::uint32_t lines,
                                     std::span<std::byte> bits, const BitmapInfoHeader& header) {
    // The buffer must hold every line asked for, or GetDIBits would write past it.
    const auto row = static_cast<std::size_t>(std::abs(header.width)) * header.bit_count / 8;
    // A short buffer returns 0, the same value GetDIBits gives when it copies no lines.
    if (bits.size() < row * lines) return 0;
    BITMAPINFO info{};
    info.bmiHeader.biSize = header.size;
    info.bmiHeader.biWidth = header.width;
    info.bmiHeader.biHeight = header.height;
    info.bmiHeader.biPlanes = header.planes;
    info.bmiHeader.biBitCount = header.bit_count;
    info.bmiHeader.biCompression = header.compression;
    return GetDIBits(to_native<HDC>(dc), to_native<HBITMAP>(bitmap), start, lines, bits.data(), &info,
                     DIB_RGB_COLORS);
}

bool Win32Icons::delete_object(Hgdiobj object) { return DeleteObject(to_native<HGDIOBJ>(object)) != FALSE; }

bool Win32Icons::destroy_icon(Hicon icon) { return DestroyIcon(to_native<HICON>(icon)) != FALSE; }

}  // namespace nivolet::platform::win32
