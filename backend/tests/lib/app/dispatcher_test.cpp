/*
 * Tests the command dispatcher. handle_invoke looks a command name up in the fixed command table,
 * runs its provided body either inline or as a queued task, and answers through the caller's
 * responder; names outside the table are not handled at all. The fixture pairs a fake shell with a
 * QueuedRuntime, so tasks stay pending until run_all is called. CommandCall's typed readers turn
 * wrong or missing arguments into errors in one fixed format. A last test uses the real
 * BlockingPool to show what happens when no thread can be started.
 */
#include "lib/app/dispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "common/text/bounded_json.h"
#include "lib/app/app_commands.h"
#include "lib/app/command_table.h"
#include "shell/blocking_pool.h"
#include "shell/bridge_message.h"
#include "shell/fake/fake_shell.h"
#include "support/queued_runtime.h"
#include "support/recording_responder.h"

namespace nivolet::app {
namespace {

using nlohmann::json;
using testing::QueuedRuntime;
using testing::RecordingResponder;

class DispatcherTest : public ::testing::Test {
protected:
    // Provides the built-in app command bodies; other table entries stay without a body unless a
    // test provides one.
    DispatcherTest() : dispatcher(shell, runtime) { provide_app_commands(dispatcher); }

    struct Sent {
        bool handled;
        std::shared_ptr<RecordingResponder> responder;
    };

    // Only hands the call over: a task command stays queued, with its responder empty, until the
    // runtime runs.
    Sent send(std::string command, shell::InvokePayload payload = json::object()) {
        auto responder = std::make_shared<RecordingResponder>();
        const bool handled =
            dispatcher.handle_invoke({std::move(command), std::move(payload), "main", responder});
        return {handled, responder};
    }

    shell::Reply reply_of(std::string command, shell::InvokePayload payload = json::object()) {
        auto sent = send(std::move(command), std::move(payload));
        EXPECT_TRUE(sent.handled);
        // Draining the queue first lets task commands reply before wait is called; inline commands
        // have already replied.
        runtime.run_all();
        return sent.responder->wait();
    }

    shell::fake::FakeShell shell;
    QueuedRuntime runtime;
    Dispatcher dispatcher;
};

TEST_F(DispatcherTest, NamesOutsideTheTableAreNotHandledAndGetNoReply) {
    for (const std::string name : {"App_version", "app_version ", "appversion", "APP_VERSION", " app_version",
                                   "", "list_window", "plugin:window|show"}) {
        // Matching is exact and case-sensitive, and plugin commands are not dispatcher commands.
        auto sent = send(name);
        EXPECT_FALSE(sent.handled) << name;
        // An unhandled name is left to the caller, so nothing is sent on the responder.
        EXPECT_EQ(sent.responder->count(), 0u) << name;
    }
}

TEST_F(DispatcherTest, AppVersionAnswersWhateverThePayload) {
    // Object, extra-member, array, null and raw-byte payloads; app_version reads no arguments, so
    // all of them give the same answer.
    for (const shell::InvokePayload& payload :
         {shell::InvokePayload{json::object()}, shell::InvokePayload{json{{"extra", 1}}},
          shell::InvokePayload{json::array({1, 2})}, shell::InvokePayload{json(nullptr)},
          shell::InvokePayload{shell::RawBytes{1, 2, 3}}}) {
        const auto reply = reply_of("app_version", payload);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->dump(), "\"0.1.79\"");
    }
}

TEST_F(DispatcherTest, EveryCommandOfTheTableIsHandled) {
    // The table has 29 entries, and 4 of them run as tasks.
    EXPECT_EQ(kCommands.size(), 29u);
    int tasks = 0;
    for (const auto& spec : kCommands) {
        auto sent = send(std::string(spec.name));
        EXPECT_TRUE(sent.handled) << spec.name;
        if (spec.runs == Runs::task) ++tasks;
    }
    EXPECT_EQ(tasks, 4);
    // Runs the queued tasks before the fixture is destroyed.
    runtime.run_all();
}

TEST_F(DispatcherTest, CommandWithoutABodySaysItIsNotAvailable) {
    // list_windows is in the table but has no body, so it is handled and answered with a fixed
    // not-available error.
    const auto reply = reply_of("list_windows");
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error(), "command list_windows is not available in this build");
}

