#pragma once

#include <algorithm>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How deep a JSON text nests, counted while the text is read and without building its value: a harness
// must not recurse once per level over an input the program refuses for its depth.
namespace nivolet::fuzz {

class DepthCount final : public nlohmann::json_sax<nlohmann::json> {
public:
    std::size_t deepest = 0;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return open(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    bool open() {
        deepest = std::max(deepest, ++depth_);
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }

    std::size_t depth_ = 0;
};

// Arrays and objects nested within each other, the outermost counting one; absent for text that is not
// one JSON value.
inline std::optional<std::size_t> json_depth(std::string_view text) {
    DepthCount count;
    if (!nlohmann::json::sax_parse(text, &count)) return std::nullopt;
    return count.deepest;
}

// The same count for a value held already, walked without recursion.
template <class Json>
std::size_t value_depth(const Json& value) {
    std::size_t deepest = 0;
    std::vector<std::pair<const Json*, std::size_t>> open{{&value, 0}};
    while (!open.empty()) {
        const auto [at, above] = open.back();
        open.pop_back();
        if (!at->is_structured()) continue;
        deepest = std::max(deepest, above + 1);
        for (const auto& member : *at) open.emplace_back(&member, above + 1);
    }
    return deepest;
}

}  // namespace nivolet::fuzz
