/*
 * Turns one page message into a BridgeCall, and a Reply into the envelope text. Lone surrogates in
 * the message are replaced first and the whole text is validated as JSON. Its top-level members
 * are then located within the text, and each is parsed on its own with read_bounded_json, so a bad
 * or too-deep member spoils only itself. A bytes member takes precedence over args. Otherwise args
 * are read member by member, and unwritable then marks the members the page gave up on and removes
 * them from the payload.
 */
#include "shell/bridge_message.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "common/text/bounded_json.h"
#include "shell/json_text.h"

namespace nivolet::shell {

namespace {

constexpr auto kReplace = nlohmann::ordered_json::error_handler_t::replace;

std::expected<RawBytes, std::string> read_bytes(const nlohmann::json& bytes) {
    if (!bytes.is_array()) return std::unexpected("the bytes of a call must be a list of byte values");
    RawBytes out;
    out.reserve(bytes.size());
    for (const auto& b : bytes) {
        // Only non-negative integers up to 255 pass. A negative number, a float such as 1.0, or
        // 256 fails the whole list.
        if (!b.is_number_unsigned() || b.get<std::uint64_t>() > std::numeric_limits<std::uint8_t>::max())
            return std::unexpected("the bytes of a call must be a list of byte values");
        out.push_back(static_cast<std::uint8_t>(b.get<std::uint64_t>()));
    }
    return out;
}

std::expected<nlohmann::json, std::string> read_value(std::string_view text) {
    return text::read_bounded_json<nlohmann::json>(text);
}

std::string key_of(const MemberText& member) {
    // A key whose text cannot be read is taken as empty, so it matches none of the member names
    // the callers look for.
    return read_value(member.key).value_or("").get<std::string>();
}

// The members of a message (its lone surrogates replaced) that is one JSON object; they point into its
// text. Checking the text whole builds nothing, so any nesting is only read through.
std::optional<std::vector<MemberText>> message_members(const SurrogateFreeText& message) {
    if (!nlohmann::json::accept(message.text)) return std::nullopt;
    return object_members(message.text);
}

// The first lone surrogate that stood within `part` of the message.
std::optional<LoneSurrogate> lone_surrogate_in(const SurrogateFreeText& whole, std::string_view part) {
    // The offsets in `replaced` count from the start of the replaced text, so the member's place
    // is found by pointer difference. This requires `part` to point into `whole.text`.
    const auto begin = static_cast<std::size_t>(part.data() - whole.text.data());
    const auto end = begin + part.size();
    const auto found =
        std::find_if(whole.replaced.begin(), whole.replaced.end(),
                     [&](const LoneSurrogate& s) { return s.offset >= begin && s.offset < end; });
    if (found == whole.replaced.end()) return std::nullopt;
    return *found;
}

// Each member of `args` on its own: its nesting counted from itself, and a text holding half of a
// surrogate pair refused for that member alone. Arguments that are no object are read whole.
void read_args(const SurrogateFreeText& whole, std::string_view args, BridgeCall& call) {
    const auto members = object_members(args);
    if (!members) {
        auto value = read_value(args);
        call.payload =
            value ? InvokePayload{std::move(*value)} : InvokePayload{UnreadableArgs{value.error()}};
        return;
    }
    auto object = nlohmann::json::object();
    for (const auto& member : *members) {
        const std::string key = key_of(member);
        object.erase(key);
        call.unreadable.erase(key);
        if (const auto lone = lone_surrogate_in(whole, member.value)) {
            // For example, unit 0xD800 gives "U+D800".
            call.unreadable.emplace(key, fmt::format("lone surrogate U+{:04X} in a string", lone->unit));
            continue;
        }
        auto value = read_value(member.value);
        if (value) {
            object[key] = std::move(*value);
        } else {
            call.unreadable.emplace(key, value.error());
        }
    }
    call.payload = std::move(object);
}

// The members of `args` that the page could not write, each with the page's reason.
void read_unwritable(std::string_view unwritable, BridgeCall& call) {
    auto* object = std::get_if<nlohmann::json>(&call.payload);
    const auto members = object_members(unwritable);
    // When args were not an object the payload is left alone. When args were absent, the payload
    // is still the empty object the caller set, so the marks are still recorded.
    if (!object || !object->is_object() || !members) return;
    for (const auto& member : *members) {
        const auto reason = read_value(member.value);
        const std::string key = key_of(member);
        object->erase(key);
        // The page's mark replaces any reason the backend found for the same member.
        call.unreadable.insert_or_assign(
            key, fmt::format("the page could not write it as JSON: {}",
                             reason && reason->is_string() ? reason->get<std::string>() : "no reason given"));
    }
}

}  // namespace

std::expected<BridgeCall, std::string> read_bridge_message(std::string_view message_json) {
    const auto text = replace_lone_surrogates(message_json);
    const auto members = message_members(text);
    if (!members) return std::unexpected("a call must be an object");
    // The payload starts as an empty object, so a call without args still carries an object.
    BridgeCall call{nullptr, {}, nlohmann::json::object(), {}};
    std::optional<std::string_view> command;
    std::optional<std::string_view> args;
    std::optional<std::string_view> bytes;
    std::optional<std::string_view> unwritable;
    // A member written twice counts as written last, as when the message is read whole.
    for (const auto& member : *members) {
        const std::string key = key_of(member);
        // An id that cannot be read becomes null, and the reply still goes out.
        if (key == "id") call.id = read_value(member.value).value_or(nullptr);
        if (key == "cmd") command = member.value;
        if (key == "args") args = member.value;
        if (key == "bytes") bytes = member.value;
        if (key == "unwritable") unwritable = member.value;
    }
    // A missing cmd fails in the same way as one that cannot be read or is not a string.
    const auto name = command ? read_value(*command) : std::unexpected(std::string());
    if (!name || !name->is_string()) return std::unexpected("a call must name its command");
    call.command = name->get<std::string>();

    if (bytes) {
        const auto list = read_value(*bytes);
        // A bytes member that cannot be read becomes null, which read_bytes refuses as not being a
        // list.
        auto read = read_bytes(list.value_or(nullptr));
        if (!read) return std::unexpected(read.error());
        call.payload = std::move(*read);
        return call;
    }
    if (args) read_args(text, *args, call);
    if (unwritable) read_unwritable(*unwritable, call);
    return call;
}

nlohmann::json bridge_message_id(std::string_view message_json) {
    const auto text = replace_lone_surrogates(message_json);
    const auto members = message_members(text);
    nlohmann::json id = nullptr;
    if (!members) return id;
    for (const auto& member : *members) {
        // Every member is scanned so that the last id wins, the same choice read_bridge_message
        // makes.
        if (key_of(member) == "id") id = read_value(member.value).value_or(nullptr);
    }
    return id;
}

std::string reply_envelope(const Reply& reply) {
    nlohmann::ordered_json envelope;
    if (reply) {
        envelope["ok"] = *reply;
    } else {
        envelope["err"] = reply.error();
    }
    // No indentation, no ASCII escaping so non-ASCII text stays as UTF-8, and invalid UTF-8 bytes
    // replaced with U+FFFD instead of throwing.
    return envelope.dump(-1, ' ', false, kReplace);
}

}  // namespace nivolet::shell
