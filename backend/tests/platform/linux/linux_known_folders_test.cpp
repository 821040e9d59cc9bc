/*
 * Checks how LinuxKnownFolders finds folders. The roaming data folder comes from XDG_CONFIG_HOME
 * when that holds an absolute path, otherwise from $HOME/.config, and fails with ENOENT when HOME
 * is also unset. temp_folder makes a new folder on each call, owned by the effective user with
 * mode 0700. It is made inside XDG_RUNTIME_DIR when that is absolute and present, otherwise inside
 * TMPDIR, and inside /tmp when TMPDIR is unset.
 */
#include "platform/linux/linux_known_folders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "support/linux/scoped_env.h"
#include "support/temp_folder.h"

namespace nivolet::platform::linux_binding {
namespace {

using testing::ScopedEnv;

TEST(LinuxKnownFolders, TheXdgConfigFolderStandsInForTheRoamingFolder) {
    struct Case {
        std::optional<std::string> xdg_config_home;
        std::optional<std::string> home;
        OsResult<std::filesystem::path> roaming;
    };
    // Empty and relative values of XDG_CONFIG_HOME fall back to HOME just as an unset one does.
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

// $TMPDIR is shared by every user: each call makes a new folder that only this user can reach.
TEST(LinuxKnownFolders, TheTemporaryFolderIsANewFolderOfTheUsersOwn) {
    testing::TempFolder shared;
    testing::TempFolder runtime;
    // This path does not exist, so a runtime folder named by it cannot be used.
    const auto unusable = shared.path() / "missing";
    struct Case {
        std::optional<std::string> xdg_runtime_dir;
        std::filesystem::path expected_base;
    };
    // Unset, relative and missing runtime folders all fall back to TMPDIR; only the existing
    // absolute one is used.
    for (const auto& [xdg_runtime_dir, expected_base] :
         {Case{std::nullopt, shared.path()}, Case{runtime.path().string(), runtime.path()},
          Case{"relative/run", shared.path()}, Case{unusable.string(), shared.path()}}) {
        const ScopedEnv tmpdir("TMPDIR", shared.path().string());
        const ScopedEnv xdg("XDG_RUNTIME_DIR", xdg_runtime_dir);
        const auto first = LinuxKnownFolders().temp_folder();
        const auto second = LinuxKnownFolders().temp_folder();
        ASSERT_TRUE(first.has_value() && second.has_value());
        // Two calls give two different folders.
        EXPECT_NE(*first, *second);
        for (const auto& folder : {*first, *second}) {
            EXPECT_EQ(folder.parent_path(), expected_base);
            struct stat info {};
            // lstat does not follow links, so a symlink to a folder would not pass as a folder
            // here.
            ASSERT_EQ(::lstat(folder.c_str(), &info), 0) << folder;
            EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
            // Masking with 07777 also takes in the setuid, setgid and sticky bits, so the mode
            // must be exactly 0700.
            EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
            EXPECT_EQ(info.st_uid, ::geteuid()) << folder;
        }
    }
}

TEST(LinuxKnownFolders, WithoutTmpdirTheUsersFolderIsMadeInTmp) {
    const ScopedEnv tmpdir("TMPDIR", std::nullopt);
    const ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
    const auto folder = LinuxKnownFolders().temp_folder();
    ASSERT_TRUE(folder.has_value());
    ASSERT_EQ(folder->parent_path(), std::filesystem::path("/tmp"));
    // The folder is made in the real /tmp, so it is removed here, and a failure to remove it is
    // ignored.
    std::error_code ignored;
    std::filesystem::remove(*folder, ignored);
}

TEST(LinuxKnownFolders, NoFolderThatCanBeMadeIsAnError) {
    testing::TempFolder shared;
    const ScopedEnv tmpdir("TMPDIR", (shared.path() / "missing").string());
    const ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
    // A TMPDIR that does not exist gives ENOENT instead of a fall back to /tmp.
    EXPECT_EQ(LinuxKnownFolders().temp_folder(), std::unexpected(OsError{ENOENT}));
}

}  // namespace
}  // namespace nivolet::platform::linux_binding
