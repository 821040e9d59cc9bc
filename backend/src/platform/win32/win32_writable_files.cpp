/*
 * Creates new files for writing and wraps each handle in a Win32WritableFile. That object writes
 * through the handle in bounded chunks and closes it either explicitly through close or when
 * destroyed. Errors from either step carry GetLastError().
 */
#include "platform/win32/win32_writable_files.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace nivolet::platform::win32 {
namespace {

// Others may read the file while it is written, but neither write it nor remove it.
constexpr DWORD kShareReadOnly = FILE_SHARE_READ;
// Keeps each chunk within DWORD range: a 5 GiB view goes out as 2147483647, 2147483647 and
// 1073741826 bytes.
constexpr DWORD kLargestWrite = std::numeric_limits<DWORD>::max() / 2;

std::unexpected<IoError> last_error() {
    return std::unexpected(IoError::os(static_cast<std::uint32_t>(GetLastError())));
}

// Owns the handle it writes through.
class Win32WritableFile final : public WritableFile {
public:
    explicit Win32WritableFile(HANDLE handle) : handle_(handle) {}
    ~Win32WritableFile() override {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    Win32WritableFile(const Win32WritableFile&) = delete;
    Win32WritableFile& operator=(const Win32WritableFile&) = delete;

    IoResult<void> write(std::string_view bytes) override {
        while (!bytes.empty()) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kLargestWrite));
            DWORD written = 0;
            if (!WriteFile(handle_, bytes.data(), chunk, &written, nullptr)) return last_error();
            // WriteFile may write less than it was asked to; only the written bytes are dropped,
            // and the rest is retried.
            bytes.remove_prefix(written);
        }
        return {};
    }

    IoResult<void> close() override {
        if (handle_ == INVALID_HANDLE_VALUE) return {};
        // The handle is marked closed before CloseHandle runs, so even after a failed close the
        // destructor does not close it again.
        if (!CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE))) return last_error();
        return {};
    }

private:
    HANDLE handle_;
};

}  // namespace

IoResult<std::unique_ptr<WritableFile>> Win32WritableFiles::create_writable_file(
    const std::filesystem::path& path) {
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, kShareReadOnly, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return last_error();
    return std::make_unique<Win32WritableFile>(handle);
}

}  // namespace nivolet::platform::win32
