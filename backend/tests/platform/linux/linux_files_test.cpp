#include "platform/linux/linux_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace nivolet::platform::linux_binding {
namespace {

namespace fs = std::filesystem;

class LinuxFilesTest : public ::testing::Test {
protected:
    testing::TempFolder temp;
    LinuxFiles files;
};

TEST_F(LinuxFilesTest, FailuresCarryErrno) {
    EXPECT_EQ(files.read_file(temp.path() / "missing").error(), IoError::os(ENOENT));
    EXPECT_EQ(files.write_file(temp.path() / "no" / "file", "x").error(), IoError::os(ENOENT));
    EXPECT_EQ(files.read_dir(temp.path() / "missing").error(), IoError::os(ENOENT));
    testing::put_file(temp.path() / "plain", "x");
    EXPECT_EQ(files.create_dir_all(temp.path() / "plain" / "below").error(), IoError::os(ENOTDIR));
}

TEST_F(LinuxFilesTest, WriteTruncatesAndAppendAdds) {
    const auto file = temp.path() / "f";
    ASSERT_TRUE(files.append_file(file, "one\n").has_value());
    ASSERT_TRUE(files.append_file(file, "two\n").has_value());
    EXPECT_EQ(files.read_file(file), "one\ntwo\n");
    ASSERT_TRUE(files.write_file(file, "new").has_value());
    EXPECT_EQ(files.read_file(file), "new");
}

TEST_F(LinuxFilesTest, ReplaceMovesTheFileOverTheTarget) {
    testing::put_file(temp.path() / "target", "old contents");
    testing::put_file(temp.path() / "fresh", "new");
    ASSERT_TRUE(files.replace_file(temp.path() / "fresh", temp.path() / "target").has_value());
    EXPECT_EQ(testing::file_bytes(temp.path() / "target"), "new");
    EXPECT_FALSE(fs::exists(temp.path() / "fresh"));
    EXPECT_EQ(files.replace_file(temp.path() / "fresh", temp.path() / "target").error(), IoError::os(ENOENT));
}

TEST_F(LinuxFilesTest, RemoveNeverRemovesAFolder) {
    fs::create_directory(temp.path() / "empty-folder");
    EXPECT_FALSE(files.remove_file(temp.path() / "empty-folder").has_value());
    EXPECT_TRUE(fs::is_directory(temp.path() / "empty-folder"));
    testing::put_file(temp.path() / "file", "x");
    EXPECT_TRUE(files.remove_file(temp.path() / "file").has_value());
    EXPECT_FALSE(fs::exists(temp.path() / "file"));
}

TEST_F(LinuxFilesTest, ListsEntriesWithoutDotsAndCreatesNestedFolders) {
    ASSERT_TRUE(files.create_dir_all(temp.path() / "a" / "b").has_value());
    ASSERT_TRUE(files.create_dir_all(temp.path() / "a" / "b").has_value());  // existing: success
    testing::put_file(temp.path() / "a" / "\xFF-not-utf8", "x");
    const auto listing = files.read_dir(temp.path() / "a");
    ASSERT_TRUE(listing.has_value());
    EXPECT_FALSE(listing->broken_off);
    std::vector<std::string> names;
    for (const auto& entry : listing->entries) names.push_back(entry.name.native());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"b", "\xFF-not-utf8"}));
}

}  // namespace
}  // namespace nivolet::platform::linux_binding
