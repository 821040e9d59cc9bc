#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "lib/app/json_args.h"
#include "shell/invoke.h"
#include "shell/shell.h"

namespace nivolet::app {

template <class T>
using Arg = std::expected<T, std::string>;

// One command call as its body sees it: the arguments the page sent, read by key, and the calling window
// and application, which the shell supplies. A failed read answers the complete argument error text.
class CommandCall {
public:
    CommandCall(std::string command, shell::InvokePayload payload, std::string window_label,
                shell::Shell& app, shell::UnreadableMembers unreadable = {});

    const std::string& command() const { return command_; }
    const std::string& window_label() const { return window_label_; }
    shell::Shell& app() const { return app_; }

    Arg<std::int64_t> integer(std::string_view key) const { return read(key, read_integer); }
    Arg<std::string> text(std::string_view key) const { return read(key, read_text); }
    Arg<bool> boolean(std::string_view key) const { return read(key, read_boolean); }
    Arg<std::vector<std::int64_t>> integer_list(std::string_view key) const {
        return read(key, read_integer_list);
    }

    // Reads the member `key` with a reader of one JSON value (its failure is the mismatch description).
    template <class Reader>
    auto read(std::string_view key, Reader reader) const
        -> Arg<typename decltype(reader(std::declval<const nlohmann::json&>()))::value_type> {
        const auto value = member(key);
        if (!value) return std::unexpected(value.error());
        auto decoded = reader(**value);
        if (!decoded) return std::unexpected(argument_error(key, decoded.error()));
        return std::move(*decoded);
    }

private:
    Arg<const nlohmann::json*> member(std::string_view key) const;
    std::string argument_error(std::string_view key, std::string_view detail) const;

    std::string command_;
    shell::InvokePayload payload_;
    shell::UnreadableMembers unreadable_;
    std::string window_label_;
    shell::Shell& app_;
};

// The reply of a command that answers null on success and its error text otherwise.
inline shell::Reply null_or_error(const std::expected<void, std::string>& outcome) {
    if (!outcome) return std::unexpected(outcome.error());
    return nullptr;
}

}  // namespace nivolet::app
