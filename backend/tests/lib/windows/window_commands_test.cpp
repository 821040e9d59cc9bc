/*
 * Tests the window commands as the dispatcher serves them, with a fake shell, a queued runtime and
 * a simulated Windows platform. The fixture adds one monitor and a bar window registered as
 * "main", then provide_window_commands installs the commands on the dispatcher. call invokes a
 * command, runs everything the runtime queued, and waits for the recorded reply. Replies are JSON
 * values or error texts, and argument errors name both the key and the command. Several tests also
 * read the simulator's call records and the log fixture's messages to check side effects.
 */
#include "lib/windows/window_commands.h"

#include <gtest/gtest.h>

#include <memory>

#include <fmt/format.h>

#include "shell/fake/fake_shell.h"
#include "support/log_messages.h"
#include "support/queued_runtime.h"
#include "support/recording_responder.h"
#include "support/sim_window_platform.h"

namespace nivolet::windows {
namespace {

using nlohmann::json;
using platform::sim::SimIcon;

// Registered with the shell as a bar handle but never added to the desktop, so reading its
// rectangle fails.
constexpr platform::Hwnd kBarHandleUnknownToTheDesktop = 0x5151;

class WindowCommandsTest : public ::testing::Test, protected testing::LogFixture {
protected:
    // shell and runtime are declared before dispatcher, so they are constructed before the
    // dispatcher receives them.
    WindowCommandsTest() : dispatcher(shell, runtime) {
        sim.desktop.add_monitor({{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96});
        // ex_style 0x80 is the tool-window bit that window listing rejects, so the bar itself
        // never appears in list_windows.
        bar =
            sim.desktop.add_window({.title = u"bar", .rect = {100, 0, 1000, 36}, .ex_style = 0x80, .pid = 1});
        shell.add_window("main", bar);
        provide_window_commands(dispatcher, sim.platform(), tables);
    }

    // handle_invoke must accept the call. run_all then executes the queued tasks before wait reads
    // the reply. The label defaults to the fixture's bar.
    shell::Reply call(const std::string& command, json payload = json::object(),
                      const std::string& label = "main") {
        auto responder = std::make_shared<testing::RecordingResponder>();
        EXPECT_TRUE(dispatcher.handle_invoke({command, std::move(payload), label, responder}));
        runtime.run_all();
        return responder->wait();
    }

    testing::SimWindowPlatform sim;
    WindowTables tables;
    shell::fake::FakeShell shell;
    testing::QueuedRuntime runtime;
    app::Dispatcher dispatcher;
    platform::Hwnd bar = 0;
};

// The payload is not read, so the extra key is harmless. Only the Edit window is listed, because
// the bar is a tool window.
TEST_F(WindowCommandsTest, ListWindowsAnswersTheListInFieldOrder) {
    sim.processes.add_process(20, {u"D:\\Tools\\edit.exe"});
    const auto hwnd = sim.desktop.add_window({.title = u"Edit", .rect = {0, 0, 300, 200}, .pid = 20});
    const auto reply = call("list_windows", json{{"ignored", 1}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->dump(),
              "[{\"hwnd\":" + std::to_string(hwnd) +
                  R"(,"title":"Edit","pid":20,"process":"edit.exe","path":"D:\\Tools\\edit.exe"}])");
}

// The rectangle {-8,10,400,310} answers x -8, y 10, w 400-(-8)=408 and h 310-10=300. Handle 0 and
// a destroyed handle answer null rather than an error; only a wrongly typed handle fails.
TEST_F(WindowCommandsTest, GetWindowRectAnswersTheRectangleOrNull) {
    const auto hwnd = sim.desktop.add_window({.title = u"w", .rect = {-8, 10, 400, 310}});
    EXPECT_EQ(call("get_window_rect", json{{"hwnd", hwnd}})->dump(), R"({"x":-8,"y":10,"w":408,"h":300})");
    EXPECT_EQ(call("get_window_rect", json{{"hwnd", 0}})->dump(), "null");
    sim.desktop.destroy_window(hwnd);
    EXPECT_EQ(call("get_window_rect", json{{"hwnd", hwnd}})->dump(), "null");
    EXPECT_EQ(call("get_window_rect", json{{"hwnd", "12"}}).error(),
              "invalid args `hwnd` for command `get_window_rect`: invalid type: string \"12\", expected i64");
}

TEST_F(WindowCommandsTest, PlacementRunsOnThePoolAndAnswersTheTargetsRectangle) {
    const auto target =
        sim.desktop.add_window({.title = u"t", .rect = {500, 300, 1300, 900}, .frame = {7, 0, 7, 7}});
    auto responder = std::make_shared<testing::RecordingResponder>();
    ASSERT_TRUE(dispatcher.handle_invoke({"attach_below",
                                          json{{"target", target}, {"sizeMode", "fill"}, {"align", "left"}},
                                          "main", responder}));
    // Before run_all there is no reply and nothing has moved, because handle_invoke only queues
    // the placement.
    EXPECT_EQ(responder->count(), 0u);
    EXPECT_TRUE(sim.desktop.set_window_pos_calls().empty()) << "nothing moves before the pool runs the task";
    runtime.run_all();
    // x 93 and w 914 match the bar's left edge 100 and width 900 widened by the target's 7-pixel
    // side frames.
    EXPECT_EQ(responder->wait()->dump(), R"({"x":93,"y":34,"w":914,"h":1013})");

    // follow_below with keep and right answers the same rectangle for this layout.
    EXPECT_EQ(
        call("follow_below", json{{"target", target}, {"sizeMode", "keep"}, {"align", "right"}})->dump(),
        R"({"x":93,"y":34,"w":914,"h":1013})");
}

// The cases show the order of checks. target, sizeMode and align are decoded in turn, and the
// first failure is reported even when later keys are also wrong or the label is unknown. Only
// after that is the bar looked up by label, and then its rectangle read.
TEST_F(WindowCommandsTest, PlacementDecodesItsArgumentsInOrderBeforeTheBar) {
    shell.add_window("orphan", kBarHandleUnknownToTheDesktop);
    const struct {
        json payload;
        std::string label;
        std::string error;
    } cases[] = {
        {json{{"sizeMode", 1}, {"align", 2}}, "main",
         "invalid args `target` for command `follow_below`: command follow_below missing required key "
         "target"},
        {json{{"target", 1}, {"sizeMode", 1}, {"align", 2}}, "main",
         "invalid args `sizeMode` for command `follow_below`: invalid type: integer `1`, expected a string"},
        {json{{"target", 1}, {"sizeMode", "fill"}}, "nobody",
         "invalid args `align` for command `follow_below`: command follow_below missing required key align"},
        {json{{"target", 1}, {"sizeMode", "fill"}, {"align", "left"}}, "nobody", "window not found"},
        {json{{"target", 1}, {"sizeMode", "fill"}, {"align", "left"}}, "orphan",
         "failed to read controller rect"},
    };
    for (const auto& c : cases) {
        const auto reply = call("follow_below", c.payload, c.label);
        ASSERT_FALSE(reply) << c.payload.dump();
        EXPECT_EQ(reply.error(), c.error);
    }
}

// A file with an icon answers a PNG data URL, and asking again answers the same value. A file
// without one answers null.
TEST_F(WindowCommandsTest, GetIconAnswersADataUrlOrNullAndCachesBoth) {
    sim.icons.add_file_icon("C:\\a.exe", SimIcon{1, 1, {1, 2, 3, 4}});
    const auto icon = call("get_icon", json{{"path", "C:\\a.exe"}});
    ASSERT_TRUE(icon && icon->is_string());
    EXPECT_TRUE(icon->get<std::string>().starts_with("data:image/png;base64,"));
    EXPECT_EQ(call("get_icon", json{{"path", "C:\\a.exe"}}), icon);
    EXPECT_EQ(call("get_icon", json{{"path", "C:\\none.exe"}})->dump(), "null");
    EXPECT_EQ(call("get_icon", json{{"path", "C:\\none.exe"}})->dump(), "null");
    EXPECT_EQ(call("get_icon", json{{"path", ""}})->dump(), "null");
    // Only two lookups in all: one per distinct non-empty path. So both the data URL and the null
    // answer are cached, and the empty path answers null without any lookup.
    EXPECT_EQ(sim.icons.file_info_calls(), 2u);
    EXPECT_EQ(call("get_icon", json{{"path", nullptr}}).error(),
              "invalid args `path` for command `get_icon`: invalid type: null, expected a string");
}

// A live window is closed and answers null, and the window is gone. Closing the same handle again
// answers the OS error text.
TEST_F(WindowCommandsTest, CloseAnswersNullOnceThePostIsMadeOrTheErrorText) {
    const auto hwnd = sim.desktop.add_window({.title = u"doc", .rect = {0, 0, 300, 200}});
    EXPECT_EQ(call("close_window", json{{"hwnd", hwnd}})->dump(), "null");
    EXPECT_FALSE(sim.desktop.is_window(hwnd));
    EXPECT_EQ(call("close_window", json{{"hwnd", hwnd}}).error(), "Invalid window handle. (0x80070578)");
    // Threads are joined first so the count is final. Across both calls, one thread was started.
    sim.join_threads();
    EXPECT_EQ(sim.threads_started(), 1u);
}

// An unknown handle still answers null, and an empty keep list minimises the other window. Only a
// missing keep key is refused.
TEST_F(WindowCommandsTest, MinimiseCommandsNeverFail) {
    const auto hwnd = sim.desktop.add_window({.title = u"doc", .rect = {0, 0, 300, 200}, .pid = 30});
    EXPECT_EQ(call("minimize_window", json{{"hwnd", 0x9999}})->dump(), "null");
    EXPECT_EQ(call("minimize_others", json{{"keep", json::array()}})->dump(), "null");
    EXPECT_TRUE(sim.desktop.window(hwnd)->minimized);
    EXPECT_EQ(call("minimize_others", json::object()).error(),
              "invalid args `keep` for command `minimize_others`: command minimize_others missing required "
              "key keep");
}

// Every payload here is otherwise valid, so the failing native_handle is the answer for each
// command. Nothing is logged, no app-bar call is made and no menu is shown.
TEST_F(WindowCommandsTest, EveryCommandOnTheCallingBarAnswersTheShellsTextWhenItsHandleCannotBeHad) {
    shell.fail("native_handle", "the window is not ready");
    const struct {
        const char* command;
        json payload;
    } cases[] = {
        {"set_no_activate", json::object()},
        {"allow_shutdown_close", json::object()},
        {"dock_side", json{{"mode", "full"}}},
        {"reserve_if_docked", json::object()},
        {"begin_bar_drag", json::object()},
        {"bar_drag_move", json::object()},
        {"collapse_self", json::object()},
        {"show_tab_menu", json{{"path", "C:\\a.exe"}, {"items", json::array()}}},
        {"attach_below", json{{"target", 1}, {"sizeMode", "fill"}, {"align", "left"}}},
    };
    for (const auto& c : cases) {
        const auto reply = call(c.command, c.payload);
        ASSERT_FALSE(reply) << c.command;
        EXPECT_EQ(reply.error(), "the window is not ready") << c.command;
    }
    EXPECT_TRUE(testing::logged_messages(*this).empty());
    EXPECT_TRUE(sim.desktop.app_bar_calls().empty());
    EXPECT_TRUE(sim.menus.tracked().empty());
}

// Docking left on the 1920-pixel monitor gives the bar {0,0,960,36}: half the monitor's width,
// with its 36-pixel height kept. begin_bar_drag then gives up the reservation, leaving the app-bar
// table empty.
TEST_F(WindowCommandsTest, DockingAnswersNullOrLogsAndAnswersItsFailure) {
    EXPECT_EQ(call("dock_side", json{{"mode", "left"}})->dump(), "null");
    EXPECT_EQ(sim.desktop.window(bar)->rect, (platform::Rect{0, 0, 960, 36}));
    EXPECT_EQ(call("reserve_if_docked")->dump(), "null");
    EXPECT_EQ(call("begin_bar_drag")->dump(), "null");
    EXPECT_TRUE(tables.appbar_table.entries().empty()) << "the drag gave the reservation up";

    // A monitor-info failure is both answered and logged at ERROR, with the bar label and the mode
    // exactly as sent.
    sim.desktop.fail("get_monitor_info", sim.desktop.monitor_from_window(bar, 2), platform::OsError{1461});
    EXPECT_EQ(call("dock_side", json{{"mode", "Right"}}).error(), "monitor info failed");
    EXPECT_EQ(testing::logged_messages(*this).back(),
              "[ERROR] dock_side bar=main mode=Right: monitor info failed");
    EXPECT_EQ(call("dock_side", json{{"mode", 3}}).error(),
              "invalid args `mode` for command `dock_side`: invalid type: integer `3`, expected a string");
}

// The drag starts with the cursor at (150,20) over the bar at (100,0), an offset of (50,20).
// Moving the cursor to (650,420) puts the bar at (600,400) with its 900 by 36 size kept.
TEST_F(WindowCommandsTest, DragAndCollapseAnswerNull) {
    sim.desktop.set_cursor({150, 20});
    EXPECT_EQ(call("begin_bar_drag")->dump(), "null");
    sim.desktop.set_cursor({650, 420});
    EXPECT_EQ(call("bar_drag_move", json{{"ignored", true}})->dump(), "null");
    EXPECT_EQ(sim.desktop.window(bar)->rect, (platform::Rect{600, 400, 1500, 436}));
    EXPECT_EQ(call("collapse_self")->dump(), "null");
}

// The callback picks the last item, the admin one, so the start uses runas. Arrays and objects may
// mix in one list. An invalid item or a missing path refuses the call before any menu is shown, so
// only one menu is tracked over all three calls.
TEST_F(WindowCommandsTest, TheTabMenuReadsItsItemsAndRepliesOnceTheMenuHasClosed) {
    sim.menus.on_track([](const auto& items) { return static_cast<std::uint32_t>(items.back().id); });
    const json items =
        json::parse(R"([["New window","--new-window"],{"sep":true},{"label":"Admin","admin":true}])");
    EXPECT_EQ(call("show_tab_menu", json{{"path", "C:\\b.exe"}, {"items", items}})->dump(), "null");
    ASSERT_EQ(sim.processes.shell_executes().size(), 1u);
    EXPECT_EQ(sim.processes.shell_executes()[0].verb, "runas");

    const auto refused =
        call("show_tab_menu", json{{"path", "C:\\b.exe"}, {"items", json::parse(R"([[1,2,3,4,5]])")}});
    EXPECT_EQ(
        refused.error(),
        "invalid args `items` for command `show_tab_menu`: invalid length 5, expected struct MenuSpec with 4 "
        "elements");
    EXPECT_EQ(
        call("show_tab_menu", json{{"items", json::array()}}).error(),
        "invalid args `path` for command `show_tab_menu`: command show_tab_menu missing required key path");
    EXPECT_EQ(sim.menus.tracked().size(), 1u) << "a refused call shows no menu";
}

// Each of the two commands adds one subclass to the bar. Only set_no_activate logs, giving the bar
// label and its handle.
TEST_F(WindowCommandsTest, TheSubclassCommandsAnswerNull) {
    EXPECT_EQ(call("set_no_activate")->dump(), "null");
    EXPECT_EQ(call("allow_shutdown_close")->dump(), "null");
    EXPECT_EQ(sim.desktop.subclass_count(bar), 2u);
    EXPECT_EQ(testing::logged_messages(*this),
              std::vector<std::string>{fmt::format("[INFO] set_no_activate applied bar=main ctrl={}", bar)});
}

}  // namespace
}  // namespace nivolet::windows
