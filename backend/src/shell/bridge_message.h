#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "shell/invoke.h"

// The page API's messages: one per call, the JSON text of `{id, cmd, args}` (or `bytes` instead of
// `args` for a binary payload, and `unwritable` naming the members of `args` the page could not write),
// answered by one envelope, `{"ok": value}` or `{"err": text}`, that the page turns into a resolved or
// rejected promise. Replies travel as data, never as script text.
namespace nivolet::shell {

struct BridgeCall {
    nlohmann::json id;  // as the page sent it, to go back with the reply; null when it sent none
    std::string command;
    InvokePayload payload;
    // Members of `args` that could not be read; each is read, and bounded, on its own.
    UnreadableMembers unreadable;
};

std::expected<BridgeCall, std::string> read_bridge_message(std::string_view message_json);

// The id of a message that is no call, where it has one, so that the refusal still reaches its page.
nlohmann::json bridge_message_id(std::string_view message_json);

// The envelope's JSON text; text that is not valid UTF-8 has its bad bytes replaced.
std::string reply_envelope(const Reply& reply);

}  // namespace nivolet::shell
