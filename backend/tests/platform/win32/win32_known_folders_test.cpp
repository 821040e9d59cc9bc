/*
 * Asks the real system for the roaming application data folder and the temporary folder, and
 * checks that each is found, is absolute, and is an existing folder.
 */
#include "platform/win32/win32_known_folders.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace nivolet::platform::win32 {
namespace {

TEST(Win32KnownFolders, RoamingAndTemporaryFoldersAreExistingAbsoluteFolders) {
    Win32KnownFolders folders;
    for (const auto& folder : {folders.roaming_app_data_folder(), folders.temp_folder()}) {
        ASSERT_TRUE(folder.has_value());
        EXPECT_TRUE(folder->is_absolute()) << folder->string();
        EXPECT_TRUE(std::filesystem::is_directory(*folder)) << folder->string();
    }
}

}  // namespace
}  // namespace nivolet::platform::win32
