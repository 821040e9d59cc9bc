/*
 * Checks the conversions between UTF-16 and UTF-8. The lossy forms put U+FFFD for each unpaired
 * surrogate or ill-formed sequence, and the strict form returns nullopt instead. is_valid_utf8
 * must reject overlong, truncated and above-U+10FFFF input.
 */
#include "platform/utf.h"

#include <gtest/gtest.h>

namespace nivolet::platform {
namespace {

TEST(Utf, Utf16DecodesPairsAndReplacesUnpairedSurrogates) {
    EXPECT_EQ(utf16_to_utf8_lossy(u"설정 열기"), "설정 열기");
    EXPECT_EQ(utf16_to_utf8_lossy(u"\U0001F600"), "\U0001F600");
    EXPECT_EQ(utf16_to_utf8_lossy(std::u16string{u'a', 0xD800, u'b'}), "a\uFFFDb");
    EXPECT_EQ(utf16_to_utf8_lossy(std::u16string{0xDC00, 0xD800}), "\uFFFD\uFFFD");
    EXPECT_EQ(utf16_to_utf8_strict(std::u16string{u'a', 0xD800}), std::nullopt);
    EXPECT_EQ(utf16_to_utf8_strict(u"ok"), "ok");
}

TEST(Utf, Utf8EncodesAndReplacesInvalidSequences) {
    EXPECT_EQ(utf8_to_utf16_lossy("종료"), u"종료");
    EXPECT_EQ(utf8_to_utf16_lossy("\U0001F600"), u"\U0001F600");
    EXPECT_EQ(utf8_to_utf16_lossy("a\xFF"
                                  "b"),
              u"a\uFFFDb");
    // An encoded surrogate is not valid UTF-8, and each of its three bytes gets its own
    // replacement.
    EXPECT_EQ(utf8_to_utf16_lossy("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
}

TEST(Utf, ValidatesUtf8) {
    EXPECT_TRUE(is_valid_utf8(""));
    EXPECT_TRUE(is_valid_utf8("\xEF\xBB\xBF[]"));
    EXPECT_FALSE(is_valid_utf8("\xC0\x80"));
    EXPECT_FALSE(is_valid_utf8("\xE2\x82"));
    EXPECT_FALSE(is_valid_utf8("\xF4\x90\x80\x80"));
}

TEST(Utf, Utf8LossyKeepsValidTextAndReplacesEachIllFormedSequence) {
    EXPECT_EQ(utf8_lossy("설정 \U0001F600"), "설정 \U0001F600");
    EXPECT_EQ(utf8_lossy("a\xFF"
                         "b"),
              "a\uFFFDb");
    EXPECT_EQ(utf8_lossy("\xE2\x82"), "\uFFFD");
    // C0 AF cannot begin any valid sequence, so each byte is replaced on its own. The truncated E2
    // 82 above gives only one replacement.
    EXPECT_EQ(utf8_lossy("\xC0\xAF"), "\uFFFD\uFFFD");
    EXPECT_EQ(utf8_lossy(""), "");
}

}  // namespace
}  // namespace nivolet::platform
