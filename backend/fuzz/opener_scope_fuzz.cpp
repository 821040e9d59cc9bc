// Addresses handed to the URL opener and navigations of the banner. The opener allows exactly the
// mailto:, tel:, http:// and https:// addresses without control characters, whatever the case of their
// scheme (an address that is not UTF-8 may be refused all the same), and launches nothing else; the banner
// refuses its close address and click-throughs (closing itself, and opening a click-through only when it is a
// web address) and allows every other navigation.

#include <algorithm>
#include <cctype>

#include "harness/fuzz_check.h"
#include "lib/online/ad_banner.h"
#include "platform/url.h"
#include "platform/utf.h"
#include "shell/fake/fake_shell.h"
#include "shell/url_opener.h"

namespace nivolet::fuzz {
namespace {

bool has_control(std::string_view url) {
    for (std::size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (c < 0x20 || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < url.size() && static_cast<unsigned char>(url[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(url[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

// The scheme in lower case, when the address starts with one and its colon.
std::optional<std::string> scheme_of(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return std::nullopt;
    std::string scheme;
    for (const char c : url.substr(0, colon)) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return std::nullopt;
        scheme.push_back(static_cast<char>(std::tolower(u)));
    }
    return scheme;
}

bool in_scope(std::string_view url) {
    if (has_control(url)) return false;
    const auto scheme = scheme_of(url);
    if (!scheme) return false;
    const std::string_view rest = url.substr(scheme->size() + 1);
    if (*scheme == "mailto" || *scheme == "tel") return true;
    return (*scheme == "http" || *scheme == "https") && rest.starts_with("//");
}

std::string with_scheme_case_flipped(std::string_view url) {
    std::string flipped(url);
    for (char& c : flipped) {
        if (c == ':') break;
        const auto u = static_cast<unsigned char>(c);
        c = static_cast<char>(std::islower(u) ? std::toupper(u) : std::tolower(u));
    }
    return flipped;
}

void check_opener(std::string_view url) {
    const bool allowed = shell::opener_scope_allows(url, shell::default_opener_scope());
    if (platform::is_valid_utf8(url)) {
        check(allowed == in_scope(url), "the opener allows exactly its four kinds of address", url);
    } else {
        check(!allowed || in_scope(url), "the opener allows nothing outside its four kinds of address", url);
    }
    check(shell::opener_scope_allows(with_scheme_case_flipped(url), shell::default_opener_scope()) == allowed,
          "the case of the scheme does not matter", url);
    std::vector<std::string> launched;
    const shell::UrlOpener opener(shell::default_opener_scope(), [&](const std::string& address) {
        launched.push_back(address);
        return shell::ShellResult<void>{};
    });
    const auto opened = opener.open(std::string(url));
    check(opened.has_value() == allowed, "the opener refuses what its scope does not allow", url);
    check(launched == (allowed ? std::vector<std::string>{std::string(url)} : std::vector<std::string>{}),
          "the opener launches the address it allows, unchanged, and nothing else", url);
}

void check_banner_navigation(std::string_view url) {
    shell::fake::FakeShell shell;
    shell.add_window(std::string(online::kAdBannerLabel), 0x7000);
    const bool closes = url.starts_with(online::kAdCloseAddress);
    const bool click_through = !closes && url.find(online::kAdClickThroughMark) != std::string_view::npos;

    const bool allowed = online::ad_banner_navigation(shell, std::string(url));

    check(allowed == !(closes || click_through), "the banner refuses exactly its close address and clicks",
          url);
    const auto operations = shell.operations();
    const bool closed =
        std::find(operations.begin(), operations.end(), "close ad_banner") != operations.end();
    check(closed == !allowed, "a refused navigation closes the banner", url);
    const bool opens = click_through && platform::parse_web_address(url).has_value();
    const bool asked =
        std::find(operations.begin(), operations.end(), "open_url " + std::string(url)) != operations.end();
    check(asked == opens, "only a click-through to a web address is handed to the opener, unchanged", url);
    // The shell's opener then applies its scope.
    check(shell.opened_urls() == (opens && shell::opener_scope_allows(url, shell::default_opener_scope())
                                      ? std::vector<std::string>{std::string(url)}
                                      : std::vector<std::string>{}),
          "what the banner opens is opened only within the opener's scope", url);
}

}  // namespace
}  // namespace nivolet::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nivolet::fuzz;
    const std::string_view url = input_text(data, size);
    check_opener(url);
    check_banner_navigation(url);
    return 0;
}
