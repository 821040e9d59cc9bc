/*
 * UrlOpener opens an address only if default_opener_scope allows it, and then passes it to the
 * launcher it was given. A refused address never reaches the launcher and gives a nonempty error,
 * and a launcher failure comes back unchanged.
 */
#include "shell/url_opener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"

namespace nivolet::shell {
namespace {

struct ScopeCase {
    std::string url;
    bool allowed;
};

// Only the address is printed for a case, so failure messages show the address.
void PrintTo(const ScopeCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.url); }

class OpenerScopeTest : public ::testing::TestWithParam<ScopeCase> {};

TEST_P(OpenerScopeTest, OpensOnlyAddressesOfTheFourSchemes) {
    std::vector<std::string> launched;
    // The launcher only records what it receives, so any call it gets shows the address got past
    // the scope check.
    const UrlOpener opener(default_opener_scope(), [&](const std::string& url) -> ShellResult<void> {
        launched.push_back(url);
        return {};
    });
    const auto& [url, allowed] = GetParam();
    const auto opened = opener.open(url);
    EXPECT_EQ(opened.has_value(), allowed) << url;
    if (allowed) {
        EXPECT_EQ(launched, std::vector<std::string>{url});
    } else {
        EXPECT_TRUE(launched.empty()) << url;
        EXPECT_FALSE(opened.error().empty());
    }
}

// http, https, mailto and tel are allowed, whatever the case of the scheme. Other schemes, https
// without "//", addresses with no scheme, a leading space, tabs, newlines and other control bytes
// are refused, while the last case shows that non-ASCII UTF-8 text alone does not refuse an
// address.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenerScopeTest,
    ::testing::Values(ScopeCase{"https://example.com/a?b=c", true}, ScopeCase{"http://example.com", true},
                      ScopeCase{"HTTPS://EXAMPLE.COM", true}, ScopeCase{"mailto:someone@example.com", true},
                      ScopeCase{"tel:+82-2-000-0000", true}, ScopeCase{"file:///etc/passwd", false},
                      ScopeCase{"file://C:/Windows/system32/calc.exe", false},
                      ScopeCase{"javascript:alert(1)", false}, ScopeCase{"https:example.com", false},
                      ScopeCase{" https://example.com", false}, ScopeCase{"https://example.com/\n", false},
                      ScopeCase{"https://exa\tmple.com", false}, ScopeCase{"https://example.com/\x7f", false},
                      ScopeCase{"https://example.com/\xc2\x85", false}, ScopeCase{"//example.com", false},
                      ScopeCase{"example.com", false}, ScopeCase{"ms-settings:display", false},
                      ScopeCase{"", false}, ScopeCase{"https://example.com/\xea\xb0\x80", true}),
    [](const auto& info) { return testing::case_name(info.index, info.param.url); });

// The launcher's error text is the opener's error, word for word.
TEST(OpenerScopeTest, TheLaunchersFailureIsTheOpenersFailure) {
    const UrlOpener opener(default_opener_scope(), [](const std::string&) -> ShellResult<void> {
        return std::unexpected("no handler");
    });
    const auto opened = opener.open("https://example.com");
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error(), "no handler");
}

}  // namespace
}  // namespace nivolet::shell
