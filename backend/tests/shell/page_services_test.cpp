/*
 * These tests drive ServiceRouter::handle with a fake shell, an in-memory autostart and a listener
 * recorder. A call is checked against the default capability for both the calling window's label
 * and the command name, then sent to its handler, which reads its arguments and acts on the fake
 * shell, whose recorded operations, emitted events, opened addresses and state saves the tests
 * inspect.
 */
#include "shell/page_services.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "shell/fake/fake_shell.h"

namespace nivolet::shell {
namespace {

using nlohmann::json;

// Listeners are kept per "label event" key as a set of ids, so a repeated listen adds nothing and
// unlistening an absent id leaves the set as it was.
class RecordingListeners final : public PageListeners {
public:
    void listen(const std::string& label, const std::string& event, std::int64_t id) override {
        held[label + " " + event].insert(id);
    }
    void unlisten(const std::string& label, const std::string& event, std::int64_t id) override {
        held[label + " " + event].erase(id);
    }
    std::map<std::string, std::set<std::int64_t>> held;
};

// An autostart kept in memory that never fails, so tests of the autostart commands see only the
// router's handling.
class MemoryAutostart final : public Autostart {
public:
    ShellResult<bool> is_enabled() override { return enabled; }
    ShellResult<void> enable() override {
        enabled = true;
        return {};
    }
    ShellResult<void> disable() override {
        enabled = false;
        return {};
    }
    bool enabled = false;
};

class PageServicesTest : public ::testing::Test {
protected:
    PageServicesTest()
        : capability(config::default_capability()), router(capability, app, autostart, listeners) {
        // The first four labels are windows the capability covers. "bar", "mainX" and "ad_banner"
        // are refused, so "bar-abc123" being served while "bar" and "mainX" are refused shows the
        // match is neither a bare prefix nor the bare name.
        for (const auto* label : {"main", "settings", "update", "bar-abc123", "bar", "mainX", "ad_banner"}) {
            app.add_window(label, 1);
        }
    }

    // Calls come from "main" unless a test names another window.
    Reply call(const std::string& command, const json& args, const std::string& caller = "main") {
        return router.handle(command, args, caller);
    }

