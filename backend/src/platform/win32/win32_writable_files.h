#pragma once

#include "platform/writable_file.h"

namespace nivolet::platform::win32 {

// CreateFileW with CREATE_NEW and FILE_FLAG_OPEN_REPARSE_POINT, shared for reading only, then WriteFile
// on that handle alone; failures carry GetLastError().
class Win32WritableFiles final : public WritableFileApi {
public:
    IoResult<std::unique_ptr<WritableFile>> create_writable_file(const std::filesystem::path& path) override;
};

}  // namespace nivolet::platform::win32
