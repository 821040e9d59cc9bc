/*
 * Reads popup menu items from JSON in either of two shapes: an object with named members, or an
 * array in field order. Both shapes go through read_fields, which takes a lookup that answers a
 * value pointer or null for each field's index and name. Type checks and field order therefore
 * live in one place. read_menu_spec_list applies read_menu_spec to each element and stops at the
 * first error.
 */
#include "lib/windows/menu_spec.h"

#include <fmt/format.h>

#include <array>

namespace nivolet::windows {
namespace {

constexpr std::string_view kItemName = "struct MenuSpec";
constexpr std::size_t kFieldCount = 4;

app::JsonRead<void> read_into(const nlohmann::json& value, std::string& field) {
    // A present value of the wrong type is an error; an absent value never reaches here.
    if (!value.is_string()) return std::unexpected(app::invalid_type(value, "a string"));
    field = value.get<std::string>();
    return {};
}

app::JsonRead<void> read_into(const nlohmann::json& value, bool& field) {
    if (!value.is_boolean()) return std::unexpected(app::invalid_type(value, "a boolean"));
    field = value.get<bool>();
    return {};
}

// Reads the fields in their order from `get(index, name)`, which answers the value or null when absent.
template <class Get>
app::JsonRead<MenuSpec> read_fields(Get get) {
    MenuSpec spec;
    const std::array<const char*, kFieldCount> names{"label", "args", "admin", "sep"};
    // A null pointer means the field is absent, so it keeps its default: empty text or false.
    const auto read = [&](std::size_t index, auto& field) -> app::JsonRead<void> {
        const nlohmann::json* value = get(index, names[index]);
        if (value == nullptr) return {};
        return read_into(*value, field);
    };
    // Fields are read in order and the first failure is returned, so a bad label hides a bad sep.
    if (auto read_label = read(0, spec.label); !read_label) return std::unexpected(read_label.error());
    if (auto read_args = read(1, spec.args); !read_args) return std::unexpected(read_args.error());
    if (auto read_admin = read(2, spec.admin); !read_admin) return std::unexpected(read_admin.error());
    if (auto read_sep = read(3, spec.sep); !read_sep) return std::unexpected(read_sep.error());
    return spec;
}

}  // namespace

app::JsonRead<MenuSpec> read_menu_spec(const nlohmann::json& value) {
    if (value.is_object()) {
        return read_fields([&](std::size_t, const char* name) -> const nlohmann::json* {
            const auto found = value.find(name);
            return found == value.end() ? nullptr : &*found;
        });
    }
    if (value.is_array()) {
        // Shorter arrays are accepted: ["Open"] fills only label and the rest keep their defaults,
        // while five elements is an error.
        if (value.size() > kFieldCount) {
            return std::unexpected(fmt::format("invalid length {}, expected {} with {} elements",
                                               value.size(), kItemName, kFieldCount));
        }
        return read_fields([&](std::size_t index, const char*) -> const nlohmann::json* {
            return index < value.size() ? &value[index] : nullptr;
        });
    }
    // Any other JSON type, such as a string or a number, is rejected.
    return std::unexpected(app::invalid_type(value, kItemName));
}

app::JsonRead<std::vector<MenuSpec>> read_menu_spec_list(const nlohmann::json& value) {
    if (!value.is_array()) return std::unexpected(app::invalid_type(value, "a sequence"));
    std::vector<MenuSpec> items;
    items.reserve(value.size());
    for (const auto& element : value) {
        auto item = read_menu_spec(element);
        if (!item) return std::unexpected(item.error());
        items.push_back(std::move(*item));
    }
    return items;
}

}  // namespace nivolet::windows
