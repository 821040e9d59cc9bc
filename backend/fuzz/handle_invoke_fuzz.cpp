// The command surface as pages call it: every input is a sequence of calls (and of scripted conditions of
// the simulated system), each line one of
//   COMMAND <tab> PAYLOAD [<tab> WINDOW]      a call; a payload that is not JSON travels as raw bytes
//   @http <tab> STATUS <tab> BODY             what the services answer from now on (status 0: no answer)
//   @file <tab> NAME <tab> TEXT               a file of the data folder
//   @fail <tab> OPERATION <tab> CODE          a file operation fails from now on
//   @shell <tab> OPERATION <tab> TEXT         a shell operation fails from now on
//   @menu <tab> ID                            the item the next tab menus answer
//   @run                                      the task commands waiting so far run now (as they do
//                                             before every other condition takes effect)
// Each call of one of the 29 commands gets exactly one reply, a valid envelope of the form its command
// answers; any other name is left to the shell, unanswered.

#include <charconv>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "common/data/small_file.h"
#include "config/identity.h"
#include "harness/command_world.h"
#include "harness/fuzz_check.h"
#include "harness/reply_checks.h"
#include "lib/app/command_table.h"
#include "lib/data/registered_file.h"
#include "lib/online/telemetry.h"
#include "logger/log_line.h"
#include "logger/log_writer.h"
#include "platform/utf.h"
#include "support/recording_responder.h"

