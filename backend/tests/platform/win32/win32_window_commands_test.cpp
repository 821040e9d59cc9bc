/*
 * Composes the window commands on a real Win32Desktop and invokes them through the dispatcher, as
 * the shell would. The fake shell's "main" window is backed by a real tool window that acts as the
 * bar. Each call queues work on QueuedRuntime, runs it, pumps this thread's window messages, and
 * then waits for the recorded reply. Threads that the commands start run for real and are joined
 * in the destructor, while the clock is simulated, so waits inside the commands take no real time.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <thread>
#include <vector>

#include "lib/windows/window_commands.h"
#include "platform/sim/sim_clock.h"
#include "platform/win32/win32_desktop.h"
#include "shell/fake/fake_shell.h"
#include "support/queued_runtime.h"
#include "support/recording_responder.h"
#include "support/win32/test_window.h"

// The window commands composed on the Win32 binding, as the Windows program composes them, answering
// through the dispatcher for windows the test makes.
namespace nivolet::windows {
namespace {

using nlohmann::json;
using testing::TestWindow;

class Win32WindowCommandsTest : public ::testing::Test {
protected:
    // dispatcher takes shell and runtime, which are declared earlier and so built first. bar is
    // declared later, but the constructor body runs only after every member exists.
    Win32WindowCommandsTest() : dispatcher(shell, runtime) {
        shell.add_window("main", bar.handle());
        provide_window_commands(
            dispatcher,
            {desktop.windows, desktop.dwm, desktop.monitors, desktop.app_bar, desktop.menus, desktop.icons,
             desktop.subclasses, desktop.processes, desktop.messages, clock,
             [this](std::function<void()> body) { threads.emplace_back(std::move(body)); }},
            tables);
    }
    // The watchdogs use the desktop, so they end before it goes.
    ~Win32WindowCommandsTest() override {
        // Destroying a std::thread that can still be joined ends the program, so each one is
        // joined here.
        for (auto& thread : threads) thread.join();
    }

    shell::Reply call(const std::string& command, json payload = json::object()) {
        auto responder = std::make_shared<testing::RecordingResponder>();
        // handle_invoke only accepts the command. The reply comes once the runtime has run the
        // queued work and the messages are pumped.
        EXPECT_TRUE(dispatcher.handle_invoke({command, std::move(payload), "main", responder}));
        runtime.run_all();
        // Lets the test windows on this thread handle the moves and the close that the commands
        // post.
        testing::pump_messages();
        return responder->wait();
    }

    platform::win32::Win32Desktop desktop;
    std::vector<std::thread> threads;
    platform::sim::SimClock clock;
    WindowTables tables;
    shell::fake::FakeShell shell;
    testing::QueuedRuntime runtime;
    app::Dispatcher dispatcher;
    TestWindow bar{{.title = L"Nivolet bar", .rect = {100, 0, 1000, 36}, .ex_style = WS_EX_TOOLWINDOW}};
};

TEST_F(Win32WindowCommandsTest, ListFollowReadAndCloseARealWindow) {
    const TestWindow target({.title = L"Nivolet composed", .rect = {200, 200, 600, 500}});

    const auto list = call("list_windows");
    ASSERT_TRUE(list && list->is_array());
    int matches = 0;
    for (const auto& info : *list) {
        // The bar has WS_EX_TOOLWINDOW, which keeps it out of the list.
        EXPECT_NE(info["hwnd"], bar.handle()) << "a tool window is never listed";
        if (info["hwnd"] == target.handle()) {
            ++matches;
            EXPECT_EQ(info["title"], "Nivolet composed");
            EXPECT_EQ(info["pid"], GetCurrentProcessId());
            EXPECT_TRUE(info["process"].get<std::string>().ends_with(".exe")) << info.dump();
        }
    }
    EXPECT_EQ(matches, 1);

    const auto followed =
        call("follow_below", json{{"target", target.handle()}, {"sizeMode", "keep"}, {"align", "left"}});
    ASSERT_TRUE(followed) << followed.error();
    const auto read = call("get_window_rect", json{{"hwnd", target.handle()}});
    ASSERT_TRUE(read);
    // "keep" with "left" puts the target at the bar's left edge, 100, and keeps the 400 by 300
    // size of its 200..600 by 200..500 rectangle. A later read must give the same answer.
    EXPECT_EQ((*read)["x"], 100);
    EXPECT_EQ((*read)["w"], 400);
    EXPECT_EQ((*read)["h"], 300);
    EXPECT_EQ(read->dump(), followed->dump());

    EXPECT_EQ(call("close_window", json{{"hwnd", target.handle()}})->dump(), "null");
    EXPECT_FALSE(IsWindow(target.hwnd()));
    EXPECT_EQ(call("get_window_rect", json{{"hwnd", target.handle()}})->dump(), "null");
    // Only close_window started a thread, its watchdog.
    EXPECT_EQ(threads.size(), 1u);
}

}  // namespace
}  // namespace nivolet::windows
