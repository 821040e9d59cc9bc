#include "platform/linux/linux_known_folders.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace nivolet::platform::linux_binding {
namespace {

constexpr std::string_view kSharedTemp = "/tmp";
constexpr std::string_view kOwnFolderPattern = "nivolet-XXXXXX";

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
    std::vector<std::filesystem::path> bases;
    if (auto runtime = absolute_from_env("XDG_RUNTIME_DIR")) bases.push_back(*runtime);
    bases.push_back(absolute_from_env("TMPDIR").value_or(std::filesystem::path(kSharedTemp)));
    int error = ENOENT;
    for (const auto& base : bases) {
        std::string folder = (base / kOwnFolderPattern).string();
        if (::mkdtemp(folder.data()) != nullptr) return std::filesystem::path(folder);
        error = errno;
    }
    return std::unexpected(OsError{static_cast<std::uint32_t>(error)});
}

OsResult<std::filesystem::path> LinuxKnownFolders::system_folder() {
    return std::unexpected(OsError{static_cast<std::uint32_t>(ENOENT)});
}

}  // namespace nivolet::platform::linux_binding
