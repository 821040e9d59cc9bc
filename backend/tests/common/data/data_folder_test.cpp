/*
 * Tests that app_data_dir joins the roaming folder with the program's identifier and creates the
 * result, with any missing parents, on every call. It falls back to the current folder when no
 * roaming folder is known, and still returns the path when the folder cannot be created.
 * DataFolderFixture supplies the temporary folder, the simulated folder lookup and the
 * failure-injecting file layer that the tests reconfigure.
 */
#include "common/data/data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/data_folder_fixture.h"
#include "support/file_bytes.h"

namespace nivolet::data {
namespace {

namespace fs = std::filesystem;
using platform::sim::FileOp;

class DataFolderTest : public ::testing::Test, protected testing::DataFolderFixture {};

TEST_F(DataFolderTest, IsTheRoamingFolderJoinedWithTheBundleIdentifierAndExists) {
    const fs::path folder = app_data_dir(data_folder);
    EXPECT_EQ(folder, temp.path() / "com.morvelworks.nivolet");
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(DataFolderTest, IsCreatedAgainAfterBeingDeleted) {
    const fs::path folder = app_data_dir(data_folder);
    // Deleting the folder between calls shows that each call creates it, not only the first.
    fs::remove_all(folder);
    ASSERT_FALSE(fs::exists(folder));
    EXPECT_EQ(app_data_dir(data_folder), folder);
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(DataFolderTest, CreatesMissingParentsOfTheRoamingFolder) {
    folders.set_roaming(temp.path() / "Roaming" / "deeper");
    EXPECT_TRUE(fs::is_directory(app_data_dir(data_folder)));
    EXPECT_TRUE(fs::is_directory(temp.path() / "Roaming" / "deeper" / "com.morvelworks.nivolet"));
}

TEST_F(DataFolderTest, FallsBackToTheCurrentFolderWhenThereIsNoRoamingFolder) {
    folders.set_roaming(std::unexpected(platform::OsError{0x80070057}));
    // Kept from touching the test's own current folder.
    files.fail(FileOp::create_dir_all, platform::IoError::os(5));
    EXPECT_EQ(app_data_dir(data_folder), fs::path(".") / "com.morvelworks.nivolet");
    // A single creation attempt, aimed at the fallback path, shows that the fallback is created
    // and not just named.
    ASSERT_EQ(files.calls(FileOp::create_dir_all).size(), 1u);
    EXPECT_EQ(files.calls(FileOp::create_dir_all).front(), fs::path(".") / "com.morvelworks.nivolet");
}

TEST_F(DataFolderTest, AnswersThePathEvenWhenTheFolderCannotBeCreated) {
    // A file where the roaming folder should be: nothing can be created below it.
    testing::put_file(temp.path() / "blocked", "x");
    folders.set_roaming(temp.path() / "blocked");
    EXPECT_EQ(app_data_dir(data_folder), temp.path() / "blocked" / "com.morvelworks.nivolet");
    // The creation error goes unreported: the path comes back although nothing exists there.
    EXPECT_FALSE(fs::exists(temp.path() / "blocked" / "com.morvelworks.nivolet"));
}

}  // namespace
}  // namespace nivolet::data