namespace nivolet::fuzz {
namespace {

using nlohmann::ordered_json;

// Every FileOp, move_file the last.
constexpr unsigned kFileOperations = static_cast<unsigned>(platform::sim::FileOp::move_file) + 1;

// The keys each command reads from the payload, in decoding order.
const std::map<std::string_view, std::set<std::string_view>>& argument_keys() {
    static const std::map<std::string_view, std::set<std::string_view>> keys{
        {"get_window_rect", {"hwnd"}},
        {"attach_below", {"target", "sizeMode", "align"}},
        {"follow_below", {"target", "sizeMode", "align"}},
        {"dock_side", {"mode"}},
        {"get_icon", {"path"}},
        {"close_window", {"hwnd"}},
        {"minimize_window", {"hwnd"}},
        {"minimize_others", {"keep"}},
        {"show_tab_menu", {"path", "items"}},
        {"log_event", {"level", "msg"}},
        {"set_registered", {"data"}},
        {"set_run_as_admin", {"enabled"}},
        {"download_install", {"url", "sha256"}},
        {"set_telemetry", {"enabled"}},
    };
    return keys;
}

// The commands with no error of their own: they fail only when an argument cannot be decoded.
const std::set<std::string_view> kNeverFail{
    "list_windows", "get_window_rect", "get_icon",         "minimize_window", "minimize_others",
    "log_event",    "open_logs",       "get_registered",   "system_load",     "run_as_admin_status",
    "app_version",  "set_telemetry",   "telemetry_status",
};

// The plain actions: null on success.
const std::set<std::string_view> kAnswersNull{
    "set_no_activate",  "allow_shutdown_close", "dock_side",        "reserve_if_docked",
    "begin_bar_drag",   "bar_drag_move",        "collapse_self",    "close_window",
    "minimize_window",  "minimize_others",      "show_tab_menu",    "log_event",
    "open_logs",        "set_registered",       "set_run_as_admin", "relaunch_as_admin",
    "download_install", "set_telemetry",
};

bool is_rect(const ordered_json& value) {
    if (!value.is_object() || value.size() != 4) return false;
    const char* keys[] = {"x", "y", "w", "h"};
    auto member = value.begin();
    for (const char* key : keys) {
        if (member.key() != key || !member->is_number_integer()) return false;
        ++member;
    }
    return true;
}

bool is_window_list(const ordered_json& value) {
    if (!value.is_array()) return false;
    for (const auto& info : value) {
        if (!info.is_object() || info.size() != 5) return false;
        auto member = info.begin();
        const std::pair<const char*, bool> fields[] = {
            {"hwnd", true}, {"title", false}, {"pid", true}, {"process", false}, {"path", false}};
        for (const auto& [key, integer] : fields) {
            if (member.key() != key || (integer ? !member->is_number_integer() : !member->is_string()))
                return false;
            ++member;
        }
    }
    return true;
}

void check_success_form(std::string_view command, const ordered_json& value) {
    const std::string detail = std::string(command) + " answered " + value.dump();
    if (kAnswersNull.contains(command)) {
        check(value.is_null(), "a plain action answers null", detail);
    } else if (command == "app_version") {
        check(value == std::string(config::kVersion), "app_version answers the version", detail);
    } else if (command == "list_windows") {
        check(is_window_list(value), "list_windows answers WindowInfo objects in field order", detail);
    } else if (command == "get_window_rect") {
        check(value.is_null() || is_rect(value), "get_window_rect answers a WindowRect or null", detail);
    } else if (command == "attach_below" || command == "follow_below") {
        check(is_rect(value), "placement answers the target's WindowRect", detail);
    } else if (command == "get_icon") {
        check(value.is_null() ||
                  (value.is_string() && value.get<std::string>().starts_with("data:image/png;base64,")),
              "get_icon answers a PNG data URL or null", detail);
    } else if (command == "get_registered") {
        check(value.is_string(), "get_registered answers text", detail);
    } else if (command == "system_load") {
        check(value.is_object() && value.size() == 3 && value.begin().key() == "cpu",
              "system_load answers a SystemLoad", detail);
    } else if (command == "run_as_admin_status") {
        check(value.is_boolean(), "run_as_admin_status answers a boolean", detail);
    } else if (command == "telemetry_status") {
        check(value.is_string() && (value == std::string(online::kConsentGranted) ||
                                    value == std::string(online::kConsentDenied) ||
                                    value == std::string(online::kConsentUndecided)),
              "telemetry_status answers one of the three states", detail);
    }
}

void check_error_form(std::string_view command, const std::string& error) {
    const std::string detail = std::string(command) + " failed with " + error;
    const std::string_view lead = "invalid args `";
    if (error.starts_with(lead)) {
        const auto key_end = error.find('`', lead.size());
        check(key_end != std::string::npos, "an argument error names its key", detail);
        const std::string_view key = std::string_view(error).substr(lead.size(), key_end - lead.size());
        const auto keys = argument_keys().find(command);
        check(keys != argument_keys().end() && keys->second.contains(key),
              "an argument error names a key the command reads", detail);
        check(error.substr(key_end).starts_with("` for command `" + std::string(command) + "`: "),
              "an argument error names the command", detail);
        return;
    }
    check(!kNeverFail.contains(command), "a command that never fails fails only on its arguments", detail);
}

struct Call {
    std::string command;
    bool task = false;
    std::shared_ptr<testing::RecordingResponder> responder;
    std::optional<std::string> expected_update;  // the scripted reply body, for check_update
};

class Session {
public:
    void run(std::string_view input) {
        for (const auto line : split(input, '\n')) {
            if (line.starts_with('@')) {
                directive(split(line, '\t'));
            } else if (!line.empty()) {
                call(split(line, '\t'));
            }
        }
        run_tasks();
    }

private:
    void directive(const std::vector<std::string_view>& fields) {
        const std::string_view name = fields[0];
        const std::string_view first = fields.size() > 1 ? fields[1] : std::string_view{};
        const std::string_view second = fields.size() > 2 ? fields[2] : std::string_view{};
        // A changed condition holds for the calls that follow: the tasks waiting so far run before it.
        if (name != "@menu") run_tasks();
        if (name == "@http") {
            const int status = number(first).value_or(0);
            if (status == 0) {
                world_.http->answer(std::unexpected("Couldn't connect to server"));
                update_body_.reset();
            } else if (status >= 400) {
                world_.http->answer(std::unexpected("HTTP status " + std::to_string(status)));
                update_body_.reset();
            } else {
                world_.http->answer(platform::HttpResponse{status, std::string(second)});
                update_body_ = std::string(second);
            }
        } else if (name == "@file") {
            (void)world_.disk.create_dir_all(world_.data_file("").parent_path());
            (void)world_.disk.write_file(world_.data_file(first), second);
            known_.clear();
        } else if (name == "@fail") {
            const auto op = static_cast<unsigned>(number(first).value_or(0));
            world_.files.fail(static_cast<platform::sim::FileOp>(op % kFileOperations),
                              platform::IoError::os(static_cast<std::uint32_t>(number(second).value_or(5))));
            known_.clear();
            files_failing_ = true;
        } else if (name == "@shell") {
            // The shell's own descriptions of its failures are its own text, always UTF-8.
            world_.shell.fail(std::string(first), platform::utf8_lossy(second));
        } else if (name == "@menu") {
            world_.choose_menu_item(static_cast<std::uint32_t>(number(first).value_or(0)));
        }
    }