TEST_F(DispatcherTest, ProvidingANameOutsideTheTableIsRefused) {
    // provide checks the name against the table and throws instead of adding a new command.
    EXPECT_THROW(dispatcher.provide("not_a_command", [](CommandCall&) -> shell::Reply { return nullptr; }),
                 std::logic_error);
}

// accepted holds the expected integer; when it is empty, error holds the exact expected message.
struct IntegerCase {
    const char* name;
    shell::InvokePayload payload;
    std::optional<std::int64_t> accepted;
    std::string error;
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.name; }

class IntegerArgumentTest : public DispatcherTest, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(IntegerArgumentTest, DecodesOrRefusesTheWindowHandle) {
    // Provides a body that returns the decoded hwnd, or passes its error through unchanged.
    dispatcher.provide("get_window_rect", [](CommandCall& call) -> shell::Reply {
        const auto hwnd = call.integer("hwnd");
        if (!hwnd) return std::unexpected(hwnd.error());
        return *hwnd;
    });
    const auto reply = reply_of("get_window_rect", GetParam().payload);
    if (GetParam().accepted) {
        ASSERT_TRUE(reply.has_value()) << reply.error();
        EXPECT_EQ(reply->get<std::int64_t>(), *GetParam().accepted);
    } else {
        ASSERT_FALSE(reply.has_value());
        EXPECT_EQ(reply.error(), GetParam().error);
    }
}

// Every argument error starts with the argument's name and the command's name in backticks.
const std::string kHwndPrefix = "invalid args `hwnd` for command `get_window_rect`: ";

// Joins times copies of piece; repeated("7", 3) is "777".
std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// A text echoed in an argument error keeps its first 64 characters, whatever their encoded length.
constexpr std::size_t kEchoed = 64;
constexpr std::size_t kMebibyte = 1024 * 1024;

// Whole floats such as 5.0 and 1e3 are still refused as floating point, with 1e3 shown as 1000.0.
// One past INT64_MAX is an invalid value rather than an invalid type. A cut text is followed by an
// ellipsis after its closing quote. A payload that is not an object reads as a missing key, bytes
// have their own message, and UnreadableArgs passes its stored reason through after the prefix.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerArgumentTest,
    ::testing::Values(
        IntegerCase{"zero", json::parse(R"({"hwnd":0})"), 0, ""},
        IntegerCase{"negative", json::parse(R"({"hwnd":-42,"other":"x"})"), -42, ""},
        IntegerCase{"min", json::parse(R"({"hwnd":-9223372036854775808})"), INT64_MIN, ""},
        IntegerCase{"max", json::parse(R"({"hwnd":9223372036854775807})"), INT64_MAX, ""},
        IntegerCase{"fraction", json::parse(R"({"hwnd":1.5})"), std::nullopt,
                    kHwndPrefix + "invalid type: floating point `1.5`, expected i64"},
        IntegerCase{"whole_fraction", json::parse(R"({"hwnd":5.0})"), std::nullopt,
                    kHwndPrefix + "invalid type: floating point `5.0`, expected i64"},
        IntegerCase{"exponent", json::parse(R"({"hwnd":1e3})"), std::nullopt,
                    kHwndPrefix + "invalid type: floating point `1000.0`, expected i64"},
        IntegerCase{"digits_as_text", json::parse(R"({"hwnd":"12"})"), std::nullopt,
                    kHwndPrefix + "invalid type: string \"12\", expected i64"},
        IntegerCase{"text_of_64_characters", json{{"hwnd", repeated("7", kEchoed)}}, std::nullopt,
                    kHwndPrefix + "invalid type: string \"" + repeated("7", kEchoed) + "\", expected i64"},
        IntegerCase{"text_of_a_mebibyte", json{{"hwnd", std::string(kMebibyte, '7')}}, std::nullopt,
                    kHwndPrefix + "invalid type: string \"" + repeated("7", kEchoed) + "\"…, expected i64"},
        IntegerCase{"korean_text_of_65_characters", json{{"hwnd", repeated("가", kEchoed + 1)}}, std::nullopt,
                    kHwndPrefix + "invalid type: string \"" + repeated("가", kEchoed) + "\"…, expected i64"},
        IntegerCase{"null", json::parse(R"({"hwnd":null})"), std::nullopt,
                    kHwndPrefix + "invalid type: null, expected i64"},
        IntegerCase{"beyond_max", json::parse(R"({"hwnd":9223372036854775808})"), std::nullopt,
                    kHwndPrefix + "invalid value: integer `9223372036854775808`, expected i64"},
        IntegerCase{"missing", json::parse(R"({"hwd":1})"), std::nullopt,
                    kHwndPrefix + "command get_window_rect missing required key hwnd"},
        IntegerCase{"payload_not_object", json::parse(R"([1])"), std::nullopt,
                    kHwndPrefix + "command get_window_rect missing required key hwnd"},
        IntegerCase{"bytes_payload", shell::RawBytes{0x7B, 0x7D}, std::nullopt,
                    kHwndPrefix + "command get_window_rect expected a value for key hwnd but "
                                  "the IPC call used a bytes payload"},
        IntegerCase{"unreadable_payload", shell::UnreadableArgs{"what kept them from being read"},
                    std::nullopt, kHwndPrefix + "what kept them from being read"}),
    [](const auto& info) { return std::string(info.param.name); });

