/*
 * Answers the known folders from XDG variables: the configuration folder for roaming data, a newly
 * made private folder for temp, and no system folder.
 */
#include "platform/linux/linux_known_folders.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/own_temp_folders.h"

namespace nivolet::platform::linux_binding {
namespace {

constexpr std::string_view kSharedTemp = "/tmp";

// The variable's value when it holds an absolute path (relative ones are to be ignored).
std::optional<std::filesystem::path> absolute_from_env(const char* name) {
    const char* value = std::getenv(name);
    // Unset and relative values are refused alike, and so is an empty value.
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::filesystem::path(value);
}

}  // namespace

OsResult<std::filesystem::path> LinuxKnownFolders::roaming_app_data_folder() {
    if (auto config = absolute_from_env("XDG_CONFIG_HOME")) return *config;
    if (auto home = absolute_from_env("HOME")) return *home / ".config";
    // When neither variable holds an absolute path, the answer is ENOENT.
    return std::unexpected(OsError{static_cast<std::uint32_t>(ENOENT)});
}

OsResult<std::filesystem::path> LinuxKnownFolders::temp_folder() {
    std::vector<std::filesystem::path> bases;
    if (auto runtime = absolute_from_env("XDG_RUNTIME_DIR")) bases.push_back(*runtime);
    // TMPDIR's base, or /tmp, always comes last, so there are one or two tries.
    bases.push_back(absolute_from_env("TMPDIR").value_or(std::filesystem::path(kSharedTemp)));
    OsError error{static_cast<std::uint32_t>(ENOENT)};
    for (const auto& base : bases) {
        // Old folders of this program are cleared from each base before a new folder is made
        // there.
        remove_stale_own_temp_folders(base, kDownloadLeftoverAge);
        auto folder = make_own_temp_folder(base);
        if (folder) return folder;
        // Keeps the latest failure, so when both bases fail, the error from the last base is
        // returned.
        error = folder.error();
    }
    return std::unexpected(error);
}

OsResult<std::filesystem::path> LinuxKnownFolders::system_folder() {
    return std::unexpected(OsError{static_cast<std::uint32_t>(ENOENT)});
}

}  // namespace nivolet::platform::linux_binding
