/*
 * Tests the two trimmers on UTF-8 text. trim_unicode_whitespace cuts Unicode white space at both
 * ends and trim_end_unicode_whitespace only at the end. Both leave inner white space, zero-width
 * characters and invalid or overlong byte sequences in place.
 */
#include "lib/text/whitespace.h"

#include <gtest/gtest.h>

namespace nivolet::text {
namespace {

TEST(Whitespace, TrimsEveryUnicodeWhiteSpaceCharacterAtBothEnds) {
    EXPECT_EQ(trim_unicode_whitespace("  x.txt - Notepad "), "x.txt - Notepad");
    EXPECT_EQ(trim_unicode_whitespace("\u3000\u00A0\u2028 title \u205F\u0085\t"), "title");
    EXPECT_EQ(trim_unicode_whitespace(" \t\r\n"), "");
    EXPECT_EQ(trim_unicode_whitespace(""), "");
    // White space between other characters, even a wide space, is kept.
    EXPECT_EQ(trim_unicode_whitespace("a \u3000 b"), "a \u3000 b");
}

TEST(Whitespace, ZeroWidthAndInvalidBytesAreNotWhiteSpace) {
    EXPECT_EQ(trim_unicode_whitespace("\u200B"), "\u200B");
    // The invalid byte stops the trim on each side, so the spaces around it go but the byte stays.
    EXPECT_EQ(trim_unicode_whitespace(" \xFF "), "\xFF");
    EXPECT_EQ(trim_end_unicode_whitespace(" a\u3000"), " a");
}

TEST(Whitespace, OverlongFormsOfWhiteSpaceAreInvalidBytes) {
    // U+0020 and U+3000 written in more bytes than they need.
    for (const std::string_view overlong :
         {"\xC0\xA0", "\xE0\x80\xA0", "\xF0\x80\x80\xA0", "\xF0\x83\x80\x80"}) {
        // The overlong form sits at both ends around x, so neither trimmer may remove anything.
        const std::string text = std::string(overlong) + "x" + std::string(overlong);
        EXPECT_EQ(trim_unicode_whitespace(text), text);
        EXPECT_EQ(trim_end_unicode_whitespace(text), text);
    }
}

}  // namespace
}  // namespace nivolet::text
