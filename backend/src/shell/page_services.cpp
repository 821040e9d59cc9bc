/*
 * Routes a page's service commands to the shell, the autostart service and the event listeners.
 * The ServiceRouter constructor fills a table mapping each full command name to a handler. handle
 * checks the caller's capability, looks the command up, and runs its handler with a ServiceArgs
 * that reads named arguments from the JSON payload and the unreadable members. Argument errors and
 * shell failures come back as error text in the Reply. Successes are encoded as ordered JSON, with
 * null for commands that return nothing.
 */
#include "shell/page_services.h"

#include <fmt/format.h>

#include <functional>
#include <map>

#include "shell/window_label.h"

namespace nivolet::shell {

namespace {

using nlohmann::json;

// Names a JSON value's kind for error texts. The default branch covers signed and unsigned
// integers, so both read as "integer", along with any other remaining type.
std::string_view kind_of(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "boolean";
        case json::value_t::string:
            return "string";
        case json::value_t::array:
            return "sequence";
        case json::value_t::object:
            return "map";
        case json::value_t::number_float:
            return "floating point";
        default:
            return "integer";
    }
}

template <class T>
using Arg = std::expected<T, std::string>;

// A success with no value becomes JSON null; a failure passes its text on unchanged.
Reply from(ShellResult<void> result) {
    if (!result) return std::unexpected(result.error());
    return nlohmann::ordered_json(nullptr);
}

// On success the value goes through `convert`, for example position_json; on failure the error
// text passes on unchanged.
template <class T>
Reply from(ShellResult<T> result, std::function<nlohmann::ordered_json(const T&)> convert) {
    if (!result) return std::unexpected(result.error());
    return convert(*result);
}

template <class T>
nlohmann::ordered_json plain_json(const T& value) {
    return nlohmann::ordered_json(value);
}

nlohmann::ordered_json position_json(const PhysicalPosition& p) { return {{"x", p.x}, {"y", p.y}}; }

nlohmann::ordered_json size_json(const PhysicalSize& s) { return {{"width", s.width}, {"height", s.height}}; }

}  // namespace

// The named arguments of one service call, read with the shell's argument error texts.
class ServiceArgs {
public:
    ServiceArgs(const std::string& command, const json& args, const UnreadableMembers& unreadable)
        : command_(command), args_(args), unreadable_(unreadable) {}

    // Unreadable members are checked first, so a key that could not be read fails with its own
    // reason, even though it is absent from the JSON. A payload that is not an object has no
    // members, so every key is reported missing. The pointer points into args_.
    Arg<const json*> member(std::string_view key) const {
        if (const auto found = unreadable_.find(key); found != unreadable_.end())
            return std::unexpected(error(key, found->second));
        if (args_.is_object()) {
            const auto found = args_.find(key);
            if (found != args_.end()) return &*found;
        }
        return std::unexpected(error(key, fmt::format("command {} missing required key {}", command_, key)));
    }
    Arg<std::string> text(std::string_view key) const {
        auto value = member(key);
        if (!value) return std::unexpected(value.error());
        if (!(*value)->is_string()) return std::unexpected(mismatch(key, **value, "a string"));
        return (*value)->get<std::string>();
    }
    Arg<bool> boolean(std::string_view key) const {
        auto value = member(key);
        if (!value) return std::unexpected(value.error());
        if (!(*value)->is_boolean()) return std::unexpected(mismatch(key, **value, "a boolean"));
        return (*value)->get<bool>();
    }
    // Rejects floats and unsigned values above INT64_MAX, which get<std::int64_t> would not hold.
    // For example, 9223372036854775808 fails with "invalid type: integer, expected i64".
    Arg<std::int64_t> integer(std::string_view key) const {
        auto value = member(key);
        if (!value) return std::unexpected(value.error());
        if (!(*value)->is_number_integer() ||
            ((*value)->is_number_unsigned() &&
             (*value)->get<std::uint64_t>() > std::uint64_t{std::numeric_limits<std::int64_t>::max()}))
            return std::unexpected(mismatch(key, **value, "i64"));
        return (*value)->get<std::int64_t>();
    }
    // A member that may be left out, which then reads as null.
    Arg<const json*> optional_member(std::string_view key) const {
        static const json null_value;
        if (const auto found = unreadable_.find(key); found != unreadable_.end())
            return std::unexpected(error(key, found->second));
        // Unlike member, a missing key or a non-object payload yields a pointer to a static null
        // rather than an error. Unreadable keys still fail.
        if (!args_.is_object()) return &null_value;
        const auto found = args_.find(key);
        return found == args_.end() ? &null_value : &*found;
    }

