/*
 * Checks that read_bounded_json parses text exactly as nlohmann::json::parse does up to
 * kMaxJsonDepth levels of nesting. Anything deeper is refused with one fixed message, whether it
 * is one level too deep or far deeper, and wherever in the text it sits. Text that is not JSON at
 * all fails with the parser's own description. Both the plain and the ordered json types are
 * exercised, and the ordered one must also keep members in text order.
 */
#include "common/text/bounded_json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nivolet::text {
namespace {

using ::testing::StartsWith;

// The exact error expected for every over-deep input, built from the same limit so it follows any
// change to kMaxJsonDepth.
const std::string kTooDeep = "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels";

// Each array holds the next one, so nested_arrays(2) gives "[[]]", which is two levels deep.
std::string nested_arrays(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Each level wraps the next in an object under key "a", ending in the number 1; nested_objects(2)
// gives {"a":{"a":1}}.
std::string nested_objects(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "{\"a\":";
    text += "1";
    return text + std::string(levels, '}');
}

TEST(BoundedJson, ValuesUpToTheLimitAreReadWhole) {
    // Values exactly at the limit must pass, along with a mixed value that holds null and an
    // escaped non-ASCII character.
    for (const auto& text : {nested_arrays(kMaxJsonDepth), nested_objects(kMaxJsonDepth),
                             std::string(R"({"b":[1,{"c":null}],"a":"\u00e9"})")}) {
        const auto value = read_bounded_json<nlohmann::json>(text);
        ASSERT_TRUE(value.has_value()) << value.error();
        EXPECT_EQ(*value, nlohmann::json::parse(text));
    }
    // ordered_json keeps members in text order, so dump must reproduce "z" before "a" rather than
    // sorting them.
    const auto ordered = read_bounded_json<nlohmann::ordered_json>(R"({"z":1,"a":[2]})");
    ASSERT_TRUE(ordered.has_value()) << ordered.error();
    EXPECT_EQ(ordered->dump(), R"({"z":1,"a":[2]})");
}

TEST(BoundedJson, DeeperValuesAreRefusedHoweverDeep) {
    // The last case hides a deep array between two valid members, so the depth check must apply
    // inside a value and not only at its start.
    for (const auto& text :
         {nested_arrays(kMaxJsonDepth + 1), nested_objects(kMaxJsonDepth + 1), nested_arrays(100000),
          nested_objects(100000), "{\"fine\":1,\"deep\":" + nested_arrays(100000) + ",\"after\":2}"}) {
        const auto plain = read_bounded_json<nlohmann::json>(text);
        ASSERT_FALSE(plain.has_value()) << text.substr(0, 40);
        EXPECT_EQ(plain.error(), kTooDeep);
        const auto ordered = read_bounded_json<nlohmann::ordered_json>(text);
        ASSERT_FALSE(ordered.has_value()) << text.substr(0, 40);
        EXPECT_EQ(ordered.error(), kTooDeep);
    }
}

TEST(BoundedJson, TextThatIsNotJsonAnswersTheReadersDescription) {
    // 100000 opening brackets with no closers are expected to report the parser's error rather
    // than the depth message, unlike the balanced deep arrays above.
    for (const std::string& text : {std::string(), std::string("not json"), std::string("[1,"),
                                    std::string(100000, '['), std::string("{\"a\":1} trailing")}) {
        const auto value = read_bounded_json<nlohmann::json>(text);
        ASSERT_FALSE(value.has_value()) << text.substr(0, 40);
        EXPECT_THAT(value.error(), StartsWith("[json.exception.parse_error.")) << text.substr(0, 40);
    }
}

}  // namespace
}  // namespace nivolet::text
