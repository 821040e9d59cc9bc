/*
 * Parses and resolves absolute http and https addresses by hand. split_absolute cuts a text into
 * scheme, authority, path and query and drops any fragment. parse_web_address reads host and port
 * from the authority and forms the request target. resolve_reference merges a reference into a
 * base and lets remove_dot_segments fold "." and ".." out of the merged path.
 */
#include "platform/url.h"

#include <charconv>
#include <vector>

namespace nivolet::platform {
namespace {

constexpr std::uint16_t kHttpPort = 80;
constexpr std::uint16_t kHttpsPort = 443;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The scheme of an address ("http" from "http://..."), lower case; absent when the text has none.
std::optional<std::string> scheme_of(std::string_view text) {
    const auto colon = text.find(':');
    // A scheme must start with a letter and be followed by a colon, so "1x:" and ":x" have none.
    if (colon == std::string_view::npos || colon == 0 || !is_alpha(text[0])) return std::nullopt;
    std::string scheme;
    for (const char c : text.substr(0, colon)) {
        const bool allowed = is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!allowed) return std::nullopt;
        scheme.push_back(lower(c));
    }
    return scheme;
}

struct Parts {
    std::string_view scheme;
    std::string_view authority;
    std::string_view path;
    std::string_view query;  // with its "?"
};

std::optional<Parts> split_absolute(std::string_view text) {
    const auto scheme = scheme_of(text);
    if (!scheme) return std::nullopt;
    Parts parts;
    // Keeps the scheme's case as written; parse_web_address takes the lower-case form from
    // scheme_of instead.
    parts.scheme = text.substr(0, scheme->size());
    std::string_view rest = text.substr(scheme->size() + 1);
    if (!rest.starts_with("//")) return std::nullopt;
    rest.remove_prefix(2);
    const auto authority_end = rest.find_first_of("/?#");
    parts.authority = rest.substr(0, authority_end);
    rest = authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);
    // Cutting the fragment before looking for "?" keeps a "?" inside the fragment out of the
    // query.
    rest = rest.substr(0, rest.find('#'));
    const auto query = rest.find('?');
    parts.path = rest.substr(0, query);
    parts.query = query == std::string_view::npos ? std::string_view{} : rest.substr(query);
    return parts;
}

// Example: "/a/b/../c" keeps a and c and gives "/a/c"; "/a/b/.." gives "/a/", since a path ending
// in a dot segment stays a folder; a ".." with nothing kept is dropped, so "/../x" gives "/x".
std::string remove_dot_segments(std::string_view path) {
    std::vector<std::string_view> kept;
    const bool absolute = path.starts_with('/');
    if (absolute) path.remove_prefix(1);
    bool ends_as_folder = false;
    while (true) {
        const auto slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        ends_as_folder = segment == "." || segment == "..";
        if (segment == "..") {
            if (!kept.empty()) kept.pop_back();
        } else if (segment != ".") {
            // Empty segments are kept too, so a trailing slash survives as a final empty segment
            // and "a//b" keeps its double slash.
            kept.push_back(segment);
        }
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
        ends_as_folder = path.empty();
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) out += '/';
        out += kept[i];
    }
    if (ends_as_folder && !out.ends_with('/')) out += '/';
    return out;
}

}  // namespace

std::optional<WebAddress> parse_web_address(std::string_view text) {
    const auto parts = split_absolute(text);
    if (!parts) return std::nullopt;
    WebAddress address;
    address.scheme = *scheme_of(text);
    if (address.scheme != "http" && address.scheme != "https") return std::nullopt;

    std::string_view authority = parts->authority;
    const auto at = authority.rfind('@');
    // Drops user information up to the last "@".
    if (at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view port_text;
    // A bracketed host is an IPv6 literal whose colons are not port separators; only ":port" may
    // follow the bracket.
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        address.host = std::string(authority.substr(1, close - 1));
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (!after.starts_with(':')) return std::nullopt;
            port_text = after.substr(1);
        }
    } else {
        // Otherwise the first colon starts the port; "h:" leaves an empty port text and so the
        // scheme's default port.
        const auto colon = authority.find(':');
        address.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) port_text = authority.substr(colon + 1);
    }
    if (address.host.empty()) return std::nullopt;

    address.port = address.scheme == "https" ? kHttpsPort : kHttpPort;
    if (!port_text.empty()) {
        unsigned value = 0;
        const auto [end, error] =
            std::from_chars(port_text.data(), port_text.data() + port_text.size(), value);
        // from_chars takes no sign or space, and the end check refuses trailing text such as
        // "80x"; port 0 and values above 65535 are refused too.
        if (error != std::errc{} || end != port_text.data() + port_text.size() || value == 0 || value > 65535)
            return std::nullopt;
        address.port = static_cast<std::uint16_t>(value);
    }
    address.target = std::string(parts->path.empty() ? "/" : parts->path) + std::string(parts->query);
    return address;
}

std::optional<std::string> resolve_reference(std::string_view base, std::string_view reference) {
    // A reference with its own scheme is already absolute and comes back unchanged, dot segments
    // included.
    if (scheme_of(reference)) return std::string(reference);
    const auto parts = split_absolute(base);
    if (!parts) return std::nullopt;
    const std::string scheme(parts->scheme);
    // A network-path reference such as "//cdn/x" takes only the base's scheme.
    if (reference.starts_with("//")) return scheme + ":" + std::string(reference);

    const std::string origin = scheme + "://" + std::string(parts->authority);
    const std::string_view without_fragment = reference.substr(0, reference.find('#'));
    const std::string fragment(reference.substr(without_fragment.size()));
    const auto query_at = without_fragment.find('?');
    const std::string_view ref_path = without_fragment.substr(0, query_at);
    const std::string ref_query(query_at == std::string_view::npos ? std::string_view{}
                                                                   : without_fragment.substr(query_at));
    const std::string base_path = parts->path.empty() ? "/" : std::string(parts->path);

    if (ref_path.empty()) {
        // A reference of only a query or fragment keeps the base path; the base query stays only
        // when the reference has no "?".
        const std::string query = query_at == std::string_view::npos ? std::string(parts->query) : ref_query;
        return origin + base_path + query + fragment;
    }
    if (ref_path.starts_with('/')) return origin + remove_dot_segments(ref_path) + ref_query + fragment;
    // Merges with the base's folder, its path up to and including the last slash: base "/a/b?q"
    // with "../c?x#f" gives "/a/../c", folded to "/c", so the result ends in "/c?x#f".
    const std::string folder = base_path.substr(0, base_path.rfind('/') + 1);
    return origin + remove_dot_segments(folder + std::string(ref_path)) + ref_query + fragment;
}

}  // namespace nivolet::platform
