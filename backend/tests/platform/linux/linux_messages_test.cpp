/*
 * Checks the text that LinuxMessages yields through the error_text helpers. Errno values read as
 * the C library's description followed by "(os error N)". Window call codes read from a table, and
 * each nonzero code is written as 0x8007 followed by its hex value.
 */
#include "platform/linux/linux_messages.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "lib/errors/error_text.h"

namespace nivolet::platform::linux_binding {
namespace {

TEST(LinuxMessages, ErrnoCodesReadAsTheCLibraryDescribesThem) {
    LinuxMessages messages;
    EXPECT_EQ(errors::io_error_text(messages, IoError::os(ENOENT)), "No such file or directory (os error 2)");
    EXPECT_EQ(errors::io_error_text(messages, IoError::os(EACCES)), "Permission denied (os error 13)");
}

TEST(LinuxMessages, WindowCallResultCodesReadFromTheTable) {
    LinuxMessages messages;
    // 5 reads as 0x80070005, and 1400 (hex 578) reads as 0x80070578; zero keeps all eight zero
    // digits.
    EXPECT_EQ(errors::win32_error_text(messages, OsError{5}), "Access is denied. (0x80070005)");
    EXPECT_EQ(errors::win32_error_text(messages, OsError{1400}), "Invalid window handle. (0x80070578)");
    EXPECT_EQ(errors::win32_error_text(messages, OsError{0}),
              "The operation completed successfully. (0x00000000)");
    // A code with no entry in the table gives only its hex form.
    EXPECT_EQ(errors::win32_error_text(messages, OsError{0x8007FFFF}), "0x8007FFFF");
}

}  // namespace
}  // namespace nivolet::platform::linux_binding