    config::Capability capability;
    fake::FakeShell app;
    MemoryAutostart autostart;
    RecordingListeners listeners;
    ServiceRouter router;
};

TEST_F(PageServicesTest, CallsFromWindowsTheCapabilityCoversAreServed) {
    for (const auto* caller : {"main", "settings", "update", "bar-abc123"}) {
        // "bar" is hidden before each call so every caller's show has a visible effect to check.
        ASSERT_TRUE(app.hide("bar").has_value());
        const auto reply = call("plugin:window|show", {{"label", "bar"}}, caller);
        ASSERT_TRUE(reply.has_value()) << caller << ": " << reply.error();
        EXPECT_EQ(*reply, nullptr);
        EXPECT_TRUE(app.window("bar")->visible) << caller;
    }
}

TEST_F(PageServicesTest, CallsFromOtherWindowsAreRefusedBeforeAnythingRuns) {
    for (const auto* caller : {"bar", "mainX", "ad_banner"}) {
        // The count of shell operations before the call must be unchanged after it, which shows
        // the refusal comes before any handler runs.
        const auto before = app.operations().size();
        const auto reply = call("plugin:window|hide", {{"label", "main"}}, caller);
        ASSERT_FALSE(reply.has_value()) << caller;
        // The refusal text comes from refused_service_text and includes the caller's label.
        EXPECT_EQ(reply.error(), refused_service_text("plugin:window|hide", caller));
        EXPECT_NE(reply.error().find(caller), std::string::npos);
        EXPECT_EQ(app.operations().size(), before) << caller;
        EXPECT_TRUE(app.window("main")->visible);
    }
}

TEST_F(PageServicesTest, CommandsThatAreNotGrantedAreRefusedEvenFromMain) {
    // These names are not granted by the capability, so even the main window is refused with the
    // same text as a refused caller.
    for (const auto* command : {"plugin:window|destroy", "plugin:window|set_position",
                                "plugin:opener|open_path", "plugin:window|set_decorations"}) {
        const auto reply = call(command, {{"label", "main"}});
        ASSERT_FALSE(reply.has_value()) << command;
        EXPECT_EQ(reply.error(), refused_service_text(command, "main"));
    }
    EXPECT_TRUE(app.has_window("main"));
}

TEST_F(PageServicesTest, AGrantedNameWithoutHandlerIsNotFound) {
    // These names pass the grant check but have no handler, and that gives a separate "not found"
    // error.
    for (const auto* command : {"plugin:tray|set_tooltip", "plugin:menu|new", "plugin:app|version"}) {
        const auto reply = call(command, json::object());
        ASSERT_FALSE(reply.has_value()) << command;
        EXPECT_EQ(reply.error(), std::string("Command ") + command + " not found");
    }
}

TEST_F(PageServicesTest, TheOpenerRefusesFilesAndOpensWebAddresses) {
    // The router's opener refuses the file scheme, while the https address reaches the fake
    // shell's list of opened addresses.
    const auto refused = call("plugin:opener|open_url", {{"url", "file:///etc/passwd"}, {"with", nullptr}});
    EXPECT_FALSE(refused.has_value());
    const auto opened = call("plugin:opener|open_url", {{"url", "https://example.com/x"}, {"with", nullptr}});
    EXPECT_TRUE(opened.has_value());
    EXPECT_EQ(app.opened_urls(), std::vector<std::string>{"https://example.com/x"});
}

TEST_F(PageServicesTest, ArgumentsAreReadWithTheShellsArgumentErrors) {
    struct Case {
        std::string command;
        json args;
        std::string error;
    };
    // Argument errors read "invalid args `key` for command `name`: reason". An array of arguments
    // reads as a missing key, a wrong type names the type found and the one expected, and a label
    // with no window fails as "window not found" once the arguments have been read.
    for (const auto& [command, args, error] :
         {Case{"plugin:window|show", json::object(),
               "invalid args `label` for command `plugin:window|show`: command plugin:window|show missing "
               "required "
               "key label"},
          Case{"plugin:window|show", json::array(),
               "invalid args `label` for command `plugin:window|show`: command plugin:window|show missing "
               "required "
               "key label"},
          Case{"plugin:window|show",
               {{"label", 3}},
               "invalid args `label` for command `plugin:window|show`: invalid type: integer, expected a "
               "string"},
          Case{"plugin:window|set_always_on_top",
               {{"label", "main"}, {"value", "yes"}},
               "invalid args `value` for command `plugin:window|set_always_on_top`: invalid type: string, "
               "expected a "
               "boolean"},
          Case{"plugin:window|show", {{"label", "nobody"}}, "window not found"}}) {
        const auto reply = call(command, args);
        ASSERT_FALSE(reply.has_value()) << command;
        EXPECT_EQ(reply.error(), error);
    }
}

// An argument the shell's reader could not read answers the argument error where it is read, also where it
// may be left out; the others read as usual.
TEST_F(PageServicesTest, AnUnreadableArgumentAnswersItsArgumentError) {
    // UnreadableMembers maps an argument's key to the reason the shell's reader gave up on it.
    const UnreadableMembers unreadable{{"label", "lone surrogate U+D800 in a string"},
                                       {"payload", "nesting deeper than 256 levels"}};
    // The label reason is answered even though the arguments themselves are empty.
    const auto shown = router.handle("plugin:window|show", json::object(), "main", unreadable);
    ASSERT_FALSE(shown.has_value());
    EXPECT_EQ(shown.error(),
              "invalid args `label` for command `plugin:window|show`: lone surrogate U+D800 in a string");
    // The payload is optional for emit, but an unreadable payload still fails the call, and
    // nothing is emitted.
    const auto emitted = router.handle("plugin:event|emit", {{"event", "x"}}, "main", unreadable);
    ASSERT_FALSE(emitted.has_value());
    EXPECT_EQ(emitted.error(),
              "invalid args `payload` for command `plugin:event|emit`: nesting deeper than 256 levels");
    EXPECT_TRUE(app.emitted().empty());
    // An unreadable entry under a key that emit does not read has no effect, and the event goes
    // out.
    EXPECT_TRUE(router.handle("plugin:event|emit", {{"event", "x"}}, "main", {{"other", "why"}}).has_value());
    EXPECT_EQ(app.emitted().size(), 1u);
}

TEST_F(PageServicesTest, WindowQueriesAnswerData) {
    // The fake's windows report zero size and position and a scale factor of 1.
    EXPECT_EQ(*call("plugin:window|is_visible", {{"label", "main"}}), true);
    EXPECT_EQ(call("plugin:window|outer_size", {{"label", "main"}})->dump(), R"({"width":0,"height":0})");
    EXPECT_EQ(call("plugin:window|outer_position", {{"label", "main"}})->dump(), R"({"x":0,"y":0})");
    EXPECT_EQ(*call("plugin:window|scale_factor", {{"label", "main"}}), 1.0);
    const auto labels = call("plugin:window|get_all_windows", json::object());
    ASSERT_TRUE(labels.has_value());
    // Seven windows, one for each label the fixture added.
    EXPECT_EQ(labels->size(), 7u);
}

TEST_F(PageServicesTest, CreatesWindowsFromThePagesOptions) {
    const auto made = call("plugin:webview|create_webview_window", {{"options",
                                                                     {{"label", "bar-k2x9"},
                                                                      {"url", "index.html"},
                                                                      {"width", 700},
                                                                      {"height", 36},
                                                                      {"x", 10.5},
                                                                      {"decorations", false},
                                                                      {"alwaysOnTop", true},
                                                                      {"skipTaskbar", true},
                                                                      {"focus", false},
                                                                      {"visible", true}}}});
    ASSERT_TRUE(made.has_value()) << made.error();
    const auto window = app.window("bar-k2x9");
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->bridge);
    EXPECT_EQ(window->options.url, "index.html");
    EXPECT_EQ(window->options.width, 700);
    EXPECT_EQ(window->options.x, 10.5);
    // Options the page left out stay unset, as with y, or take a default, as with resizable below.
    EXPECT_FALSE(window->options.y);
    EXPECT_FALSE(window->options.decorations);
    EXPECT_TRUE(window->options.always_on_top && window->options.skip_taskbar);
    EXPECT_FALSE(window->options.focus);
    EXPECT_TRUE(window->options.resizable);