// Messages as the page sends them, read by the shell's reader and answered by the dispatcher: an argument
// that cannot be read answers its command's argument error when the command reads it, and is ignored
// when it does not.
TEST_F(DispatcherTest, AnArgumentThatCannotBeReadAnswersTheArgumentErrorOnlyWhereItIsRead) {
    // Bodies that return the read value, so each message's outcome is visible in the reply.
    dispatcher.provide("get_window_rect", [](CommandCall& call) -> shell::Reply {
        const auto hwnd = call.integer("hwnd");
        if (!hwnd) return std::unexpected(hwnd.error());
        return *hwnd;
    });
    dispatcher.provide("set_registered", [](CommandCall& call) -> shell::Reply {
        const auto data = call.text("data");
        if (!data) return std::unexpected(data.error());
        return *data;
    });
    // 100000 levels of balanced arrays, far beyond the depth the bounded reader accepts.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string ignored_deep = std::string(255, '[') + std::string(255, ']');
    const std::string too_deep = "nesting deeper than " + std::to_string(text::kMaxJsonDepth) + " levels";
    struct Case {
        const char* name;
        std::string message;
        shell::Reply reply;
    };
    for (
        const auto& [name, message, reply] : {
            // Each message is the page's envelope with id, cmd and args. The reader must accept it
            // whole even when a member inside args is too deep or holds a lone surrogate, and
            // leave the problem to whichever command reads that member. In the last case, the
            // unwritable member maps an argument name to the page's own reason, which is reported
            // even though args is empty.
            Case{"deep where read", R"({"id":7,"cmd":"get_window_rect","args":{"hwnd":)" + deep + "}}",
                 std::unexpected(kHwndPrefix + too_deep)},
            Case{"deep where ignored",
                 R"({"id":7,"cmd":"get_window_rect","args":{"x":)" + deep + R"(,"hwnd":5}})", 5},
            Case{"255 deep where ignored",
                 R"({"id":7,"cmd":"get_window_rect","args":{"hwnd":6,"x":)" + ignored_deep + "}}", 6},
            Case{"no argument read", R"({"id":8,"cmd":"app_version","args":)" + deep + "}", "0.1.79"},
            Case{"lone surrogate where read", R"({"id":9,"cmd":"set_registered","args":{"data":"x\ud800y"}})",
                 std::unexpected(
                     std::string("invalid args `data` for command `set_registered`: lone surrogate "
                                 "U+D800 in a string"))},
            Case{"lone surrogate where ignored",
                 R"({"id":9,"cmd":"set_registered","args":{"note":"\ud800","data":"[]"}})", "[]"},
            Case{
                "not written by the page",
                R"({"id":"p:3","cmd":"set_registered","unwritable":{"data":"Maximum call stack size exceeded."},)"
                R"("args":{}})",
                std::unexpected(
                    std::string("invalid args `data` for command `set_registered`: the page could not "
                                "write it as JSON: Maximum call stack size exceeded."))},
        }) {
        // read_bridge_message yields the command, the payload and the unreadable map that
        // handle_invoke takes as its fifth field.
        const auto call = shell::read_bridge_message(message);
        ASSERT_TRUE(call.has_value()) << name << ": " << call.error();
        auto responder = std::make_shared<RecordingResponder>();
        ASSERT_TRUE(
            dispatcher.handle_invoke({call->command, call->payload, "main", responder, call->unreadable}))
            << name;
        runtime.run_all();
        // Comparing whole replies checks success values and exact error strings alike.
        EXPECT_EQ(responder->wait(), reply) << name;
    }
}

