#include "common/data/small_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "support/data_folder_fixture.h"
#include "support/file_bytes.h"

namespace nivolet::data {
namespace {

namespace fs = std::filesystem;
using platform::IoError;
using platform::sim::FailingFiles;
using platform::sim::FileOp;

class SmallFileTest : public ::testing::Test, protected testing::DataFolderFixture {
protected:
    fs::path target() const { return temp.path() / "client_id"; }

    // A file as a write left it that ended `ago`.
    void put_file_written(const std::string& name, std::string_view bytes, std::chrono::seconds ago) const {
        testing::put_file(temp.path() / name, bytes);
        fs::last_write_time(temp.path() / name, fs::file_time_type::clock::now() - ago);
    }
};

constexpr std::chrono::seconds kLongAgo{3600};

TEST_F(SmallFileTest, WritesExactlyTheBytesAndLeavesNothingElseBehind) {
    for (const std::string& bytes : {std::string("first"), std::string("\xEF\xBB\xBF[\r\n]"), std::string(),
                                     std::string("with\0nul", 8)}) {
        ASSERT_TRUE(write_small_file(files, target(), bytes).has_value());
        EXPECT_EQ(testing::file_bytes(target()), bytes);
        EXPECT_EQ(testing::folder_names(temp.path()), std::vector<std::string>{"client_id"});
    }
}

TEST_F(SmallFileTest, ReadsTheBytesOrNothing) {
    EXPECT_EQ(read_small_file(files, target()), std::nullopt);
    testing::put_file(target(), "granted");
    EXPECT_EQ(read_small_file(files, target()), "granted");
    files.fail(FileOp::read_file, IoError::os(5));
    EXPECT_EQ(read_small_file(files, target()), std::nullopt);
}

// No file of the program's own comes near the bound: one beyond it is not what the program wrote.
TEST_F(SmallFileTest, AFileBeyondTheBoundReadsAsNothing) {
    const std::string largest(kMaxSmallFileBytes, 'x');
    testing::put_file(target(), largest);
    EXPECT_EQ(read_small_file(files, target()), largest);
    testing::put_file(target(), largest + "x");
    EXPECT_EQ(read_small_file(files, target()), std::nullopt);
}

struct FailedWriteCase {
    const char* name;
    std::function<void(FailingFiles&)> script;
};

void PrintTo(const FailedWriteCase& c, std::ostream* os) { *os << c.name; }

class FailedWriteTest : public SmallFileTest, public ::testing::WithParamInterface<FailedWriteCase> {};

TEST_P(FailedWriteTest, LeavesTheOldFileWholeAndRemovesTheTemporaryFile) {
    testing::put_file(target(), "[\"old list\"]");
    GetParam().script(files);
    const auto written = write_small_file(files, target(), "[\"a much longer new list\"]");
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), IoError::os(112));
    EXPECT_EQ(testing::file_bytes(target()), "[\"old list\"]");
    EXPECT_EQ(testing::folder_names(temp.path()), std::vector<std::string>{"client_id"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedWriteTest,
    ::testing::Values(FailedWriteCase{"disk_full_halfway",
                                      [](FailingFiles& f) { f.fail_writes_after(5, IoError::os(112)); }},
                      FailedWriteCase{"temporary_not_creatable",
                                      [](FailingFiles& f) { f.fail(FileOp::write_file, IoError::os(112)); }},
                      FailedWriteCase{
                          "move_refused",
                          [](FailingFiles& f) { f.fail(FileOp::replace_file, IoError::os(112)); }}),
    [](const auto& info) { return std::string(info.param.name); });

// What a write killed part way leaves: its temporary file, named as every write names it.
TEST_F(SmallFileTest, TemporaryFilesLeftByWritesCutShortGoWithTheNextWriteOfThatFile) {
    const std::vector<std::string> leftovers = {".client_id.0123456789ab.tmp", ".client_id.ffffffff0000.tmp"};
    const std::vector<std::string> others = {
        ".client_id.tmp",                // not a name of ours
        ".client_id.0123456789a.tmp",    // eleven digits
        ".client_id.0123456789abc.tmp",  // thirteen
        ".client_id.0123456789CD.tmp",   // upper case
        ".client_id.0123456789ag.tmp",   // not hexadecimal
        ".client_id.0123456789ab.bak",
        ".install_sent.0123456789ab.tmp",  // another file's
        "client_id.0123456789ab.tmp",
        "registered.json",
    };
    for (const auto& name : leftovers) put_file_written(name, std::string(4096, 'x'), kLongAgo);
    for (const auto& name : others) put_file_written(name, "kept", kLongAgo);
    testing::put_file(target(), "old");

    ASSERT_TRUE(write_small_file(files, target(), "new").has_value());

    std::vector<std::string> expected = others;
    expected.push_back("client_id");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(testing::folder_names(temp.path()), expected);
    EXPECT_EQ(testing::file_bytes(target()), "new");
}

// Another copy of the program may be saving the same file right now: a temporary file written to within
// the last minute is its, and stays.
TEST_F(SmallFileTest, ATemporaryFileStillBeingWrittenStays) {
    const std::vector<std::string> live = {".client_id.0123456789ab.tmp", ".client_id.ba9876543210.tmp"};
    put_file_written(live[0], "being written", std::chrono::seconds(0));
    put_file_written(live[1], "being synced", std::chrono::seconds(50));
    ASSERT_TRUE(write_small_file(files, target(), "new").has_value());
    EXPECT_EQ(testing::folder_names(temp.path()), (std::vector<std::string>{live[0], live[1], "client_id"}));
}

// The leftovers are taken away before the new text is written, so that the room they take on a full disk
// is there for it; neither a listing nor a removal that fails stops the write.
TEST_F(SmallFileTest, LeftoversGoFirstAndTheirFailuresStopNothing) {
    const std::string leftover = ".client_id.00000000abcd.tmp";
    testing::put_file(target(), "old");
    put_file_written(leftover, std::string(4096, 'x'), std::chrono::seconds(61));
    files.fail(FileOp::write_file, IoError::os(112));
    ASSERT_FALSE(write_small_file(files, target(), "full disk").has_value());
    EXPECT_EQ(testing::folder_names(temp.path()), std::vector<std::string>{"client_id"});

    put_file_written(leftover, "x", kLongAgo);
    files.heal().fail(FileOp::remove_file, IoError::os(5));
    ASSERT_TRUE(write_small_file(files, target(), "two").has_value());
    files.heal().fail(FileOp::read_dir, IoError::os(5));
    ASSERT_TRUE(write_small_file(files, target(), "three").has_value());
    EXPECT_EQ(testing::file_bytes(target()), "three");
    EXPECT_EQ(testing::folder_names(temp.path()), (std::vector<std::string>{leftover, "client_id"}));
}

TEST_F(SmallFileTest, TheTemporaryFileLiesBesideTheTarget) {
    ASSERT_TRUE(write_small_file(files, target(), "x").has_value());
    const auto written = files.calls(FileOp::write_file);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written.front().parent_path(), temp.path());
    EXPECT_NE(written.front(), target());
}

}  // namespace
}  // namespace nivolet::data
