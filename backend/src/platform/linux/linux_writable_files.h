#pragma once

#include "platform/writable_file.h"

namespace nivolet::platform::linux_binding {

// O_CREAT | O_EXCL | O_NOFOLLOW, then write(2) on that descriptor alone; failures carry errno. POSIX lets
// any opener of the user remove the file, so a file that must stay the writer's own lies in a folder of
// the user's own.
class LinuxWritableFiles final : public WritableFileApi {
public:
    IoResult<std::unique_ptr<WritableFile>> create_writable_file(const std::filesystem::path& path) override;
};

}  // namespace nivolet::platform::linux_binding