TEST_F(DispatcherTest, TextBooleanAndListArgumentsRefuseOtherTypes) {
    // Each body returns the decoded value, so both type errors and accepted values can be seen.
    dispatcher.provide("log_event", [](CommandCall& call) -> shell::Reply {
        auto level = call.text("level");
        if (!level) return std::unexpected(level.error());
        return *level;
    });
    dispatcher.provide("set_telemetry", [](CommandCall& call) -> shell::Reply {
        auto enabled = call.boolean("enabled");
        if (!enabled) return std::unexpected(enabled.error());
        return *enabled;
    });
    dispatcher.provide("minimize_others", [](CommandCall& call) -> shell::Reply {
        auto keep = call.integer_list("keep");
        if (!keep) return std::unexpected(keep.error());
        return json(*keep);
    });

    EXPECT_EQ(reply_of("log_event", json{{"level", nullptr}}).error(),
              "invalid args `level` for command `log_event`: invalid type: null, expected a string");
    EXPECT_EQ(reply_of("log_event", json{{"level", 3}}).error(),
              "invalid args `level` for command `log_event`: invalid type: integer `3`, expected a string");
    EXPECT_EQ(reply_of("set_telemetry", json{{"enabled", "true"}}).error(),
              "invalid args `enabled` for command `set_telemetry`: invalid type: string \"true\", expected a "
              "boolean");
    // JSON objects are named map and arrays sequence in these messages; a list fails on its first
    // wrong element, here true.
    EXPECT_EQ(reply_of("minimize_others", json{{"keep", json::object()}}).error(),
              "invalid args `keep` for command `minimize_others`: invalid type: map, expected a sequence");
    EXPECT_EQ(
        reply_of("minimize_others", json{{"keep", json::array({1, true})}}).error(),
        "invalid args `keep` for command `minimize_others`: invalid type: boolean `true`, expected i64");
    // An empty list and an empty text are valid values, not missing ones.
    EXPECT_EQ(reply_of("minimize_others", json{{"keep", json::array()}})->dump(), "[]");
    EXPECT_EQ(reply_of("log_event", json{{"level", ""}})->dump(), "\"\"");
}

TEST_F(DispatcherTest, TaskReturnsAtOnceAndItsArgumentErrorArrivesFromTheTask) {
    // target is read before sizeMode, so with both wrong only the target error is reported.
    dispatcher.provide("attach_below", [](CommandCall& call) -> shell::Reply {
        const auto target = call.integer("target");
        if (!target) return std::unexpected(target.error());
        const auto size_mode = call.text("sizeMode");
        if (!size_mode) return std::unexpected(size_mode.error());
        return nullptr;
    });
    auto sent = send("attach_below", json{{"target", "7"}, {"sizeMode", 5}});
    EXPECT_TRUE(sent.handled);
    // attach_below runs as a task: handle_invoke returns before any reply, leaving one job queued.
    EXPECT_EQ(sent.responder->count(), 0u);
    EXPECT_EQ(runtime.pending(), 1u);

    runtime.run_all();
    const auto reply = sent.responder->wait();
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error(),
              "invalid args `target` for command `attach_below`: invalid type: string \"7\", expected i64");
}

