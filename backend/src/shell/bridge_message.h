#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "shell/invoke.h"

// The page API's messages: one per call, `{id, cmd, args}` (or `bytes` instead of `args` for a binary
// payload), answered by one envelope, `{"ok": value}` or `{"err": text}`, that the page turns into a
// resolved or rejected promise. Replies travel as data, never as script text.
namespace nivolet::shell {

struct BridgeCall {
    std::string command;
    InvokePayload payload;
};

std::expected<BridgeCall, std::string> read_bridge_message(std::string_view message_json);

// The envelope's JSON text; text that is not valid UTF-8 has its bad bytes replaced.
std::string reply_envelope(const Reply& reply);

}  // namespace nivolet::shell
