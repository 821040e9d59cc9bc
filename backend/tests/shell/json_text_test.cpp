#include "shell/json_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace nivolet::shell {
namespace {

TEST(JsonTextTest, LoneSurrogateEscapesInStringsAreReplacedInPlace) {
    struct Case {
        std::string text;
        std::string replaced;
        std::vector<std::pair<std::size_t, std::uint16_t>> at;
    };
    for (const auto& [text, replaced, at] : {
             Case{R"(["\ud800"])", R"(["\ufffd"])", {{2, 0xD800}}},
             Case{R"(["\uDBFF\uDBFF\uDC00"])", R"(["\ufffd\uDBFF\uDC00"])", {{2, 0xDBFF}}},
             Case{R"({"\udc00":"a\uDfFfb"})", R"({"\ufffd":"a\ufffdb"})", {{2, 0xDC00}, {12, 0xDFFF}}},
             Case{R"(["\ud83d\ude00", "\\ud800", "\u0041"])", R"(["\ud83d\ude00", "\\ud800", "\u0041"])", {}},
             Case{R"(["\ud800)", R"(["\ufffd)", {{2, 0xD800}}},
             Case{R"(["\ud8)", R"(["\ud8)", {}},
         }) {
        const auto result = replace_lone_surrogates(text);
        EXPECT_EQ(result.text, replaced) << text;
        ASSERT_EQ(result.replaced.size(), at.size()) << text;
        for (std::size_t i = 0; i < at.size(); ++i) {
            EXPECT_EQ(result.replaced[i].offset, at[i].first) << text;
            EXPECT_EQ(result.replaced[i].unit, at[i].second) << text;
        }
    }
}

TEST(JsonTextTest, AnObjectsMembersAreFoundWithoutDescendingIntoThem) {
    // Nesting this deep would exhaust the stack of a recursive parser, so finding it as a plain
    // value shows that members are cut out by scanning.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string text =
        " { \"a\" : 1 ,\"b\\\"}\":{\"x\":[\"]\",\"}\"]},\n\"c\":" + deep + ",\"d\":\"\\\\\"} ";
    const auto members = object_members(text);
    ASSERT_TRUE(members.has_value());
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& member : *members) found.emplace_back(member.key, member.value);
    EXPECT_EQ(
        found,
        (std::vector<std::pair<std::string, std::string>>{
            {"\"a\"", "1"}, {"\"b\\\"}\"", R"({"x":["]","}"]})"}, {"\"c\"", deep}, {"\"d\"", "\"\\\\\""}}));
    EXPECT_EQ(object_members("{}").value().size(), 0u);
    // Anything that is not an object, a string holding braces included, gives no value instead of
    // an empty list.
    for (const char* other : {"[1]", "\"{}\"", "3", " null"})
        EXPECT_FALSE(object_members(other).has_value()) << other;
}

}  // namespace
}  // namespace nivolet::shell
