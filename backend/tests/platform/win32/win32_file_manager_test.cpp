/*
 * Checks how the file manager is launched. explorer_path must find explorer.exe as an absolute
 * path that exists on this machine. explorer_command_line must quote both the program and the
 * folder, so a folder whose name contains spaces stays one argument.
 */
#include "platform/win32/win32_file_manager.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace nivolet::platform::win32 {
namespace {

TEST(Win32FileManager, ExplorerIsTakenFromTheWindowsFolder) {
    const auto explorer = explorer_path();
    ASSERT_TRUE(explorer.has_value());
    EXPECT_TRUE(explorer->is_absolute());
    EXPECT_EQ(explorer->filename(), std::filesystem::path(L"explorer.exe"));
    EXPECT_TRUE(std::filesystem::exists(*explorer)) << explorer->string();
}

TEST(Win32FileManager, TheFolderIsOneQuotedArgument) {
    EXPECT_EQ(explorer_command_line(L"C:\\Windows\\explorer.exe",
                                    L"C:\\Users\\Ada Lovelace\\AppData\\Roaming\\logs"),
              L"\"C:\\Windows\\explorer.exe\" \"C:\\Users\\Ada Lovelace\\AppData\\Roaming\\logs\"");
}

}  // namespace
}  // namespace nivolet::platform::win32
