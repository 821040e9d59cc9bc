#include "common/data/small_file.h"

#include <gtest/gtest.h>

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
};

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

TEST_F(SmallFileTest, TheTemporaryFileLiesBesideTheTarget) {
    ASSERT_TRUE(write_small_file(files, target(), "x").has_value());
    const auto written = files.calls(FileOp::write_file);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written.front().parent_path(), temp.path());
    EXPECT_NE(written.front(), target());
}

}  // namespace
}  // namespace nivolet::data