    // For example: "invalid args `label` for command `plugin:window|show`: invalid type: integer,
    // expected a string".
    std::string error(std::string_view key, std::string_view detail) const {
        return fmt::format("invalid args `{}` for command `{}`: {}", key, command_, detail);
    }
    std::string mismatch(std::string_view key, const json& value, std::string_view expected) const {
        return error(key, fmt::format("invalid type: {}, expected {}", kind_of(value), expected));
    }

private:
    // All three are references to the caller's values, so a ServiceArgs must not outlive the
    // handle call that built it.
    const std::string& command_;
    const json& args_;
    const UnreadableMembers& unreadable_;
};

std::string refused_service_text(std::string_view command, std::string_view label) {
    return fmt::format("{} not allowed on window \"{}\": no capability grants it", command, label);
}

std::string command_not_found_text(std::string_view command) {
    return fmt::format("Command {} not found", command);
}

std::expected<WindowOptions, std::string> read_window_options(const json& options) {
    constexpr std::string_view command = "plugin:webview|create_webview_window";
    const auto fail = [&](std::string detail) {
        return std::unexpected(fmt::format("invalid args `options` for command `{}`: {}", command, detail));
    };
    // Each key that is absent or null keeps the WindowOptions default. A mistyped key does not
    // stop the reading; `problem` is overwritten each time, so only the last mistyped key in
    // reading order is reported.
    if (!options.is_object()) return fail(fmt::format("invalid type: {}, expected a map", kind_of(options)));
    WindowOptions result;
    std::string problem;
    const auto text = [&](const char* key, std::string& out) {
        const auto found = options.find(key);
        if (found == options.end() || found->is_null()) return;
        if (!found->is_string()) {
            problem = fmt::format("`{}`: invalid type: {}, expected a string", key, kind_of(*found));
            return;
        }
        out = found->get<std::string>();
    };
    // Integers are accepted here and converted to double.
    const auto number = [&](const char* key, std::optional<double>& out) {
        const auto found = options.find(key);
        if (found == options.end() || found->is_null()) return;
        if (!found->is_number()) {
            problem = fmt::format("`{}`: invalid type: {}, expected f64", key, kind_of(*found));
            return;
        }
        out = found->get<double>();
    };
    const auto flag = [&](const char* key, bool& out) {
        const auto found = options.find(key);
        if (found == options.end() || found->is_null()) return;
        if (!found->is_boolean()) {
            problem = fmt::format("`{}`: invalid type: {}, expected a boolean", key, kind_of(*found));
            return;
        }
        out = found->get<bool>();
    };
    text("label", result.label);
    text("url", result.url);
    text("title", result.title);
    number("width", result.width);
    number("height", result.height);
    number("x", result.x);
    number("y", result.y);
    number("minWidth", result.min_width);
    number("minHeight", result.min_height);
    flag("center", result.center);
    flag("decorations", result.decorations);
    flag("alwaysOnTop", result.always_on_top);
    flag("resizable", result.resizable);
    flag("focus", result.focus);
    flag("visible", result.visible);
    flag("skipTaskbar", result.skip_taskbar);
    flag("shadow", result.shadow);
    if (!problem.empty()) return fail(problem);
    // The label is checked even when "label" is left out, in which case the WindowOptions default
    // is what gets checked.
    if (!valid_window_label(result.label))
        return fail(fmt::format("window label `{}` is not valid: use letters, digits, '-', '/', ':' and '_'",
                                result.label));
    return result;
}

