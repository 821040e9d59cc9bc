#pragma once

#include "platform/system.h"

namespace nivolet::platform::linux_binding {

// The XDG configuration folder stands in for the roaming application-data folder: $XDG_CONFIG_HOME when
// it is an absolute path, otherwise ~/.config.
class LinuxKnownFolders final : public KnownFolderApi {
public:
    OsResult<std::filesystem::path> roaming_app_data_folder() override;
    // $TMPDIR (otherwise /tmp) is shared by every user, so each call makes a new folder of the user's own
    // (mkdtemp: a name nobody can know beforehand, mode 0700): under $XDG_RUNTIME_DIR when it is set,
    // otherwise, or when that fails, under $TMPDIR. The program's earlier folders in the same place go
    // first once nothing in them has been written for a while, as nothing else would remove them.
    OsResult<std::filesystem::path> temp_folder() override;
    // There is no Windows system folder here: ENOENT, so starting a Windows system program fails.
    OsResult<std::filesystem::path> system_folder() override;
};

}  // namespace nivolet::platform::linux_binding
