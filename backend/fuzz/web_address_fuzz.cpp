// Web addresses as the HTTP client and the banner read them, and references (a redirect's Location)
// resolved against a base. Input: the address, a line feed, the reference. A parsed address is written
// back and parses the same; a resolved reference is absolute, and a relative one keeps the base's scheme
// and holds no dot segments in the path it gives.

#include "harness/fuzz_check.h"
#include "platform/url.h"

namespace nivolet::fuzz {
namespace {

std::string written(const platform::WebAddress& address) {
    const bool bracketed = address.host.find(':') != std::string::npos || address.host.starts_with('[');
    const std::string host = bracketed ? "[" + address.host + "]" : address.host;
    return address.scheme + "://" + host + ":" + std::to_string(address.port) + address.target;
}

bool same(const platform::WebAddress& a, const platform::WebAddress& b) {
    return a.scheme == b.scheme && a.host == b.host && a.port == b.port && a.target == b.target;
}

void check_address(std::string_view text) {
    const auto address = platform::parse_web_address(text);
    if (!address) return;
    check(address->scheme == "http" || address->scheme == "https", "only http and https addresses parse",
          text);
    check(!address->host.empty() && address->port != 0, "an address has a host and a port", text);
    check(address->target.starts_with('/') && address->target.find('#') == std::string::npos,
          "the target is a path without fragment", text);
    const std::string again = written(*address);
    const auto reparsed = platform::parse_web_address(again);
    check(reparsed && same(*reparsed, *address), "a parsed address written back parses the same", again);
}

bool has_dot_segment(std::string_view path) {
    for (const auto segment : split(path, '/')) {
        if (segment == "." || segment == "..") return true;
    }
    return false;
}

void check_reference(std::string_view base, std::string_view reference) {
    const auto resolved = platform::resolve_reference(base, reference);
    const auto base_address = platform::parse_web_address(base);
    if (!resolved) {
        check(!base_address, "a reference against a web address always resolves", base);
        return;
    }
    check(platform::resolve_reference("http://other.invalid/x", *resolved) == *resolved,
          "a resolved reference is absolute: it resolves to itself", *resolved);
    if (!base_address || reference.find(':') != std::string_view::npos || reference.starts_with("//")) return;
    const auto address = platform::parse_web_address(*resolved);
    check(address && address->scheme == base_address->scheme, "a relative reference keeps the base's scheme",
          *resolved);
    // An empty reference path keeps the base's path as it is.
    if (reference.substr(0, reference.find_first_of("?#")).empty()) return;
    const std::string_view target = address->target;
    check(!has_dot_segment(target.substr(0, target.find('?'))), "a resolved path holds no dot segments",
          *resolved);
}

}  // namespace
}  // namespace nivolet::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nivolet::fuzz;
    const std::string_view text = input_text(data, size);
    const auto line_end = text.find('\n');
    const std::string_view base = text.substr(0, line_end);
    const std::string_view reference = line_end == std::string_view::npos ? "" : text.substr(line_end + 1);
    check_address(base);
    check_address(reference);
    check_reference(base, reference);
    return 0;
}
