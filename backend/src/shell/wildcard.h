#pragma once

#include <string_view>

namespace nivolet::shell {

// True when `text` matches `pattern`, where "*" stands for any run of characters (none included) and
// every other character stands for itself.
bool wildcard_match(std::string_view pattern, std::string_view text);

}  // namespace nivolet::shell
