#include "shell/json_text.h"

namespace nivolet::shell {

namespace {

constexpr std::size_t kEscapeLength = 6;  // \uXXXX
constexpr std::string_view kReplacementEscape = "\\ufffd";
constexpr std::uint16_t kFirstHigh = 0xD800;
constexpr std::uint16_t kFirstLow = 0xDC00;
constexpr std::uint16_t kPastLow = 0xE000;
constexpr int kHexBase = 16;

std::optional<std::uint16_t> unit_escape_at(std::string_view text, std::size_t at) {
    if (at + kEscapeLength > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
    std::uint16_t unit = 0;
    for (std::size_t i = at + 2; i < at + kEscapeLength; ++i) {
        const char c = text[i];
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        unit = static_cast<std::uint16_t>(unit * kHexBase + digit);
    }
    return unit;
}

// High halves are 0xD800 up to 0xDBFF and low halves are 0xDC00 up to 0xDFFF; both ranges are
// half-open.
bool is_high(std::uint16_t unit) { return unit >= kFirstHigh && unit < kFirstLow; }
bool is_low(std::uint16_t unit) { return unit >= kFirstLow && unit < kPastLow; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_space(std::string_view text, std::size_t at) {
    while (at < text.size() && is_space(text[at])) ++at;
    return at;
}

// Just past the string that begins at `at`.
std::size_t string_end(std::string_view text, std::size_t at) {
    // Steps over the opening quote. Inside the string a backslash skips two bytes, so an escaped
    // quote does not end it. An unterminated string ends at text.size().
    ++at;
    while (at < text.size() && text[at] != '"') at += text[at] == '\\' ? 2 : 1;
    return at < text.size() ? at + 1 : text.size();
}

// Just past the value that begins at `at`; containers are skipped by counting, never by descending.
std::size_t value_end(std::string_view text, std::size_t at) {
    if (at >= text.size()) return at;
    const char first = text[at];
    if (first == '"') return string_end(text, at);
    // Scalars (numbers, true, false, null) end at the first space, comma or closing bracket.
    if (first != '{' && first != '[') {
        while (at < text.size() && !is_space(text[at]) && text[at] != ',' && text[at] != '}' &&
               text[at] != ']')
            ++at;
        return at;
    }
    // A depth counter: each opening bracket raises it and each closing one lowers it, and the loop
    // ends just past the bracket that brings it back to zero. Braces and square brackets count
    // alike, which works only for valid JSON. For example, `[1,{"a":"]"}]` goes 1, 2, 1, 0, and
    // the quoted `]` is skipped by string_end.
    std::size_t open = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"') {
            at = string_end(text, at);
            continue;
        }
        if (c == '{' || c == '[') ++open;
        if (c == '}' || c == ']') --open;
        ++at;
        if (open == 0) break;
    }
    return at;
}

}  // namespace

SurrogateFreeText replace_lone_surrogates(std::string_view json_text) {
    SurrogateFreeText result{std::string(json_text), {}};
    std::string& text = result.text;
    // Outside strings only a quote matters, so keys and values are both scanned for escapes.
    bool in_string = false;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (!in_string) {
            in_string = c == '"';
            ++at;
            continue;
        }
        if (c == '"') {
            in_string = false;
            ++at;
            continue;
        }
        if (c != '\\') {
            ++at;
            continue;
        }
        const auto unit = unit_escape_at(text, at);
        if (!unit) {
            at += 2;
            continue;
        }
        if (is_high(*unit)) {
            const auto next = unit_escape_at(text, at + kEscapeLength);
            if (next && is_low(*next)) {
                at += 2 * kEscapeLength;
                continue;
            }
        }
        if (is_high(*unit) || is_low(*unit)) {
            result.replaced.push_back({at, *unit});
            text.replace(at, kEscapeLength, kReplacementEscape);
        }
        at += kEscapeLength;
    }
    return result;
}

// Returns nullopt when the first non-space byte is not '{'; an empty object gives an empty vector.
// The loop ends at the first member not followed by a comma. On text that breaks the expected
// shape, it returns the members read so far. Keys keep their quotes and escapes.
std::optional<std::vector<MemberText>> object_members(std::string_view valid_json) {
    std::size_t at = skip_space(valid_json, 0);
    if (at >= valid_json.size() || valid_json[at] != '{') return std::nullopt;
    std::vector<MemberText> members;
    at = skip_space(valid_json, at + 1);
    while (at < valid_json.size() && valid_json[at] == '"') {
        const std::size_t key_end = string_end(valid_json, at);
        const std::string_view key = valid_json.substr(at, key_end - at);
        at = skip_space(valid_json, key_end);
        if (at >= valid_json.size() || valid_json[at] != ':') break;
        at = skip_space(valid_json, at + 1);
        const std::size_t end = value_end(valid_json, at);
        members.push_back({key, valid_json.substr(at, end - at)});
        at = skip_space(valid_json, end);
        if (at >= valid_json.size() || valid_json[at] != ',') break;
        at = skip_space(valid_json, at + 1);
    }
    return members;
}

}  // namespace nivolet::shell