    // A second window with a taken label is refused, and the error names the label.
    const auto again = call("plugin:webview|create_webview_window", {{"options", {{"label", "bar-k2x9"}}}});
    ASSERT_FALSE(again.has_value());
    EXPECT_NE(again.error().find("bar-k2x9"), std::string::npos);

    // A label with a space or angle brackets, a missing label, a width of the wrong type and
    // options that are not an object are each refused.
    for (const auto& options : {json{{"label", "bar x"}}, json{{"label", "<b>"}}, json::object(),
                                json{{"label", "bar-1"}, {"width", "wide"}}, json("bar-1")}) {
        EXPECT_FALSE(call("plugin:webview|create_webview_window", {{"options", options}}).has_value())
            << options.dump();
    }
}

TEST_F(PageServicesTest, EventsAreEmittedAndListenersKeptPerWindow) {
    ASSERT_TRUE(call("plugin:event|emit", {{"event", "registered-changed"}}).has_value());
    ASSERT_TRUE(call("plugin:event|emit", {{"event", "x"}, {"payload", {{"a", 1}}}}).has_value());
    ASSERT_EQ(app.emitted().size(), 2u);
    EXPECT_EQ(app.emitted()[0].event, "registered-changed");
    // An emit without a payload gives a null payload.
    EXPECT_EQ(app.emitted()[0].payload, nullptr);
    EXPECT_EQ(app.emitted()[1].payload, json({{"a", 1}}));

    // listen records the handler id under the calling window's label, and unlisten takes it away
    // by eventId.
    ASSERT_TRUE(
        call("plugin:event|listen", {{"event", "window:close-requested"}, {"handler", 4}}, "settings"));
    EXPECT_EQ(listeners.held["settings window:close-requested"], std::set<std::int64_t>{4});
    ASSERT_TRUE(
        call("plugin:event|unlisten", {{"event", "window:close-requested"}, {"eventId", 4}}, "settings"));
    EXPECT_TRUE(listeners.held["settings window:close-requested"].empty());
}

TEST_F(PageServicesTest, WindowStateAndAutostartReachTheirServices) {
    // Each save_window_state call counts one state save on the fake shell.
    ASSERT_TRUE(call("plugin:window-state|save_window_state", {{"flags", 3}}).has_value());
    EXPECT_EQ(app.state_saves(), 1);
    // The autostart commands read and change the in-memory autostart, as the final check of its
    // field shows.
    EXPECT_EQ(*call("plugin:autostart|is_enabled", json::object()), false);
    ASSERT_TRUE(call("plugin:autostart|enable", json::object()).has_value());
    EXPECT_EQ(*call("plugin:autostart|is_enabled", json::object()), true);
    ASSERT_TRUE(call("plugin:autostart|disable", json::object()).has_value());
    EXPECT_FALSE(autostart.enabled);
}

}  // namespace
}  // namespace nivolet::shell
