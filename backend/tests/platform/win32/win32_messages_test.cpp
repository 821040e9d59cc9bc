/*
 * Checks the error texts built on Win32Messages against the real message lookup. win32_error_text
 * ends with the code in HRESULT form and hex. io_error_text ends with the decimal code. A code
 * with no system message falls back to text that reports the lookup's own failure.
 */
#include "platform/win32/win32_messages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/errors/error_text.h"

// Against the real FormatMessageW: forms are fixed, wording is the system's.
namespace nivolet::platform::win32 {
namespace {

using ::testing::EndsWith;
using ::testing::StartsWith;

TEST(Win32Messages, AccessDeniedEndsWithItsResultCode) {
    Win32Messages messages;
    const std::string text = errors::win32_error_text(messages, OsError{5});
    // Error 5 gets the failure bit and the Win32 facility around it, giving 0x80070005. 1400
    // becomes 0x80070578 the same way, while 0 stays 0x00000000.
    EXPECT_THAT(text, EndsWith(" (0x80070005)"));
    EXPECT_GT(text.size(), std::string(" (0x80070005)").size());
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("\r")));
}

TEST(Win32Messages, NoLastErrorGivesTheZeroResultCode) {
    Win32Messages messages;
    EXPECT_THAT(errors::win32_error_text(messages, OsError{0}), EndsWith("(0x00000000)"));
}

TEST(Win32Messages, InvalidWindowHandleCarriesItsResultCode) {
    Win32Messages messages;
    EXPECT_THAT(errors::win32_error_text(messages, OsError{1400}), EndsWith(" (0x80070578)"));
}

TEST(Win32Messages, IoTextEndsWithTheDecimalCode) {
    Win32Messages messages;
    const std::string suffix = " (os error 2)";
    const std::string text = errors::io_error_text(messages, IoError::os(2));
    ASSERT_THAT(text, EndsWith(suffix));
    const std::string message = text.substr(0, text.size() - suffix.size());
    ASSERT_FALSE(message.empty());
    // The message before the suffix ends in no space, tab, CR or LF, so the line ending of the
    // system's message is trimmed off.
    EXPECT_EQ(message.find_last_not_of(" \t\r\n"), message.size() - 1);
}

TEST(Win32Messages, UnknownCodeFallsBackToTheLookupError) {
    Win32Messages messages;
    // 0x3FFFFFF is 67108863 in decimal, the number the fallback text shows.
    EXPECT_THAT(errors::io_error_text(messages, IoError::os(0x3FFFFFF)),
                StartsWith("OS Error 67108863 (FormatMessageW() returned error "));
}

}  // namespace
}  // namespace nivolet::platform::win32
