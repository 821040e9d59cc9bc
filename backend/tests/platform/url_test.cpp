/*
 * Table-driven tests for parse_web_address and resolve_reference. Parsing must lowercase the
 * scheme and keep the host as written. It fills in the scheme's default port when none is given.
 * The target must be the path and query with the fragment dropped and "/" put first when the path
 * is empty. Resolution must follow relative-reference rules, dot segments included.
 */
#include "platform/url.h"

#include <gtest/gtest.h>

namespace nivolet::platform {
namespace {

TEST(WebAddress, ReadsSchemeHostPortAndTarget) {
    struct Case {
        const char* text;
        const char* scheme;
        const char* host;
        std::uint16_t port;
        const char* target;
    };
    // Covers scheme case folding, a query with no path getting a leading "/", userinfo left out of
    // the host, and the brackets taken off an IPv6 host.
    const Case cases[] = {
        {"https://example.test", "https", "example.test", 443, "/"},
        {"HTTP://Example.test:8080/a/b?x=1#frag", "http", "Example.test", 8080, "/a/b?x=1"},
        {"https://127.0.0.1:4443?q", "https", "127.0.0.1", 4443, "/?q"},
        {"https://user:pw@host.test/p", "https", "host.test", 443, "/p"},
        {"http://[::1]:81/", "http", "::1", 81, "/"},
    };
    for (const auto& c : cases) {
        const auto address = parse_web_address(c.text);
        ASSERT_TRUE(address.has_value()) << c.text;
        EXPECT_EQ(address->scheme, c.scheme) << c.text;
        EXPECT_EQ(address->host, c.host) << c.text;
        EXPECT_EQ(address->port, c.port) << c.text;
        EXPECT_EQ(address->target, c.target) << c.text;
    }
}

TEST(WebAddress, RefusesWhatIsNotAnAbsoluteWebAddress) {
    // Includes an empty host, port 0, a port above 65535, a port with letters, non-web schemes and
    // an https address with no slashes.
    for (const char* text : {"", "example.test/x", "/relative", "file:///etc/passwd", "ftp://host/x",
                             "javascript:alert(1)", "https://", "https://:443/", "https://host:0/",
                             "https://host:70000/", "https://host:12ab/", "dirorida://zeroz", "https:host"}) {
        EXPECT_FALSE(parse_web_address(text).has_value()) << text;
    }
}

TEST(WebAddress, ResolvesReferencesAgainstTheBase) {
    struct Case {
        const char* base;
        const char* reference;
        const char* resolved;
    };
    // For example, "../z" against /x/y drops y and then x, giving /z. A query-only reference keeps
    // the base path and replaces only the query.
    const Case cases[] = {
        {"https://a.test/x/y?q=1", "https://b.test/z", "https://b.test/z"},
        {"https://a.test/x/y?q=1", "//c.test/p", "https://c.test/p"},
        {"https://a.test:8443/x/y?q=1", "/root?r=2", "https://a.test:8443/root?r=2"},
        {"https://a.test/x/y?q=1", "z", "https://a.test/x/z"},
        {"https://a.test/x/y?q=1", "../z", "https://a.test/z"},
        {"https://a.test/x/y?q=1", "./z/../w", "https://a.test/x/w"},
        {"https://a.test/x/y?q=1", "?other", "https://a.test/x/y?other"},
        {"https://a.test", "next", "https://a.test/next"},
        {"https://a.test/x/y", "http://plain.test/", "http://plain.test/"},
    };
    for (const auto& c : cases) {
        const auto resolved = resolve_reference(c.base, c.reference);
        ASSERT_TRUE(resolved.has_value()) << c.reference;
        EXPECT_EQ(*resolved, c.resolved) << c.base << " + " << c.reference;
    }
}

}  // namespace
}  // namespace nivolet::platform
