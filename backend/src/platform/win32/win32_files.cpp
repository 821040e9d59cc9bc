/*
 * Reads and writes files on raw Win32 handles. Reads are bounded by a byte limit and accept only
 * disk files. The writes differ only in access right and creation disposition. Moves, deletion,
 * recursive folder creation and folder listing fill out the API. Each failure becomes IoError::os
 * with the system error code. UniqueHandle closes files on every early return, while read_dir
 * closes its search handle by hand.
 */
#include "platform/win32/win32_files.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <limits>

#include "platform/win32/unique_handle.h"

namespace nivolet::platform::win32 {
namespace {

// Opening with every share mode lets other processes read, write, rename or delete the file while
// it is held.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kReadChunk = 64 * 1024;
// Each WriteFile asks for at most half the DWORD range, so a larger view goes out in several
// calls.
constexpr DWORD kLargestWrite = std::numeric_limits<DWORD>::max() / 2;

// File times count 100-nanosecond intervals.
constexpr std::int64_t kFileTimeTicksPerSecond = 10'000'000;

std::int64_t ticks_of(const FILETIME& time) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                     time.dwLowDateTime);
}

// Integer division truncates: a write 25,000,000 ticks ago reads as 2 seconds, and a write time in
// the future clamps to 0.
std::chrono::seconds written_ago(const WIN32_FIND_DATAW& found) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const std::int64_t ticks = ticks_of(now) - ticks_of(found.ftLastWriteTime);
    return std::chrono::seconds(std::max<std::int64_t>(0, ticks / kFileTimeTicksPerSecond));
}

std::unexpected<IoError> last_error() {
    return std::unexpected(IoError::os(static_cast<std::uint32_t>(GetLastError())));
}

// WriteFile may write less than it was asked, so the view is shortened by what was written and the
// loop goes on until it is empty.
IoResult<void> write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kLargestWrite));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return last_error();
        bytes.remove_prefix(written);
    }
    return {};
}

// The access right and disposition choose the behaviour: CREATE_ALWAYS truncates or creates,
// CREATE_NEW fails on an existing name, and OPEN_ALWAYS with FILE_APPEND_DATA adds at the end.
IoResult<void> write_opened(const std::filesystem::path& path, std::string_view bytes, DWORD access,
                            DWORD disposition) {
    const UniqueHandle file(
        CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return last_error();
    return write_all(file.get(), bytes);
}

// Attributes that cannot be read count as not a folder.
bool is_folder(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

IoResult<std::string> Win32Files::read_file(const std::filesystem::path& path, std::size_t max_bytes) {
    const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return last_error();
    // A pipe or a device of that name would be read until it ends, or waited on forever.
    if (GetFileType(file.get()) != FILE_TYPE_DISK) return std::unexpected(IoError::os(ERROR_BAD_FILE_TYPE));
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return last_error();
    // The size check rejects a large file before any byte is read.
    if (static_cast<std::uint64_t>(size.QuadPart) > max_bytes) {
        return std::unexpected(IoError::os(ERROR_FILE_TOO_LARGE));
    }
    // Another writer may make the file grow while it is read: the read stops one byte past the bound.
    std::string bytes;
    std::array<char, kReadChunk> chunk{};
    for (;;) {
        const std::size_t room = max_bytes - bytes.size();
        // Near the bound, one byte beyond the room is asked for: with max_bytes 100 the first read
        // wants 101, and getting all 101 bytes fails the read.
        const DWORD wanted = room < chunk.size() ? static_cast<DWORD>(room + 1) : kReadChunk;
        DWORD got = 0;
        if (!ReadFile(file.get(), chunk.data(), wanted, &got, nullptr)) return last_error();
        // Zero bytes read means end of file.
        if (got == 0) return bytes;
        bytes.append(chunk.data(), got);
        if (bytes.size() > max_bytes) return std::unexpected(IoError::os(ERROR_FILE_TOO_LARGE));
    }
}

IoResult<void> Win32Files::write_file(const std::filesystem::path& path, std::string_view bytes) {
    return write_opened(path, bytes, GENERIC_WRITE, CREATE_ALWAYS);
}

IoResult<void> Win32Files::create_new_file(const std::filesystem::path& path, std::string_view bytes) {
    return write_opened(path, bytes, GENERIC_WRITE, CREATE_NEW);
}

IoResult<void> Win32Files::append_file(const std::filesystem::path& path, std::string_view bytes) {
    return write_opened(path, bytes, FILE_APPEND_DATA, OPEN_ALWAYS);
}

IoResult<void> Win32Files::replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return last_error();
    }
    return {};
}

IoResult<void> Win32Files::move_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return last_error();
    return {};
}

IoResult<void> Win32Files::remove_file(const std::filesystem::path& path) {
    if (!DeleteFileW(path.c_str())) return last_error();
    return {};
}

IoResult<void> Win32Files::create_dir_all(const std::filesystem::path& path) {
    if (CreateDirectoryW(path.c_str(), nullptr)) return {};
    const DWORD error = GetLastError();
    // An existing file of that name is not a folder, so the call fails with ERROR_ALREADY_EXISTS.
    if (error == ERROR_ALREADY_EXISTS) {
        if (is_folder(path)) return {};
        return std::unexpected(IoError::os(error));
    }
    // Recursion happens only for a missing parent. It stops at a path with no relative part, or
    // whose parent is itself, such as a drive root.
    if (error != ERROR_PATH_NOT_FOUND || !path.has_relative_path() || path.parent_path() == path) {
        return std::unexpected(IoError::os(error));
    }
    // For a\b\c where only a exists, creating c fails with a missing path, the recursive call
    // creates a\b, and then c is tried again.
    if (auto parent = create_dir_all(path.parent_path()); !parent) return parent;
    // A folder that another creator made in between counts as success.
    if (CreateDirectoryW(path.c_str(), nullptr) ||
        (GetLastError() == ERROR_ALREADY_EXISTS && is_folder(path))) {
        return {};
    }
    return last_error();
}

IoResult<DirListing> Win32Files::read_dir(const std::filesystem::path& path) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((path / L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return last_error();
    DirListing listing;
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..")
            listing.entries.push_back(
                DirEntry{std::filesystem::path(std::wstring(name)), written_ago(found)});
    } while (FindNextFileW(search, &found));
    // The error is read before FindClose can change it. ERROR_NO_MORE_FILES is the normal end; any
    // other error keeps the entries found so far and records the error in broken_off.
    const DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES) listing.broken_off = IoError::os(error);
    return listing;
}

}  // namespace nivolet::platform::win32
