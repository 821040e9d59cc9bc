#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading a page's JSON text in pieces, so that one member that cannot be read costs only that member.
namespace nivolet::shell {

// A surrogate escape ("\ud800") that is not half of a pair, where the text stood it.
struct LoneSurrogate {
    std::size_t offset = 0;
    std::uint16_t unit = 0;
};

// The text with every lone surrogate escape in its strings written as "\ufffd", which is as long, so
// that every offset into the text still holds; and where they stood.
struct SurrogateFreeText {
    std::string text;
    std::vector<LoneSurrogate> replaced;
};
SurrogateFreeText replace_lone_surrogates(std::string_view json_text);

// One member of an object as the text writes it: its key (a string, quotes and escapes as written) and
// its value.
struct MemberText {
    std::string_view key;
    std::string_view value;
};

// The members of the object that `valid_json` is, in the order written; absent when it is another
// value. The text must be one valid JSON value: nothing is built, so any nesting is only skipped over.
std::optional<std::vector<MemberText>> object_members(std::string_view valid_json);

}  // namespace nivolet::shell
