/*
 * Tests the writable-file binding returned by testing::native_writable_files(). Pieces written
 * through one handle must land in order, and close must succeed when called twice. Creation must
 * refuse an existing file, a symbolic link whether or not its target exists, and a path whose
 * folder is missing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "support/file_bytes.h"
#include "support/native_files.h"
#include "support/native_online.h"
#include "support/temp_folder.h"

// The writable-file binding of the executable the tests run in: POSIX natively, the Win32 calls under Wine.
namespace nivolet::platform {
namespace {

namespace fs = std::filesystem;

TEST(WritableFile, WritesEveryPieceThroughItsOneHandle) {
    testing::TempFolder temp;
    const fs::path path = temp.path() / "installer.partial";
    auto file = testing::native_writable_files().create_writable_file(path);
    ASSERT_TRUE(file.has_value());
    // The pieces include an empty one, which must succeed and add nothing, and one of 70000 bytes.
    for (const std::string& piece :
         {std::string("first "), std::string(), std::string(70000, 'x'), std::string(" end")})
        ASSERT_TRUE((*file)->write(piece).has_value());
    ASSERT_TRUE((*file)->close().has_value());
    // A second close on an already closed file must also succeed.
    EXPECT_TRUE((*file)->close().has_value());
    EXPECT_EQ(testing::file_bytes(path), "first " + std::string(70000, 'x') + " end");
}

TEST(WritableFile, AFileOfItsNameIsLeftAsItWas) {
    testing::TempFolder temp;
    const fs::path existing = temp.path() / "existing";
    testing::put_file(existing, "someone's file");
    // Creation fails instead of truncating or reusing the file, and its content stays untouched.
    EXPECT_FALSE(testing::native_writable_files().create_writable_file(existing).has_value());
    EXPECT_EQ(testing::file_bytes(existing), "someone's file");
}

// A link of the name is followed neither to its file nor to where it points to nothing yet.
TEST(WritableFile, ALinkOfItsNameIsNeverFollowed) {
    testing::TempFolder temp;
    const fs::path target = temp.path() / "target";
    testing::put_file(target, "the user's own file");
    const fs::path missing = temp.path() / "missing";
    // One link points at a real file, the other at a name that does not exist. Neither may be
    // opened, and the missing target must not be created through the link.
    for (const auto& [name, to] : {std::pair{"to-file", target}, std::pair{"to-nothing", missing}}) {
        std::error_code made;
        fs::create_symlink(to, temp.path() / name, made);
        // The whole test is skipped, not failed, when this system cannot make a link.
        if (made) GTEST_SKIP() << "no link can be made here: " << made.message();
        EXPECT_FALSE(testing::native_writable_files().create_writable_file(temp.path() / name).has_value())
            << name;
    }
    EXPECT_EQ(testing::file_bytes(target), "the user's own file");
    EXPECT_FALSE(fs::exists(missing));
}

TEST(WritableFile, AFolderThatIsNotThereIsAnError) {
    testing::TempFolder temp;
    const auto file = testing::native_writable_files().create_writable_file(temp.path() / "none" / "file");
    ASSERT_FALSE(file.has_value());
    // The failure carries the operating system's error code, not only a message.
    EXPECT_TRUE(file.error().os_code.has_value());
}

}  // namespace
}  // namespace nivolet::platform
