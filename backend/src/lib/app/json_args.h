#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Readers of one JSON argument value. A failure answers the JSON reader's description of the mismatch,
// which the dispatcher puts into the argument error text.
namespace nivolet::app {

template <class T>
using JsonRead = std::expected<T, std::string>;

// "invalid type: {what the value is}, expected {what was wanted}"; a string is echoed up to its first 64
// characters, a longer one cut there and marked with "…".
std::string invalid_type(const nlohmann::json& value, std::string_view expected);

// A number written without fraction or exponent within the signed 64-bit range.
JsonRead<std::int64_t> read_integer(const nlohmann::json& value);
// A string; null is not a text.
JsonRead<std::string> read_text(const nlohmann::json& value);
JsonRead<bool> read_boolean(const nlohmann::json& value);
JsonRead<std::vector<std::int64_t>> read_integer_list(const nlohmann::json& value);

}  // namespace nivolet::app