TEST_F(DispatcherTest, TaskThatFailsAbnormallyAnswersTheRuntimeDescription) {
    // check_update runs as a task; an exception from its body becomes an error reply that names
    // the task and carries the exception's message.
    dispatcher.provide("check_update",
                       [](CommandCall&) -> shell::Reply { throw std::runtime_error("boom"); });
    const auto reply = reply_of("check_update");
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error(), "task check_update panicked: boom");
}

TEST_F(DispatcherTest, RepliesKeepTheirMembersInFieldOrder) {
    // ordered_json keeps insertion order when dumped, where plain json would sort the members by
    // key.
    dispatcher.provide("get_window_rect", [](CommandCall&) -> shell::Reply {
        nlohmann::ordered_json rect;
        rect["x"] = 10;
        rect["y"] = -5;
        rect["w"] = 300;
        rect["h"] = 40;
        return rect;
    });
    EXPECT_EQ(reply_of("get_window_rect", json{{"hwnd", 1}})->dump(), R"({"x":10,"y":-5,"w":300,"h":40})");
}

TEST_F(DispatcherTest, BodySeesTheCallingWindowAndTheApplication) {
    // The fake shell maps the label bar-k2 to the native handle 4242, and the body looks up the
    // label passed to handle_invoke.
    shell.add_window("bar-k2", 4242);
    dispatcher.provide("set_no_activate", [](CommandCall& call) -> shell::Reply {
        const auto hwnd = call.app().native_handle(call.window_label());
        if (!hwnd) return std::unexpected(hwnd.error());
        return *hwnd;
    });
    auto responder = std::make_shared<RecordingResponder>();
    // No run_all here: the reply must arrive without the queue being drained.
    ASSERT_TRUE(dispatcher.handle_invoke({"set_no_activate", json::object(), "bar-k2", responder}));
    EXPECT_EQ(responder->wait()->get<std::int64_t>(), 4242);
}

// The real pool, on a system that has run out of threads until the test says otherwise.
TEST(DispatcherOutOfThreadsTest, ATaskThatCannotStartIsAnsweredOnceAndTheDispatcherGoesOn) {
    shell::fake::FakeShell app;
    bool out_of_threads = true;
    // The pool's start function throws the system's out-of-resources error while out_of_threads is
    // set, and otherwise starts a detached worker.
    shell::BlockingPool pool(std::chrono::seconds(10), [&out_of_threads](std::function<void()> body) {
        if (out_of_threads)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        shell::start_detached_worker(std::move(body));
    });
    // Tasks go through this pool instead of a QueuedRuntime, so a failed thread start is seen
    // during handle_invoke.
    Dispatcher dispatcher(app, pool);
    provide_app_commands(dispatcher);
    const auto send = [&](const std::string& command) {
        auto responder = std::make_shared<RecordingResponder>();
        EXPECT_TRUE(dispatcher.handle_invoke({command, json::object(), "update", responder})) << command;
        return responder;
    };

    const auto refused = send("check_update");
    // The refusal is answered during the call, exactly once, with the error code's message inside
    // it.
    ASSERT_EQ(refused->count(), 1u);
    ASSERT_FALSE(refused->wait().has_value());
    EXPECT_NE(refused->wait().error().find(
                  std::make_error_code(std::errc::resource_unavailable_try_again).message()),
              std::string::npos)
        << refused->wait().error();

    // An inline command still works after the failed start.
    EXPECT_EQ(send("app_version")->wait()->dump(), "\"0.1.79\"");
    out_of_threads = false;
    // Once threads are available the task starts; check_update has no body here, so its
    // not-available answer shows the task ran.
    const auto later = send("check_update")->wait();
    ASSERT_FALSE(later.has_value());
    EXPECT_EQ(later.error(), "command check_update is not available in this build");
    // The earlier responder received no second reply.
    EXPECT_EQ(refused->count(), 1u);
}

}  // namespace
}  // namespace nivolet::app
