/*
 * Checks split_command_line against a table of input texts and the argument lists each must give,
 * covering whitespace, double-quote groups, backslashes before quotes and doubled quotes.
 */
#include "platform/linux/command_line.h"

#include <gtest/gtest.h>

namespace nivolet::platform::linux_binding {
namespace {

TEST(CommandLine, SplitsAsAStartedProgramReadsItsArguments) {
    struct Case {
        std::string text;
        std::vector<std::string> arguments;
    };
    // Backslashes stay literal unless they precede a quote, where each pair yields one backslash
    // and an odd one escapes the quote; shell characters are plain text split only at whitespace.
    const std::vector<Case> cases{
        {"", {}},
        {"   \t ", {}},
        {"--new-window", {"--new-window"}},
        {"-private-window  https://example.org", {"-private-window", "https://example.org"}},
        {R"("C:\Program Files\x" b)", {R"(C:\Program Files\x)", "b"}},
        {R"(a"b c"d)", {"ab cd"}},
        {R"("")", {""}},
        {R"(a\\b)", {R"(a\\b)"}},
        {R"(a\\"b c")", {R"(a\b c)"}},
        {R"(a\"b)", {R"(a"b)"}},
        {R"(a\\\"b)", {R"(a\"b)"}},
        {R"("say ""hi""")", {R"(say "hi")"}},
        {R"("unterminated group)", {"unterminated group"}},
        {"$(touch x) ; rm -rf ~ | cat", {"$(touch", "x)", ";", "rm", "-rf", "~", "|", "cat"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_command_line(c.text), c.arguments) << c.text;
}

}  // namespace
}  // namespace nivolet::platform::linux_binding
