#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// The one way outside and on-disk JSON text becomes a value. Copying, comparing and writing a value
// recurse once per level of nesting, so a value nested deeper than any real reply or file is refused
// while it is read and never held.
namespace nivolet::text {

// Arrays and objects nested within each other, counted from the outermost one.
inline constexpr int kMaxJsonDepth = 256;

// The text's one JSON value; or the reader's description of why it is not one, which is also the answer
// for a value nesting deeper than kMaxJsonDepth.
template <class Json>
std::expected<Json, std::string> read_bounded_json(std::string_view text);

extern template std::expected<nlohmann::json, std::string> read_bounded_json(std::string_view text);
extern template std::expected<nlohmann::ordered_json, std::string> read_bounded_json(std::string_view text);

}  // namespace nivolet::text
