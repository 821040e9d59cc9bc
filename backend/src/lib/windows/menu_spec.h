#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lib/app/json_args.h"

namespace nivolet::windows {

// One item of a tab's popup menu, as the page describes it.
struct MenuSpec {
    std::string label;   // the menu text; an ampersand keeps its menu meaning
    std::string args;    // the command-line arguments, one text; empty for none
    bool admin = false;  // starts the program elevated ("runas") instead of "open"
    bool sep = false;    // a separator line; the other fields are then ignored
    friend bool operator==(const MenuSpec&, const MenuSpec&) = default;
};

// An item written as an object (members optional, others ignored) or as an array in field order.
app::JsonRead<MenuSpec> read_menu_spec(const nlohmann::json& value);
// A list of items; one invalid item makes the whole list invalid.
app::JsonRead<std::vector<MenuSpec>> read_menu_spec_list(const nlohmann::json& value);

}  // namespace nivolet::windows
