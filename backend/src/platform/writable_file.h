#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/os_error.h"

// A file written through the one handle it was made with, so that no other writer's bytes can reach it
// and nothing else of its name is ever written through.
namespace nivolet::platform {

class WritableFile {
public:
    // Closes the handle when it is still open.
    virtual ~WritableFile() = default;
    // Writes all the bytes after those written before.
    [[nodiscard]] virtual IoResult<void> write(std::string_view bytes) = 0;
    // Closes the handle; a write the system deferred fails here. The file can then be moved or removed.
    [[nodiscard]] virtual IoResult<void> close() = 0;
};

class WritableFileApi {
public:
    virtual ~WritableFileApi() = default;
    // Creates the file, failing when anything of that name exists, a link included, which is never
    // followed. Where the system can refuse them (Windows), other openers may read the file but neither
    // write nor remove it while it is open.
    [[nodiscard]] virtual IoResult<std::unique_ptr<WritableFile>> create_writable_file(
        const std::filesystem::path& path) = 0;
};

}  // namespace nivolet::platform
