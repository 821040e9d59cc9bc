#pragma once

#include "platform/system.h"

namespace nivolet::platform::linux_binding {

// The XDG configuration folder stands in for the roaming application-data folder: $XDG_CONFIG_HOME when
// it is an absolute path, otherwise ~/.config. The temporary folder is $TMPDIR, otherwise /tmp.
class LinuxKnownFolders final : public KnownFolderApi {
public:
    OsResult<std::filesystem::path> roaming_app_data_folder() override;
    OsResult<std::filesystem::path> temp_folder() override;
    // There is no Windows system folder here: ENOENT, so starting a Windows system program fails.
    OsResult<std::filesystem::path> system_folder() override;
};

}  // namespace nivolet::platform::linux_binding
