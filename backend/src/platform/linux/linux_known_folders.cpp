#include "platform/linux/linux_known_folders.h"

#include <cerrno>
#include <cstdlib>

namespace nivolet::platform::linux_binding {
namespace {

// The variable's value when it holds an absolute path (relative ones are to be ignored).
std::optional<std::filesystem::path> absolute_from_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::filesystem::path(value);
}

}  // namespace

OsResult<std::filesystem::path> LinuxKnownFolders::roaming_app_data_folder() {
    if (auto config = absolute_from_env("XDG_CONFIG_HOME")) return *config;
    if (auto home = absolute_from_env("HOME")) return *home / ".config";
    return std::unexpected(OsError{static_cast<std::uint32_t>(ENOENT)});
}

OsResult<std::filesystem::path> LinuxKnownFolders::temp_folder() {
    if (auto temp = absolute_from_env("TMPDIR")) return *temp;
    return std::filesystem::path("/tmp");
}

OsResult<std::filesystem::path> LinuxKnownFolders::system_folder() {
    return std::unexpected(OsError{static_cast<std::uint32_t>(ENOENT)});
}

}  // namespace nivolet::platform::linux_binding