    void call(const std::vector<std::string_view>& fields) {
        std::string command(fields[0]);
        const std::string_view payload_text = fields.size() > 1 ? fields[1] : std::string_view{};
        const std::string label(fields.size() > 2 ? fields[2] : "main");
        auto json = nlohmann::json::parse(payload_text, nullptr, false);
        shell::InvokePayload payload = json;
        if (json.is_discarded()) payload = shell::RawBytes(payload_text.begin(), payload_text.end());

        auto responder = std::make_shared<testing::RecordingResponder>();
        const auto spec = app::find_command(command);
        const bool handled = world_.dispatcher.handle_invoke({command, std::move(payload), label, responder});
        check(handled == spec.has_value(), "handle_invoke takes exactly the 29 names", command);
        if (!spec) {
            check(responder->count() == 0, "a name outside the table gets no reply", command);
            return;
        }
        const bool task = spec->runs == app::Runs::task;
        check(responder->count() == (task ? 0u : 1u),
              "a main-thread command has replied when handle_invoke returns, a task not yet", command);
        Call made{command, task, responder, std::nullopt};
        if (command == "check_update") made.expected_update = update_body_;
        if (!task) {
            finish(made, json);
        } else {
            calls_.push_back(std::move(made));
        }
    }

    void run_tasks() {
        world_.runtime.run_all();
        for (const auto& made : calls_) {
            check(made.responder->count() == 1, "a task replies exactly once", made.command);
            finish(made, nlohmann::json());
        }
        calls_.clear();
    }

    // The reply's envelope and form, and what the command promises to the calls that follow.
    void finish(const Call& made, const nlohmann::json& payload) {
        const shell::Reply reply = made.responder->wait();
        check_reply_envelope(reply);
        if (reply) {
            check_success_form(made.command, *reply);
        } else {
            check_error_form(made.command, reply.error());
        }
        if (made.command == "check_update" && made.expected_update) {
            const auto sent = ordered_json::parse(*made.expected_update, nullptr, false);
            if (sent.is_discarded()) {
                check(!reply && reply.error().starts_with("Failed to read JSON: "),
                      "an update reply that is not JSON is refused", *made.expected_update);
            } else {
                check(reply && *reply == sent, "check_update answers the service's reply unchanged",
                      *made.expected_update);
            }
        }
        remember(made.command, payload, reply);
    }

    void remember(const std::string& command, const nlohmann::json& payload, const shell::Reply& reply) {
        if (!reply) return;
        if (command == "set_registered" && !files_failing_) {
            // A list beyond the bound is not read back.
            const auto data = payload["data"].get<std::string>();
            known_["get_registered"] = data.size() <= data::kMaxRegisteredFileBytes ? data : std::string();
        } else if (command == "set_telemetry" && !files_failing_) {
            known_["telemetry_status"] = std::string(payload["enabled"].get<bool>() ? online::kConsentGranted
                                                                                    : online::kConsentDenied);
        } else if (const auto known = known_.find(command); known != known_.end()) {
            check(*reply == known->second, "a command answers what an earlier one stored",
                  command + " answered " + reply->dump() + ", stored " + known->second.dump());
        }
    }

    static std::optional<int> number(std::string_view text) {
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc{}) return std::nullopt;
        return value;
    }

    CommandWorld world_;
    std::vector<Call> calls_;
    std::optional<std::string> update_body_;
    std::map<std::string, ordered_json> known_;  // what a command must answer after a store
    bool files_failing_ = false;
};

}  // namespace
}  // namespace nivolet::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nivolet::fuzz::Session().run(nivolet::fuzz::input_text(data, size));
    return 0;
}
