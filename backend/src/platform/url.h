#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Absolute web addresses as the HTTP bindings and the banner need them.
namespace nivolet::platform {

struct WebAddress {
    std::string scheme;  // lower case: "http" or "https"
    std::string host;    // as written, without brackets for IPv6
    std::uint16_t port = 0;
    std::string target;  // path and query, at least "/"; the fragment dropped
};

// An absolute http or https address with a host; anything else is absent.
std::optional<WebAddress> parse_web_address(std::string_view text);

// The reference (a Location header, say) resolved against an absolute base address.
std::optional<std::string> resolve_reference(std::string_view base, std::string_view reference);

}  // namespace nivolet::platform
