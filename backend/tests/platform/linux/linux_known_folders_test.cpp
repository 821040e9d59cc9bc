#include "platform/linux/linux_known_folders.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/linux/scoped_env.h"

namespace nivolet::platform::linux_binding {
namespace {

using testing::ScopedEnv;

TEST(LinuxKnownFolders, TheXdgConfigFolderStandsInForTheRoamingFolder) {
    struct Case {
        std::optional<std::string> xdg_config_home;
        std::optional<std::string> home;
        OsResult<std::filesystem::path> roaming;
    };
    const Case cases[] = {
        {"/srv/config", "/home/ada", std::filesystem::path("/srv/config")},
        {std::nullopt, "/home/ada", std::filesystem::path("/home/ada/.config")},
        {"", "/home/ada", std::filesystem::path("/home/ada/.config")},
        {"relative/config", "/home/ada", std::filesystem::path("/home/ada/.config")},  // relative: ignored
        {std::nullopt, std::nullopt, std::unexpected(OsError{ENOENT})},
    };
    for (const auto& c : cases) {
        const ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg_config_home);
        const ScopedEnv home("HOME", c.home);
        EXPECT_EQ(LinuxKnownFolders().roaming_app_data_folder(), c.roaming);
    }
}

TEST(LinuxKnownFolders, TemporaryFolderFollowsTmpdir) {
    {
        const ScopedEnv tmpdir("TMPDIR", "/var/tmp/mine");
        EXPECT_EQ(LinuxKnownFolders().temp_folder(), std::filesystem::path("/var/tmp/mine"));
    }
    const ScopedEnv tmpdir("TMPDIR", std::nullopt);
    EXPECT_EQ(LinuxKnownFolders().temp_folder(), std::filesystem::path("/tmp"));
}

}  // namespace
}  // namespace nivolet::platform::linux_binding