ServiceRouter::ServiceRouter(const config::Capability& capability, Shell& shell, Autostart& autostart,
                             PageListeners& listeners)
    : capability_(capability), shell_(shell), autostart_(autostart), listeners_(listeners) {
    using WindowAction = ShellResult<void> (Shell::*)(const std::string&);
    // Wraps a Shell member that takes only a label. The wrapper reads "label", calls the member on
    // shell_, and replies null or the error text.
    const auto window_action = [this](WindowAction action) -> Handler {
        return [this, action](const ServiceArgs& a, const std::string&) -> Reply {
            auto label = a.text("label");
            if (!label) return std::unexpected(label.error());
            return from((shell_.*action)(*label));
        };
    };
    // A question about one window, its answer encoded by `encode`.
    const auto window_query = [this]<class T>(ShellResult<T> (Shell::*query)(const std::string&),
                                              nlohmann::ordered_json (*encode)(const T&)) -> Handler {
        // T is deduced from both the member pointer and the encoder, so they must agree. For
        // example, Shell::outer_position with position_json replies {"x":…,"y":…}.
        return [this, query, encode](const ServiceArgs& a, const std::string&) -> Reply {
            auto label = a.text("label");
            if (!label) return std::unexpected(label.error());
            return from<T>((shell_.*query)(*label), encode);
        };
    };

    // Each handler gets the call's ServiceArgs and the caller's window label; only listen and
    // unlisten use the label.
    handlers_ = {
        {"plugin:window|show", window_action(&Shell::show)},
        {"plugin:window|hide", window_action(&Shell::hide)},
        {"plugin:window|set_focus", window_action(&Shell::set_focus)},
        {"plugin:window|unminimize", window_action(&Shell::unminimize)},
        {"plugin:window|minimize", window_action(&Shell::minimize)},
        {"plugin:window|toggle_maximize", window_action(&Shell::toggle_maximize)},
        {"plugin:window|center", window_action(&Shell::center)},
        {"plugin:window|close", window_action(&Shell::close)},
        {"plugin:window|set_always_on_top",
         [this](const ServiceArgs& a, const std::string&) -> Reply {
             auto label = a.text("label");
             if (!label) return std::unexpected(label.error());
             auto value = a.boolean("value");
             if (!value) return std::unexpected(value.error());
             return from(shell_.set_always_on_top(*label, *value));
         }},
        {"plugin:window|is_visible", window_query(&Shell::is_visible, &plain_json<bool>)},
        {"plugin:window|outer_position", window_query(&Shell::outer_position, &position_json)},
        {"plugin:window|outer_size", window_query(&Shell::outer_size, &size_json)},
        {"plugin:window|scale_factor", window_query(&Shell::scale_factor, &plain_json<double>)},
        {"plugin:window|get_all_windows",
         [this](const ServiceArgs&, const std::string&) -> Reply {
             // Ignores its arguments and replies with the array of window labels.
             return nlohmann::ordered_json(shell_.window_labels());
         }},
        {"plugin:webview|create_webview_window",
         [this](const ServiceArgs& a, const std::string&) -> Reply {
             auto options = a.member("options");
             if (!options) return std::unexpected(options.error());
             // "options" is taken whole as JSON and then checked field by field by
             // read_window_options.
             auto read = read_window_options(**options);
             if (!read) return std::unexpected(read.error());
             return from(shell_.create_window(*read));
         }},
        {"plugin:event|emit",
         [this](const ServiceArgs& a, const std::string&) -> Reply {
             auto event = a.text("event");
             if (!event) return std::unexpected(event.error());
             // The payload may be left out, in which case null is emitted.
             const auto payload = a.optional_member("payload");
             if (!payload) return std::unexpected(payload.error());
             return from(shell_.emit(*event, **payload));
         }},
        {"plugin:event|listen",
         [this](const ServiceArgs& a, const std::string& caller) -> Reply {
             auto event = a.text("event");
             if (!event) return std::unexpected(event.error());
             // The page's own handler id is stored under the caller's label and event, and sent
             // back as the reply. unlisten reads its id from "eventId" instead.
             auto id = a.integer("handler");
             if (!id) return std::unexpected(id.error());
             listeners_.listen(caller, *event, *id);
             return nlohmann::ordered_json(*id);
         }},
        {"plugin:event|unlisten",
         [this](const ServiceArgs& a, const std::string& caller) -> Reply {
             auto event = a.text("event");
             if (!event) return std::unexpected(event.error());
             auto id = a.integer("eventId");
             if (!id) return std::unexpected(id.error());
             listeners_.unlisten(caller, *event, *id);
             return nlohmann::ordered_json(nullptr);
         }},
        {"plugin:window-state|save_window_state",
         [this](const ServiceArgs& a, const std::string&) -> Reply {
             auto flags = a.integer("flags");
             if (!flags) return std::unexpected(flags.error());
             return from(shell_.save_window_state());
         }},
        {"plugin:autostart|is_enabled",
         [this](const ServiceArgs&, const std::string&) -> Reply {
             // The autostart state is encoded as a JSON boolean.
             return from<bool>(autostart_.is_enabled(),
                               [](const bool& v) { return nlohmann::ordered_json(v); });
         }},
        {"plugin:autostart|enable",
         [this](const ServiceArgs&, const std::string&) -> Reply { return from(autostart_.enable()); }},
        {"plugin:autostart|disable",
         [this](const ServiceArgs&, const std::string&) -> Reply { return from(autostart_.disable()); }},
        {"plugin:opener|open_url",
         [this](const ServiceArgs& a, const std::string&) -> Reply {
             auto url = a.text("url");
             if (!url) return std::unexpected(url.error());
             return from(shell_.open_url(*url));
         }},
    };
}

Reply ServiceRouter::handle(const std::string& command, const json& args, const std::string& caller,
                            const UnreadableMembers& unreadable) {
    // The capability check comes before the lookup. A caller without a grant gets the refusal text
    // even for a command that does not exist; only allowed callers learn that a command is not
    // found.
    if (!capability_.allows(command, caller)) return std::unexpected(refused_service_text(command, caller));
    const auto found = handlers_.find(command);
    if (found == handlers_.end()) return std::unexpected(command_not_found_text(command));
    return found->second(ServiceArgs(command, args, unreadable), caller);
}

}  // namespace nivolet::shell
