#pragma once

#include "platform/system.h"

namespace nivolet::platform::linux_binding {

// Opens the folder with the desktop's handler for folders (xdg-open).
class LinuxFileManager final : public FileManagerApi {
public:
    IoResult<void> show_folder(const std::filesystem::path& folder) override;
};

}  // namespace nivolet::platform::linux_binding
