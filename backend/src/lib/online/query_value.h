#pragma once

#include <string>
#include <string_view>

namespace nivolet::online {

// A value made safe for a query: letters, digits and "-._~" stay as they are, every other byte becomes
// "%XX", so ids, keys and versions of their usual form pass unchanged.
std::string percent_encode_query_value(std::string_view value);

}  // namespace nivolet::online
