// The page's JSON arguments as the command readers decode them: integers, texts, booleans, lists of
// integers and the tab menu's items. Input: a JSON value. A reader accepts exactly the values of its type
// (refusing the rest with the reader's mismatch description), and menu items that read are written back
// in either form and read again unchanged.

#include <algorithm>
#include <limits>

#include "harness/fuzz_check.h"
#include "lib/app/json_args.h"
#include "lib/windows/menu_spec.h"

namespace nivolet::fuzz {
namespace {

using nlohmann::json;

// The three prefixes are the wordings a reader's refusal starts with. Any other error text breaks
// the property.
bool is_refusal(const std::string& description) {
    return description.starts_with("invalid type: ") || description.starts_with("invalid value: ") ||
           description.starts_with("invalid length ");
}

bool is_i64(const json& value) {
    // The library stores a non-negative integer as unsigned, so its size is checked:
    // 9223372036854775807 passes, and 9223372036854775808 does not. A float such as 1.0 is not an
    // integer at all.
    return value.is_number_integer() &&
           (!value.is_number_unsigned() ||
            value.get<std::uint64_t>() <=
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
}

void check_scalar_readers(const json& value) {
    const auto integer = app::read_integer(value);
    check(integer.has_value() == is_i64(value), "an integer is a JSON integer in the signed 64-bit range",
          value.dump());
    if (integer) {
        // JSON equality requires the read number to equal the input, so no wrapping or truncation
        // goes unnoticed.
        check(json(*integer) == value, "an integer reads as its value", value.dump());
    } else {
        check(is_refusal(integer.error()), "a refused integer is described", integer.error());
    }
    const auto text = app::read_text(value);
    check(text.has_value() == value.is_string(), "a text is a JSON string", value.dump());
    if (!text) check(is_refusal(text.error()), "a refused text is described", text.error());
    const auto boolean = app::read_boolean(value);
    // A refused boolean's description is not checked.
    check(boolean.has_value() == value.is_boolean(), "a boolean is true or false", value.dump());
    const auto list = app::read_integer_list(value);
    // `all_of` holds on an empty range, so `[]` must read as an empty list.
    const bool all_integers = value.is_array() && std::all_of(value.begin(), value.end(), is_i64);
    check(list.has_value() == all_integers, "a list of integers holds integers only", value.dump());
    if (list) check(json(*list) == value, "a list of integers reads as its values", value.dump());
}

// This is one of the two forms an item can be written in; `as_array` writes the same fields in the
// same order.
json as_object(const windows::MenuSpec& spec) {
    return {{"label", spec.label}, {"args", spec.args}, {"admin", spec.admin}, {"sep", spec.sep}};
}

json as_array(const windows::MenuSpec& spec) {
    return json::array({spec.label, spec.args, spec.admin, spec.sep});
}

void check_menu_items(const json& value) {
    const auto items = windows::read_menu_spec_list(value);
    if (!items) {
        check(is_refusal(items.error()), "a refused item list is described", items.error());
        return;
    }
    // A successful read is only possible from an array, with exactly one item for each element.
    check(value.is_array() && items->size() == value.size(), "every element is one item", value.dump());
    json objects = json::array();
    json arrays = json::array();
    for (const auto& item : *items) {
        objects.push_back(as_object(item));
        arrays.push_back(as_array(item));
    }
    check(windows::read_menu_spec_list(objects) == items, "items written as objects read back unchanged",
          objects.dump());
    check(windows::read_menu_spec_list(arrays) == items, "items written as arrays read back unchanged",
          arrays.dump());
}

}  // namespace
}  // namespace nivolet::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nivolet::fuzz;
    // Parsing with exceptions off marks invalid text as discarded, and such input is skipped
    // without any check.
    const auto value = json::parse(input_text(data, size), nullptr, false);
    if (value.is_discarded()) return 0;
    check_scalar_readers(value);
    check_menu_items(value);
    // Elements of a top-level array are checked one level down as well, so readers also meet the
    // values that sit inside lists.
    if (value.is_array()) {
        for (const auto& element : value) check_scalar_readers(element);
    }
    return 0;
}
