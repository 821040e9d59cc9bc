/*
 * Checks how OS error codes turn into display text. win32_error_text maps a code to a result code
 * and looks up its message in the simulated table. It appends that result code in hex, or gives
 * the hex alone when no usable message exists. io_error_text appends "(os error N)" in signed
 * decimal and falls back to a sentence naming the reason when no usable message exists, and both
 * trim trailing white space.
 */
#include "lib/errors/error_text.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_messages.h"

namespace nivolet::errors {
namespace {

using platform::IoError;
using platform::MessageTable;
using platform::OsError;

// One table row: a readable name for the test id, the raw code passed in, and the full text
// expected.
struct Win32Case {
    const char* name;
    std::uint32_t code;
    std::string expected;
};

// Lets GoogleTest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const Win32Case& c, std::ostream* os) { *os << c.name; }

class Win32ErrorTextTest : public ::testing::TestWithParam<Win32Case> {
protected:
    // Messages are registered under result codes rather than raw codes, so each case also checks
    // the mapping; 0xC0000022 is put in the NT table only.
    Win32ErrorTextTest() {
        messages.set(0x80070005, u"Access is denied.\r\n")
            .set(0x00000000, u"The operation completed successfully.\r\n")
            .set(0x80004005, u"Unspecified error\r\n")
            .set(0xC0000022, u"A process has requested access to an object.\r\n", MessageTable::nt)
            .set(0x80072345, u"Low bits only.")
            .set(0x80070020, u"Trailing\t\n\v\f\r ")
            .set(0x80070021, u"Keeps\u00A0")
            .set(0x80070022, u"Broken \xD800 unit")
            .set(0x80070023, u"\r\n");
    }
    platform::sim::SimMessages messages;
};

TEST_P(Win32ErrorTextTest, FormsTheText) {
    EXPECT_EQ(win32_error_text(messages, OsError{GetParam().code}), GetParam().expected);
}

// Worked mappings: 5 becomes 0x80070005, and 0x12345 keeps its low 16 bits as 0x80072345.
// 0xD0000022 has bit 0x10000000 set, so 0xC0000022 is looked up in the NT table while the printed
// code stays 0xD0000022. 1400 is 0x578, giving 0x80070578 with no message. Only tab, LF, VT, FF,
// CR and space are trimmed, so a trailing NBSP stays, and invalid UTF-16 becomes U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Cases, Win32ErrorTextTest,
    ::testing::Values(Win32Case{"access_denied", 5, "Access is denied. (0x80070005)"},
                      Win32Case{"no_last_error", 0, "The operation completed successfully. (0x00000000)"},
                      Win32Case{"negative_status_used_directly", 0x80004005,
                                "Unspecified error (0x80004005)"},
                      Win32Case{"nt_bit_reads_the_nt_table", 0xD0000022,
                                "A process has requested access to an object. (0xD0000022)"},
                      Win32Case{"code_above_16_bits_keeps_low_bits", 0x12345, "Low bits only. (0x80072345)"},
                      Win32Case{"no_message_gives_the_code_alone", 1400, "0x80070578"},
                      Win32Case{"message_of_only_white_space", 0x23, "0x80070023"},
                      Win32Case{"six_trailing_characters_trimmed", 0x20, "Trailing (0x80070020)"},
                      Win32Case{"other_trailing_space_kept", 0x21, "Keeps\u00A0 (0x80070021)"},
                      Win32Case{"invalid_utf16_replaced", 0x22, "Broken \uFFFD unit (0x80070022)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Here 5 and 0x7FFFFFFF gain 0x80070000 over their low 16 bits (0x7FFFFFFF gives 0x8007FFFF). Zero
// stays zero, and 0x80004001, already with the top bit set, passes through unchanged.
TEST(ResultCode, FollowsTheLastErrorRule) {
    EXPECT_EQ(result_code_of(OsError{5}), 0x80070005u);
    EXPECT_EQ(result_code_of(OsError{0}), 0u);
    EXPECT_EQ(result_code_of(OsError{0x80004001}), 0x80004001u);
    EXPECT_EQ(result_code_of(OsError{0x7FFFFFFF}), 0x8007FFFFu);
}

struct IoCase {
    const char* name;
    IoError error;
    std::string expected;
};

void PrintTo(const IoCase& c, std::ostream* os) { *os << c.name; }

class IoErrorTextTest : public ::testing::TestWithParam<IoCase> {
protected:
    // Unlike the Win32 cases, these messages sit under the plain OS codes, and code 8's trailing
    // ideographic space U+3000 tests trimming of Unicode white space.
    IoErrorTextTest() {
        messages.set(2, u"The system cannot find the file specified.\r\n")
            .set(7, u"Bad \xDC00 text")
            .set(8, u"Trailing ideographic space\u3000\r\n");
    }
    platform::sim::SimMessages messages;
};

TEST_P(IoErrorTextTest, FormsTheText) {
    EXPECT_EQ(io_error_text(messages, GetParam().error), GetParam().expected);
}

// Without a message, or with invalid UTF-16, the text falls back to "OS Error N (...)" with the
// reason in brackets. 0x80070005 is printed in signed 32-bit decimal as -2147024891 in both
// places, and a described error without a code is returned as given.
INSTANTIATE_TEST_SUITE_P(
    Cases, IoErrorTextTest,
    ::testing::Values(
        IoCase{"message_and_code", IoError::os(2), "The system cannot find the file specified. (os error 2)"},
        IoCase{"unicode_white_space_trimmed", IoError::os(8), "Trailing ideographic space (os error 8)"},
        IoCase{"no_text_for_the_code", IoError::os(1234),
               "OS Error 1234 (FormatMessageW() returned error 317) (os error 1234)"},
        IoCase{"invalid_utf16", IoError::os(7),
               "OS Error 7 (FormatMessageW() returned invalid UTF-16) (os error 7)"},
        IoCase{"negative_code_in_decimal", IoError::os(0x80070005),
               "OS Error -2147024891 (FormatMessageW() returned error 317) (os error -2147024891)"},
        IoCase{"no_code_keeps_its_description", IoError::described("program not found"),
               "program not found"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nivolet::errors
