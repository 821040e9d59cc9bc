/*
 * Decides whether an address may go to the system's default handler and, if so, passes it on.
 * opener_scope_allows refuses any address holding a C0 control, DEL or a UTF-8 encoded C1 control,
 * then any address without a well-formed scheme. It then lower-cases only the scheme and tests the
 * result against each wildcard pattern of the scope. UrlOpener::open runs that check on its stored
 * scope before calling its launcher, and returns the launcher's result unchanged.
 */
#include "shell/url_opener.h"

#include <algorithm>
#include <cstddef>

#include "shell/wildcard.h"

namespace nivolet::shell {

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
// UTF-8 lead byte of U+0080..U+00BF; U+0080..U+009F are the C1 controls.
constexpr unsigned char kC1Lead = 0xC2;
constexpr unsigned char kC1Last = 0x9F;

bool has_control_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < kFirstPrintable || c == kDelete) return true;
        // A C1 control is encoded as 0xC2 followed by a byte no higher than 0x9F; U+0085, for
        // example, is C2 85.
        if (c == kC1Lead && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= kC1Last)
            return true;
    }
    return false;
}

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The scheme as RFC 3986 writes it: a letter, then letters, digits, "+", "-" or ".", up to the colon.
std::size_t scheme_length(std::string_view url) {
    if (url.empty() || !is_alpha(url.front())) return 0;
    for (std::size_t i = 1; i < url.size(); ++i) {
        const char c = url[i];
        if (c == ':') return i;
        if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return 0;
    }
    // An address with no colon at all, such as "example", also gives 0, so zero always means there
    // is no usable scheme.
    return 0;
}

}  // namespace

bool opener_scope_allows(std::string_view url, const std::vector<std::string>& scope) {
    if (has_control_character(url)) return false;
    const std::size_t scheme = scheme_length(url);
    if (scheme == 0) return false;
    std::string normalized(url);
    std::transform(normalized.begin(), normalized.begin() + static_cast<std::ptrdiff_t>(scheme),
                   normalized.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return std::any_of(scope.begin(), scope.end(),
                       [&](const std::string& pattern) { return wildcard_match(pattern, normalized); });
}

UrlOpener::UrlOpener(std::vector<std::string> scope, Launcher launcher)
    : scope_(std::move(scope)), launcher_(std::move(launcher)) {}

ShellResult<void> UrlOpener::open(const std::string& url) const {
    if (!opener_scope_allows(url, scope_)) {
        return std::unexpected(
            "not allowed to open this address: the URL opener's scope allows only mailto:, tel:, http:// "
            "and https:// addresses");
    }
    return launcher_(url);
}

}  // namespace nivolet::shell
