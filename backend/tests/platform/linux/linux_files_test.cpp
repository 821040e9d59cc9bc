/*
 * Exercises LinuxFiles against a fresh temporary folder per test, checking that each failure
 * carries its errno as IoError::os. The cases pin down the rules callers rely on. Reads follow
 * symlinks but accept only regular files up to a byte bound. Moves and new files never replace an
 * entry, and appends that run out of room leave the file as it was. Writes truncate, removal
 * leaves folders alone, and listings keep names as raw bytes.
 */
#include "platform/linux/linux_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "support/file_bytes.h"
#include "support/linux/file_size_limit.h"
#include "support/temp_folder.h"

namespace nivolet::platform::linux_binding {
namespace {

namespace fs = std::filesystem;

// Serves as the read bound and, in the bound test, as the exact file size.
constexpr std::size_t kAnySize = 1024;

// Each test gets its own temporary folder and its own LinuxFiles instance.
class LinuxFilesTest : public ::testing::Test {
protected:
    testing::TempFolder temp;
    LinuxFiles files;
};

TEST_F(LinuxFilesTest, FailuresCarryErrno) {
    EXPECT_EQ(files.read_file(temp.path() / "missing", kAnySize).error(), IoError::os(ENOENT));
    // Writing does not create missing parent folders.
    EXPECT_EQ(files.write_file(temp.path() / "no" / "file", "x").error(), IoError::os(ENOENT));
    EXPECT_EQ(files.read_dir(temp.path() / "missing").error(), IoError::os(ENOENT));
    testing::put_file(temp.path() / "plain", "x");
    // A regular file in the middle of the path gives ENOTDIR.
    EXPECT_EQ(files.create_dir_all(temp.path() / "plain" / "below").error(), IoError::os(ENOTDIR));
}

// What is not a regular file is never waited on or read: a pipe without a writer would block the read,
// one with a writer that never closes would never end, and a device such as /dev/zero never ends either.
TEST_F(LinuxFilesTest, ReadsOnlyRegularFilesAndRefusesPipesAndDevices) {
    // The .json name shows that the entry's type decides, not its name.
    const auto pipe = temp.path() / "registered.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The symlink is followed, so it is the device it points to that gets refused.
    fs::create_symlink("/dev/zero", temp.path() / "zero");
    fs::create_directory(temp.path() / "folder");
    // A pipe or a device gives EINVAL, and a folder gives EISDIR.
    EXPECT_EQ(files.read_file(pipe, kAnySize).error(), IoError::os(EINVAL));
    EXPECT_EQ(files.read_file(temp.path() / "zero", kAnySize).error(), IoError::os(EINVAL));
    EXPECT_EQ(files.read_file(temp.path() / "folder", kAnySize).error(), IoError::os(EISDIR));

    testing::put_file(temp.path() / "plain", "text");
    fs::create_symlink(temp.path() / "plain", temp.path() / "link");
    EXPECT_EQ(files.read_file(temp.path() / "link", kAnySize), "text");
}

// The bound is inclusive. 1024 bytes read with a bound of 1024 and fail with 1023, and a bound of
// 0 admits only an empty file.
TEST_F(LinuxFilesTest, ReadsAFileUpToTheBoundAndRefusesALargerOne) {
    const auto file = temp.path() / "f";
    testing::put_file(file, std::string(kAnySize, 'x'));
    EXPECT_EQ(files.read_file(file, kAnySize), std::string(kAnySize, 'x'));
    EXPECT_EQ(files.read_file(file, kAnySize - 1).error(), IoError::os(EFBIG));
    EXPECT_EQ(files.read_file(file, 0).error(), IoError::os(EFBIG));
    testing::put_file(file, "");
    EXPECT_EQ(files.read_file(file, 0), "");
    // A file whose size says nothing (those of /proc say 0) is cut off by the read itself.
    EXPECT_EQ(files.read_file("/proc/self/status", 1).error(), IoError::os(EFBIG));
    // With a 64 KiB bound the whole status text fits, so the same file reads successfully.
    EXPECT_TRUE(files.read_file("/proc/self/status", 64 * kAnySize).has_value());
}

// A failed move leaves both the source and the existing target as they were. After a move the
// source name is gone, so moving it again gives ENOENT.
TEST_F(LinuxFilesTest, MoveGivesANewNameAndNeverReplacesAnEntry) {
    testing::put_file(temp.path() / "kept", "the kept text");
    testing::put_file(temp.path() / "from", "moving");
    // Moving onto an existing name gives EEXIST rather than replacing it.
    EXPECT_EQ(files.move_file(temp.path() / "from", temp.path() / "kept").error(), IoError::os(EEXIST));
    EXPECT_EQ(testing::file_bytes(temp.path() / "kept"), "the kept text");
    ASSERT_TRUE(files.move_file(temp.path() / "from", temp.path() / "to").has_value());
    EXPECT_EQ(testing::file_bytes(temp.path() / "to"), "moving");
    EXPECT_FALSE(fs::exists(temp.path() / "from"));
    EXPECT_EQ(files.move_file(temp.path() / "from", temp.path() / "again").error(), IoError::os(ENOENT));

    // A pipe moves as the entry it is, unopened.
    ASSERT_EQ(::mkfifo((temp.path() / "pipe").c_str(), 0600), 0);
    ASSERT_TRUE(files.move_file(temp.path() / "pipe", temp.path() / "pipe-moved").has_value());
    EXPECT_TRUE(fs::is_fifo(temp.path() / "pipe-moved"));
}

TEST_F(LinuxFilesTest, WriteTruncatesAndAppendAdds) {
    const auto file = temp.path() / "f";
    // The first append creates the missing file.
    ASSERT_TRUE(files.append_file(file, "one\n").has_value());
    ASSERT_TRUE(files.append_file(file, "two\n").has_value());
    EXPECT_EQ(files.read_file(file, kAnySize), "one\ntwo\n");
    // write_file drops the earlier contents instead of adding to them.
    ASSERT_TRUE(files.write_file(file, "new").has_value());
    EXPECT_EQ(files.read_file(file, kAnySize), "new");
}

TEST_F(LinuxFilesTest, AnAppendCutShortByAFullDiskIsTakenBackWhole) {
    const auto file = temp.path() / "log";
    ASSERT_TRUE(files.append_file(file, "first\n").has_value());
    {
        // Under a 10-byte size limit, "first\n" already takes 6 bytes, so only 4 of the 14 in
        // "second record\n" would fit. The append fails with EFBIG and the partial bytes are taken
        // off, leaving "first\n".
        const testing::FileSizeLimit full_disk(10);
        EXPECT_EQ(files.append_file(file, "second record\n").error(), IoError::os(EFBIG));
        EXPECT_EQ(testing::file_bytes(file), "first\n");
        // A file already at its limit refuses the first byte; there is nothing to take back.
        testing::put_file(temp.path() / "full", std::string(10, 'f'));
        EXPECT_EQ(files.append_file(temp.path() / "full", "x").error(), IoError::os(EFBIG));
        EXPECT_EQ(testing::file_bytes(temp.path() / "full"), std::string(10, 'f'));
    }
    // Once the limit is lifted, appends resume, and no leftover bytes of the failed record sit
    // between the two records.
    ASSERT_TRUE(files.append_file(file, "third\n").has_value());
    EXPECT_EQ(testing::file_bytes(file), "first\nthird\n");
}

// create_new_file refuses each existing entry with EEXIST: a file writable by everyone, a symlink
// to a file and a symlink to nothing. None of them is opened or written.
TEST_F(LinuxFilesTest, CreateNewNeverOpensWhatIsAlreadyThere) {
    const auto victim = temp.path() / "victim";
    testing::put_file(victim, "the user's own");
    testing::put_file(temp.path() / "planted", "planted");
    fs::permissions(temp.path() / "planted", fs::perms::all);
    fs::create_symlink(victim, temp.path() / "link");
    fs::create_symlink(temp.path() / "nowhere", temp.path() / "dangling");
    for (const char* name : {"planted", "link", "dangling"}) {
        EXPECT_EQ(files.create_new_file(temp.path() / name, "new").error(), IoError::os(EEXIST)) << name;
    }
    EXPECT_EQ(testing::file_bytes(victim), "the user's own");
    EXPECT_EQ(testing::file_bytes(temp.path() / "planted"), "planted");
    // The dangling link's target is still absent, so the link was not followed to create it.
    EXPECT_FALSE(fs::exists(temp.path() / "nowhere"));

    ASSERT_TRUE(files.create_new_file(temp.path() / "fresh", "new").has_value());
    EXPECT_EQ(testing::file_bytes(temp.path() / "fresh"), "new");
    // A new file is made without the owner execute bit.
    EXPECT_EQ(fs::status(temp.path() / "fresh").permissions() & fs::perms::owner_exec, fs::perms::none);
}

// replace_file moves the source over an existing target. The source name is gone afterwards, so a
// second call gives ENOENT.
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
    // remove_file fails even on an empty folder and leaves it in place.
    EXPECT_FALSE(files.remove_file(temp.path() / "empty-folder").has_value());
    EXPECT_TRUE(fs::is_directory(temp.path() / "empty-folder"));
    testing::put_file(temp.path() / "file", "x");
    EXPECT_TRUE(files.remove_file(temp.path() / "file").has_value());
    EXPECT_FALSE(fs::exists(temp.path() / "file"));
}

// create_dir_all makes every missing level and succeeds when the folder already exists. read_dir
// leaves out . and .. and keeps names as raw bytes, so a name holding a non-UTF-8 byte lists
// unchanged.
TEST_F(LinuxFilesTest, ListsEntriesWithoutDotsAndCreatesNestedFolders) {
    ASSERT_TRUE(files.create_dir_all(temp.path() / "a" / "b").has_value());
    ASSERT_TRUE(files.create_dir_all(temp.path() / "a" / "b").has_value());  // existing: success
    testing::put_file(temp.path() / "a" / "\xFF-not-utf8", "x");
    const auto listing = files.read_dir(temp.path() / "a");
    ASSERT_TRUE(listing.has_value());
    // The listing of this small folder is not broken off.
    EXPECT_FALSE(listing->broken_off);
    std::vector<std::string> names;
    for (const auto& entry : listing->entries) names.push_back(entry.name.native());
    // Listing order is not relied on, so names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"b", "\xFF-not-utf8"}));
}

}  // namespace
}  // namespace nivolet::platform::linux_binding
