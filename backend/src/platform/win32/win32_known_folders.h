/*
 * Win32 binding of KnownFolderApi; each method returns one folder path or the system's error code.
 */
#pragma once

#include "platform/system.h"

namespace nivolet::platform::win32 {

class Win32KnownFolders final : public KnownFolderApi {
public:
    OsResult<std::filesystem::path> roaming_app_data_folder() override;
    OsResult<std::filesystem::path> temp_folder() override;
    OsResult<std::filesystem::path> system_folder() override;
};

}  // namespace nivolet::platform::win32
