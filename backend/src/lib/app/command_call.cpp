/*
 * Reads named arguments out of one command call's payload and words every failure as a complete
 * argument error naming both the key and the command.
 */
#include "lib/app/command_call.h"

#include <fmt/format.h>

namespace nivolet::app {

CommandCall::CommandCall(std::string command, shell::InvokePayload payload, std::string window_label,
                         shell::Shell& app, shell::UnreadableMembers unreadable)
    : command_(std::move(command)),
      payload_(std::move(payload)),
      unreadable_(std::move(unreadable)),
      window_label_(std::move(window_label)),
      app_(app) {}

// The checks run in a fixed order: bytes payload, whole payload unreadable, this member
// unreadable, then lookup. So a member recorded as unreadable fails even when a value under that
// key exists, and a payload that is not an object reports the key as missing.
Arg<const nlohmann::json*> CommandCall::member(std::string_view key) const {
    if (std::holds_alternative<shell::RawBytes>(payload_)) {
        return std::unexpected(argument_error(
            key, fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                             command_, key)));
    }
    if (const auto* unreadable = std::get_if<shell::UnreadableArgs>(&payload_))
        return std::unexpected(argument_error(key, unreadable->reason));
    if (const auto found = unreadable_.find(key); found != unreadable_.end())
        return std::unexpected(argument_error(key, found->second));
    const auto& json = std::get<nlohmann::json>(payload_);
    if (json.is_object()) {
        const auto found = json.find(key);
        // Points into payload_, so the pointer is valid only while this call object lives.
        if (found != json.end()) return &*found;
    }
    return std::unexpected(
        argument_error(key, fmt::format("command {} missing required key {}", command_, key)));
}

// For example key "msg" of command "log_event" with a missing member gives "invalid args `msg` for
// command `log_event`: command log_event missing required key msg".
std::string CommandCall::argument_error(std::string_view key, std::string_view detail) const {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, command_, detail);
}

}  // namespace nivolet::app
