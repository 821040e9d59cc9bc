/*
 * Runs Win32Files against the real file system inside a fresh TempFolder for each test, which the
 * tests fill through put_file and read back through file_bytes. Every failure is expected as
 * IoError::os carrying the system's last error code, and Win32Messages turns it into text so the
 * I/O error form can be checked. The other tests pin each operation's contract: reads bounded in
 * size and limited to disk files, moves that never replace, replaces that do, create-new that
 * refuses an existing file, removal that leaves folders alone, and nested folder creation with
 * listing.
 */
#include "platform/win32/win32_files.h"

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "lib/errors/error_text.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_messages.h"
#include "support/error_forms.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

// Against the real file calls: codes and forms are fixed, wording is the system's.
namespace nivolet::platform::win32 {
namespace {

namespace fs = std::filesystem;

// A bound large enough for every file the tests read; one test writes exactly this many bytes to
// find where the bound lies.
constexpr std::size_t kAnySize = 1024;
// In and out buffer sizes for the named pipe; the value only has to be one CreateNamedPipeW
// accepts.
constexpr DWORD kPipeBuffer = 4096;

class Win32FilesTest : public ::testing::Test {
protected:
    testing::TempFolder temp;
    Win32Files files;
    Win32Messages messages;
};

// Gives nullopt on success and the error otherwise, so one EXPECT_EQ against an IoError covers
// both outcomes.
template <class T>
std::optional<IoError> error_of(const IoResult<T>& result) {
    if (result) return std::nullopt;
    return result.error();
}

// The three calls run while the case table is built, before any check. Writing into "no/file"
// fails with path-not-found because the parent folder is missing, while a missing file in an
// existing folder gives file-not-found.
TEST_F(Win32FilesTest, FailuresCarryTheLastErrorCodeAndReadInTheIoForm) {
    const struct {
        std::optional<IoError> error;
        std::uint32_t code;
    } cases[] = {
        {error_of(files.read_file(temp.path() / "missing", kAnySize)), ERROR_FILE_NOT_FOUND},
        {error_of(files.write_file(temp.path() / "no" / "file", "x")), ERROR_PATH_NOT_FOUND},
        {error_of(files.remove_file(temp.path() / "missing")), ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.error.has_value());
        EXPECT_EQ(*c.error, IoError::os(c.code));
        const std::string text = errors::io_error_text(messages, *c.error);
        EXPECT_TRUE(testing::has_io_error_form(text)) << text;
        // The code appears in decimal, so ERROR_FILE_NOT_FOUND (2) ends the text with " (os error
        // 2)".
        EXPECT_THAT(text, ::testing::EndsWith(" (os error " + std::to_string(c.code) + ")"));
    }
}

// A device or a pipe is never read: the pipe's server here never writes, so a read from it would wait
// forever.
TEST_F(Win32FilesTest, ReadsOnlyFilesOnDiskAndRefusesPipesAndDevices) {
    // The null device exists, so the expected ERROR_BAD_FILE_TYPE comes from its type and not from
    // a failed open.
    EXPECT_EQ(error_of(files.read_file(L"NUL", kAnySize)), IoError::os(ERROR_BAD_FILE_TYPE));
    // The process id keeps this pipe's name apart from a pipe made by another run of the tests at
    // the same time.
    const std::wstring pipe_name =
        L"\\\\.\\pipe\\nivolet-files-test-" + std::to_wstring(GetCurrentProcessId());
    // One outbound instance, held in server for the rest of the test, so the name exists when
    // read_file tries to open it.
    const UniqueHandle server(CreateNamedPipeW(pipe_name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1,
                                               kPipeBuffer, kPipeBuffer, 0, nullptr));
    ASSERT_TRUE(server.valid());
    EXPECT_EQ(error_of(files.read_file(pipe_name, kAnySize)), IoError::os(ERROR_BAD_FILE_TYPE));
}

TEST_F(Win32FilesTest, ReadsAFileUpToTheBoundAndRefusesALargerOne) {
    const auto file = temp.path() / "registered.json";
    // A file of exactly 1024 bytes reads whole with a bound of 1024 and fails with
    // ERROR_FILE_TOO_LARGE at 1023, so a file the size of the bound passes.
    testing::put_file(file, std::string(kAnySize, 'x'));
    EXPECT_EQ(files.read_file(file, kAnySize), std::string(kAnySize, 'x'));
    EXPECT_EQ(error_of(files.read_file(file, kAnySize - 1)), IoError::os(ERROR_FILE_TOO_LARGE));
    // An empty file read with a bound of zero gives an empty string, not an error.
    testing::put_file(file, "");
    EXPECT_EQ(files.read_file(file, 0), "");
}

TEST_F(Win32FilesTest, MoveGivesANewNameAndNeverReplacesAFile) {
    testing::put_file(temp.path() / "kept", "the kept text");
    testing::put_file(temp.path() / "from", "moving");
    // Because the target exists, the move fails with ERROR_ALREADY_EXISTS and the target keeps its
    // old text. A move to a free name then succeeds and removes the source name.
    EXPECT_EQ(error_of(files.move_file(temp.path() / "from", temp.path() / "kept")),
              IoError::os(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(testing::file_bytes(temp.path() / "kept"), "the kept text");
    ASSERT_TRUE(files.move_file(temp.path() / "from", temp.path() / "to").has_value());
    EXPECT_EQ(testing::file_bytes(temp.path() / "to"), "moving");
    EXPECT_FALSE(fs::exists(temp.path() / "from"));
}

TEST_F(Win32FilesTest, WritesBytesUntranslatedAndAppends) {
    const auto file = temp.path() / "f";
    // Bare LF, CRLF and trailing non-ASCII bytes must come back unchanged, so no text-mode
    // translation takes place.
    ASSERT_TRUE(files.write_file(file, "a\nb\r\n\xEF\xBB\xBF").has_value());
    EXPECT_EQ(testing::file_bytes(file), "a\nb\r\n\xEF\xBB\xBF");
    // write_file replaces the earlier contents, so only "one\n" is left before "two\n" is
    // appended.
    ASSERT_TRUE(files.write_file(file, "one\n").has_value());
    ASSERT_TRUE(files.append_file(file, "two\n").has_value());
    EXPECT_EQ(files.read_file(file, kAnySize), "one\ntwo\n");
}

TEST_F(Win32FilesTest, CreateNewRefusesAnExistingFileAndLeavesItAsItWas) {
    const auto file = temp.path() / "installer.exe";
    // The second create fails with ERROR_FILE_EXISTS, and the bytes on disk are still those of the
    // first call.
    ASSERT_TRUE(files.create_new_file(file, "new bytes").has_value());
    EXPECT_EQ(testing::file_bytes(file), "new bytes");
    EXPECT_EQ(error_of(files.create_new_file(file, "other")), IoError::os(ERROR_FILE_EXISTS));
    EXPECT_EQ(testing::file_bytes(file), "new bytes");
}

TEST_F(Win32FilesTest, ReadsAndAppendsWhileAnotherProgramHoldsTheFileOpen) {
    const auto file = temp.path() / "shared.log";
    testing::put_file(file, "first\n");
    // This handle keeps read and write access open while append_file and read_file run. They
    // succeed only if they open the file with sharing modes that admit it.
    const UniqueHandle other(CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(other.valid());
    ASSERT_TRUE(files.append_file(file, "second\n").has_value());
    EXPECT_EQ(files.read_file(file, kAnySize), "first\nsecond\n");
}

TEST_F(Win32FilesTest, ReplaceMovesTheFileOverAnExistingTarget) {
    testing::put_file(temp.path() / "target", "old contents");
    testing::put_file(temp.path() / "fresh", "new");
    // replace_file moves fresh over target. fresh is gone afterwards, so repeating the call fails
    // with file-not-found for the missing source.
    ASSERT_TRUE(files.replace_file(temp.path() / "fresh", temp.path() / "target").has_value());
    EXPECT_EQ(testing::file_bytes(temp.path() / "target"), "new");
    EXPECT_FALSE(fs::exists(temp.path() / "fresh"));
    EXPECT_EQ(files.replace_file(temp.path() / "fresh", temp.path() / "target").error(),
              IoError::os(ERROR_FILE_NOT_FOUND));
}

TEST_F(Win32FilesTest, RemoveNeverRemovesAFolder) {
    // A folder named like a log file: remove_file fails on it and leaves it in place.
    fs::create_directory(temp.path() / "nivolet-2019-05-05.log");
    EXPECT_FALSE(files.remove_file(temp.path() / "nivolet-2019-05-05.log").has_value());
    EXPECT_TRUE(fs::is_directory(temp.path() / "nivolet-2019-05-05.log"));
}

TEST_F(Win32FilesTest, CreatesNestedFoldersAndListsEntriesWithoutDots) {
    // Making the same nested path twice succeeds both times, so existing folders are no error. A
    // path that is a file, or that runs through a file, fails.
    ASSERT_TRUE(files.create_dir_all(temp.path() / "a" / "b" / "c").has_value());
    ASSERT_TRUE(files.create_dir_all(temp.path() / "a" / "b" / "c").has_value());
    testing::put_file(temp.path() / "a" / "file.txt", "x");
    EXPECT_FALSE(files.create_dir_all(temp.path() / "a" / "file.txt").has_value());
    EXPECT_FALSE(files.create_dir_all(temp.path() / "a" / "file.txt" / "below").has_value());
    const auto listing = files.read_dir(temp.path() / "a");
    ASSERT_TRUE(listing.has_value());
    // broken_off is false when the listing ran to its end.
    EXPECT_FALSE(listing->broken_off);
    std::vector<std::wstring> names;
    for (const auto& entry : listing->entries) names.push_back(entry.name.native());
    // Sorted because the listing's order is not relied on; "." and ".." must not appear among the
    // names.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"b", L"file.txt"}));
    // A missing folder fails with path-not-found, not file-not-found.
    EXPECT_EQ(files.read_dir(temp.path() / "missing").error(), IoError::os(ERROR_PATH_NOT_FOUND));
}

}  // namespace
}  // namespace nivolet::platform::win32
