#include "platform/win32/win32_writable_files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/win32_files.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

// A download's file stays its own while it is written: another download may read it, but can neither
// write into it nor remove it until it is closed.
namespace nivolet::platform::win32 {
namespace {

constexpr std::size_t kReadBound = 64;

TEST(Win32WritableFiles, WhileOpenOthersMayReadButNeitherWriteNorRemove) {
    testing::TempFolder temp;
    const auto path = temp.path() / "Nivolet-update-0123456789abcdef.partial";
    Win32Files others;
    auto file = Win32WritableFiles().create_writable_file(path);
    ASSERT_TRUE(file.has_value());
    ASSERT_TRUE((*file)->write("own part").has_value());

    EXPECT_EQ(others.read_file(path, kReadBound), std::string("own part"));
    const auto appended = others.append_file(path, "other part");
    ASSERT_FALSE(appended.has_value());
    EXPECT_EQ(appended.error(), IoError::os(ERROR_SHARING_VIOLATION));
    const auto removed = others.remove_file(path);
    ASSERT_FALSE(removed.has_value());
    EXPECT_EQ(removed.error(), IoError::os(ERROR_SHARING_VIOLATION));

    ASSERT_TRUE((*file)->write(", more").has_value());
    ASSERT_TRUE((*file)->close().has_value());
    EXPECT_EQ(testing::file_bytes(path), "own part, more");
    EXPECT_TRUE(others.remove_file(path).has_value());
}

}  // namespace
}  // namespace nivolet::platform::win32
