/*
 * These tests check the XDG autostart entry. desktop_exec_argument quotes each argument for an
 * Exec line, and XdgAutostart writes, detects and removes "<name>.desktop" in the folder it is
 * given through the FileApi passed in.
 */
#include "shell/linux/xdg_autostart.h"

#include <gtest/gtest.h>

#include <string>

#include "support/file_bytes.h"
#include "support/native_files.h"
#include "support/temp_folder.h"

namespace nivolet::shell::linux_desktop {
namespace {

// Each argument is put in double quotes, and a backslash goes before each quote, dollar, backtick
// and backslash. That text is then escaped again as a desktop string, which doubles every
// backslash, so /a"b is written as "/a\\"b", and % is doubled to %%.
TEST(DesktopExecTest, QuotesAndEscapesEachArgument) {
    struct Case {
        std::string argument;
        std::string written;
    };
    for (const auto& [argument, written] :
         {Case{"/opt/Nivolet/nivolet", R"("/opt/Nivolet/nivolet")"},
          Case{"/my apps/nivolet", R"("/my apps/nivolet")"}, Case{R"(/a"b)", R"("/a\\"b")"},
          Case{"/a$HOME`id`", R"("/a\\$HOME\\`id\\`")"}, Case{R"(/a\b)", R"("/a\\\\b")"},
          Case{"/100%", R"("/100%%")"}}) {
        EXPECT_EQ(desktop_exec_argument(argument), written) << argument;
    }
}

TEST(XdgAutostartTest, EnableWritesAnEntryThatDisableRemoves) {
    testing::TempFolder folder;
    platform::FileApi& files = testing::native_files();
    const auto autostart_folder = folder.path() / "config" / "autostart";
    XdgAutostart autostart(files, autostart_folder, "Nivolet", "/opt/my apps/nivolet", {});

    EXPECT_EQ(autostart.is_enabled(), false);
    // Disabling when no entry exists still succeeds.
    EXPECT_TRUE(autostart.disable().has_value());  // nothing to remove is no failure
    ASSERT_TRUE(autostart.enable().has_value());
    EXPECT_EQ(autostart.is_enabled(), true);
    EXPECT_EQ(autostart.entry_path(), autostart_folder / "Nivolet.desktop");
    const auto entry = testing::file_bytes(autostart.entry_path());
    ASSERT_TRUE(entry.has_value());
    EXPECT_TRUE(entry->starts_with("[Desktop Entry]\n")) << *entry;
    EXPECT_NE(entry->find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry->find("\nName=Nivolet\n"), std::string::npos);
    EXPECT_NE(entry->find("\nExec=\"/opt/my apps/nivolet\"\n"), std::string::npos) << *entry;
    // Enabling a second time over an existing entry succeeds too.
    ASSERT_TRUE(autostart.enable().has_value());
    ASSERT_TRUE(autostart.disable().has_value());
    EXPECT_EQ(autostart.is_enabled(), false);
}

TEST(XdgAutostartTest, AFolderThatCannotBeMadeFailsWithItsReason) {
    testing::TempFolder folder;
    platform::FileApi& files = testing::native_files();
    // A plain file stands where the autostart folder's parent should be, so the folder cannot be
    // created.
    ASSERT_TRUE(files.write_file(folder.path() / "config", "a file, not a folder").has_value());
    XdgAutostart autostart(files, folder.path() / "config" / "autostart", "Nivolet", "/opt/nivolet", {});
    const auto enabled = autostart.enable();
    ASSERT_FALSE(enabled.has_value());
    // The error text carries the system's reason, marked by "(os error ".
    EXPECT_NE(enabled.error().find("(os error "), std::string::npos) << enabled.error();
}

}  // namespace
}  // namespace nivolet::shell::linux_desktop
