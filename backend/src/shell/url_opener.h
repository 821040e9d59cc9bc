#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace nivolet::shell {

// The addresses the URL opener may hand to the system's default handler.
inline const std::vector<std::string>& default_opener_scope() {
    static const std::vector<std::string> scope{"mailto:*", "tel:*", "http://*", "https://*"};
    return scope;
}

// True when the address has a well-formed scheme, holds no control character and, with its scheme in
// lower case, matches one of the scope's patterns.
bool opener_scope_allows(std::string_view url, const std::vector<std::string>& scope);

// The URL opener service: checks the scope, then hands the address to the system's handler.
class UrlOpener {
public:
    using Launcher = std::function<ShellResult<void>(const std::string& url)>;

    UrlOpener(std::vector<std::string> scope, Launcher launcher);

    ShellResult<void> open(const std::string& url) const;

private:
    std::vector<std::string> scope_;
    Launcher launcher_;
};

}  // namespace nivolet::shell
