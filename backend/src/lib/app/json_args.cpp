/*
 * Converts single JSON values into typed arguments. On a mismatch it describes what the value
 * actually was, as "invalid type: ..., expected ...". Strings in these descriptions are shortened
 * by character, not by byte. Floats are written so that they never read like integers.
 */
#include "lib/app/json_args.h"

#include <fmt/format.h>

#include <limits>

namespace nivolet::app {
namespace {

// A text argument may be megabytes long, and its error text goes back to the page and may be logged: only
// its start is echoed.
constexpr std::size_t kEchoedCharacters = 64;
constexpr std::string_view kCutMark = "…";

// UTF-8 continuation bytes have the bit pattern 10xxxxxx and never start a character.
bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The string as JSON text, cut after kEchoedCharacters characters and then followed by the cut mark.
std::string echoed_string(const std::string& text) {
    // Each pass steps over one lead byte and all its continuation bytes; a 70-character ASCII text
    // stops with end at 64, while a text of at most 64 characters reaches its full size.
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size() && characters < kEchoedCharacters; ++characters) {
        ++end;
        while (end < text.size() && is_continuation_byte(text[end])) ++end;
    }
    // Only a text that was cut gets the mark; dump adds quotes and escapes, so the echoed part is
    // valid JSON text.
    if (end == text.size()) return nlohmann::json(text).dump();
    return nlohmann::json(text.substr(0, end)).dump() + std::string(kCutMark);
}

std::string float_text(double number) {
    std::string text = fmt::format("{}", number);
    // Appends ".0" when the formatted number would look like an integer, so 3.0, formatted as "3",
    // becomes "3.0"; texts such as "1e+20", "inf" and "nan" contain e, i or n and are left alone.
    if (text.find_first_of(".eEni") == std::string::npos) text += ".0";
    return text;
}

std::string unexpected_of(const nlohmann::json& value) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
        case Type::null:
            return "null";
        case Type::boolean:
            return fmt::format("boolean `{}`", value.get<bool>());
        case Type::number_integer:
            return fmt::format("integer `{}`", value.get<std::int64_t>());
        case Type::number_unsigned:
            return fmt::format("integer `{}`", value.get<std::uint64_t>());
        case Type::number_float:
            return fmt::format("floating point `{}`", float_text(value.get<double>()));
        case Type::string:
            return fmt::format("string {}", echoed_string(value.get_ref<const std::string&>()));
        case Type::array:
            return "sequence";
        case Type::object:
            return "map";
        case Type::binary:
            return "byte array";
        // A discarded value falls through to the generic text below.
        case Type::discarded:
            break;
    }
    return "unknown value";
}

}  // namespace

std::string invalid_type(const nlohmann::json& value, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", unexpected_of(value), expected);
}

JsonRead<std::int64_t> read_integer(const nlohmann::json& value) {
    // The JSON library stores a parsed non-negative integer as unsigned, so this branch takes only
    // values held as signed, and large positive values are range-checked below.
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        // 9223372036854775808 is one above the int64 maximum and is refused as an invalid value,
        // not an invalid type.
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(number);
        }
        return std::unexpected(fmt::format("invalid value: integer `{}`, expected i64", number));
    }
    // Floats fail here as well, even whole ones such as 2.0, because only integer-typed values
    // pass.
    return std::unexpected(invalid_type(value, "i64"));
}

JsonRead<std::string> read_text(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    return std::unexpected(invalid_type(value, "a string"));
}

JsonRead<bool> read_boolean(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>();
    return std::unexpected(invalid_type(value, "a boolean"));
}

JsonRead<std::vector<std::int64_t>> read_integer_list(const nlohmann::json& value) {
    if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
    std::vector<std::int64_t> numbers;
    numbers.reserve(value.size());
    // The first bad element fails the whole list with that element's own description, which does
    // not say its position.
    for (const auto& element : value) {
        auto number = read_integer(element);
        if (!number) return std::unexpected(number.error());
        numbers.push_back(*number);
    }
    return numbers;
}

}  // namespace nivolet::app
