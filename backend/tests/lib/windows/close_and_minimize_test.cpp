/*
 * Tests describing, closing and minimising windows of other programs on the simulated platform.
 * close_window logs a description, posts WM_CLOSE and starts a watchdog through the platform's
 * start_thread. The watchdog sleeps kCloseWatchdogDelay on the clock, then logs either that the
 * handle is gone or a STILL ALIVE warning with a fresh description. minimize_window posts the
 * minimise system command and ignores failure. minimize_others minimises the program windows
 * outside the keep list and the current process. LogFixture captures the lines the tests compare.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "lib/windows/close_window.h"
#include "lib/windows/minimize.h"
#include "support/log_messages.h"
#include "support/sim_window_platform.h"

namespace nivolet::windows {
namespace {

using platform::sim::CloseBehaviour;
using platform::sim::SimWindow;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

class CloseAndMinimizeTest : public ::testing::Test, protected testing::LogFixture {
protected:
    std::vector<std::string> logged() { return testing::logged_messages(*this); }

    // Holds the simulated desktop, message queue, clock, process table and thread starter that
    // every call in a test shares.
    testing::SimWindowPlatform sim;
};

TEST_F(CloseAndMinimizeTest, DescribesAWindowByTitleClassAndProcessAsRead) {
    // Leading and trailing spaces and double quotes in the title show that the description neither
    // trims nor escapes.
    const auto hwnd = sim.desktop.add_window(
        {.title = u" it's \"quoted\" ", .class_name = u"Notepad", .rect = {0, 0, 10, 10}, .pid = 812});
    EXPECT_EQ(describe_window(sim.desktop, hwnd), "title=' it's \"quoted\" ' class='Notepad' pid=812");
    // 0x4242 names no window, so a fixed placeholder replaces the fields.
    EXPECT_EQ(describe_window(sim.desktop, 0x4242), "(not a window)");

    // Over-long names are cut: a 300-character title reads back as 255 characters and a
    // 200-character class as 127. An unset pid shows as 0.
    const auto long_names = sim.desktop.add_window({.title = std::u16string(300, u't'),
                                                    .class_name = std::u16string(200, u'c'),
                                                    .rect = {0, 0, 10, 10}});
    EXPECT_EQ(describe_window(sim.desktop, long_names),
              "title='" + std::string(255, 't') + "' class='" + std::string(127, 'c') + "' pid=0");
}

TEST_F(CloseAndMinimizeTest, CloseRequestsAreWmCloseAndEachStartsAWatchdog) {
    const auto closes = sim.desktop.add_window({.title = u"closes", .rect = {0, 0, 10, 10}});
    // With CloseBehaviour::ignores the simulated window survives WM_CLOSE, like a program asking
    // to save.
    const auto stays = sim.desktop.add_window(
        {.title = u"asks to save", .rect = {0, 0, 10, 10}, .on_close = CloseBehaviour::ignores});
    ASSERT_TRUE(close_window(sim.platform(), closes));
    ASSERT_TRUE(close_window(sim.platform(), stays));
    ASSERT_TRUE(close_window(sim.platform(), stays));
    // Watchdogs run on their own threads, and joining them ensures their log lines exist before
    // the checks.
    sim.join_threads();

    // Each request starts its own watchdog, including the repeated one for the same window, which
    // gives 3 threads.
    EXPECT_EQ(sim.threads_started(), 3u);
    EXPECT_FALSE(sim.desktop.is_window(closes));
    EXPECT_TRUE(sim.desktop.is_window(stays));
    const auto posted = sim.desktop.posted_messages();
    ASSERT_EQ(posted.size(), 3u);
    for (const auto& message : posted) {
        EXPECT_EQ(message.message, platform::kWmClose);
        EXPECT_EQ(message.wparam, 0u);
        EXPECT_EQ(message.lparam, 0);
    }
    // Each watchdog slept once for kCloseWatchdogDelay on the simulated clock, so no real time
    // passes.
    EXPECT_EQ(sim.clock.sleeps(), std::vector<std::chrono::nanoseconds>(3, kCloseWatchdogDelay));

    const std::string stays_now = fmt::format("title='asks to save' class='SimWindow' pid=0");
    // The match is unordered because the threads' lines interleave. The surviving window gets one
    // warning per request, each carrying a description read after the wait.
    EXPECT_THAT(
        logged(),
        UnorderedElementsAre(
            fmt::format("[INFO] close_window req hwnd={} title='closes' class='SimWindow' pid=0", closes),
            fmt::format("[INFO] close_window req hwnd={} {}", stays, stays_now),
            fmt::format("[INFO] close_window req hwnd={} {}", stays, stays_now),
            fmt::format("[INFO] close_window hwnd={}: closed ok", closes),
            fmt::format("[WARN] close_window hwnd={}: STILL ALIVE 1.2s after WM_CLOSE \u2192 {}", stays,
                        stays_now),
            fmt::format("[WARN] close_window hwnd={}: STILL ALIVE 1.2s after WM_CLOSE \u2192 {}", stays,
                        stays_now)));
}

TEST_F(CloseAndMinimizeTest, TheWatchdogDescribesTheWindowAsItIsWhenItLooks) {
    const auto hwnd = sim.desktop.add_window({.title = u"Untitled",
                                              .class_name = u"Editor",
                                              .rect = {0, 0, 10, 10},
                                              .pid = 44,
                                              .on_close = CloseBehaviour::ignores});
    // post_close and close_watchdog_thread run directly on the test thread, which fixes the order
    // of events and lets the log match in order.
    ASSERT_TRUE(post_close(sim.desktop, sim.messages, hwnd));
    // The window is destroyed before the watchdog looks, so it reports closed ok even though the
    // window ignores WM_CLOSE.
    sim.desktop.destroy_window(hwnd);
    close_watchdog_thread(sim.desktop, sim.clock, hwnd);
    const auto other = sim.desktop.add_window({.title = u"*Unsaved",
                                               .class_name = u"Editor",
                                               .rect = {0, 0, 10, 10},
                                               .pid = 44,
                                               .on_close = CloseBehaviour::ignores});
    // The watchdog only checks whether the handle is still a window and describes it at that
    // moment; no close was posted to this one.
    close_watchdog_thread(sim.desktop, sim.clock, other);
    EXPECT_THAT(logged(),
                ElementsAre(fmt::format("[INFO] close_window hwnd={}: closed ok", hwnd),
                            fmt::format("[WARN] close_window hwnd={}: STILL ALIVE 1.2s after WM_CLOSE "
                                        "\u2192 title='*Unsaved' class='Editor' pid=44",
                                        other)));
}

TEST_F(CloseAndMinimizeTest, AFailedPostAnswersItsTextAndStartsNoWatchdog) {
    const auto elevated = sim.desktop.add_window({.title = u"admin", .rect = {0, 0, 10, 10}});
    sim.desktop.fail("post_message", elevated, platform::OsError{5});
    // 0x1234 names no window and is logged in decimal as 4660.
    const struct {
        platform::Hwnd hwnd;
        std::string error;
    } cases[] = {{elevated, "Access is denied. (0x80070005)"},
                 {0x1234, "Invalid window handle. (0x80070578)"}};
    for (const auto& c : cases) {
        const auto closed = close_window(sim.platform(), c.hwnd);
        ASSERT_FALSE(closed);
        EXPECT_EQ(closed.error(), c.error);
    }
    // A failed post starts no watchdog, and the admin window stays.
    EXPECT_EQ(sim.threads_started(), 0u);
    EXPECT_TRUE(sim.desktop.is_window(elevated));
    EXPECT_THAT(
        logged(),
        ElementsAre(
            fmt::format("[INFO] close_window req hwnd={} title='admin' class='SimWindow' pid=0", elevated),
            fmt::format("[ERROR] close_window post failed hwnd={}: Access is denied. (0x80070005)", elevated),
            "[INFO] close_window req hwnd=4660 (not a window)",
            "[ERROR] close_window post failed hwnd=4660: Invalid window handle. (0x80070578)"));
}

TEST_F(CloseAndMinimizeTest, HandleZeroIsPostedToTheThreadsOwnQueueAsWindowsDoes) {
    const auto window = sim.desktop.add_window({.title = u"bystander", .rect = {0, 0, 10, 10}});
    // Handle 0 posts to the calling thread's own queue, so the post succeeds and a watchdog
    // starts. Since 0 is not a window, the watchdog reports closed ok.
    ASSERT_TRUE(close_window(sim.platform(), 0));
    minimize_window(sim.desktop, 0);
    sim.join_threads();

    EXPECT_EQ(sim.threads_started(), 1u);
    EXPECT_TRUE(sim.desktop.is_window(window));
    // Messages aimed at handle 0 neither close nor minimise the bystander.
    EXPECT_FALSE(sim.desktop.window(window)->minimized);
    const auto posted = sim.desktop.posted_messages();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].hwnd, 0);
    EXPECT_EQ(posted[0].message, platform::kWmClose);
    EXPECT_EQ(posted[1].hwnd, 0);
    EXPECT_EQ(posted[1].message, platform::kWmSysCommand);
    EXPECT_THAT(logged(), UnorderedElementsAre("[INFO] close_window req hwnd=0 (not a window)",
                                               "[INFO] close_window hwnd=0: closed ok",
                                               "[INFO] minimize_window hwnd=0"));
}

TEST_F(CloseAndMinimizeTest, AWatchdogThatCannotStartStillLeavesTheRequestAnswered) {
    const auto hwnd = sim.desktop.add_window({.title = u"w", .rect = {0, 0, 10, 10}});
    auto platform = sim.platform();
    // start_thread throws like thread creation that runs out of resources. close_window still
    // reports success and the WM_CLOSE has already been delivered.
    platform.start_thread = [](std::function<void()>) {
        throw std::system_error(EAGAIN, std::generic_category());
    };
    EXPECT_TRUE(close_window(platform, hwnd));
    EXPECT_FALSE(sim.desktop.is_window(hwnd));
}

TEST_F(CloseAndMinimizeTest, MinimiseWindowPostsTheSystemCommandAndIgnoresFailure) {
    const auto hwnd = sim.desktop.add_window({.title = u"w", .rect = {0, 0, 10, 10}});
    minimize_window(sim.desktop, hwnd);
    // -17 names no window. The failed post is not reported, but the request is still logged and
    // only one message is recorded as posted.
    minimize_window(sim.desktop, -17);
    EXPECT_TRUE(sim.desktop.window(hwnd)->minimized);
    EXPECT_THAT(logged(), ElementsAre(fmt::format("[INFO] minimize_window hwnd={}", hwnd),
                                      "[INFO] minimize_window hwnd=-17"));
    const auto posted = sim.desktop.posted_messages();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, platform::kWmSysCommand);
    // wparam carries the minimise system command.
    EXPECT_EQ(posted[0].wparam, platform::kScMinimize);
}

TEST_F(CloseAndMinimizeTest, MinimiseOthersSparesOwnKeptAndNonProgramWindowsOnly) {
    constexpr std::uint32_t kOwnPid = 7;
    // Windows with this pid belong to the program itself and are never minimised.
    sim.processes.set_current_process_id(kOwnPid);
    // Minimised: another program's window, even when its title is only spaces, it is 1x1, its pid
    // reads as 0 or its cloaked state cannot be read. Spared: the own process, the keep list,
    // invisible windows, an empty title, the 0x80 tool-window style and cloaked windows.
    const struct {
        const char* name;
        SimWindow window;
        bool kept;
        bool minimised;
    } cases[] = {
        {"other program", {.title = u"doc", .rect = {0, 0, 300, 200}, .pid = 50}, false, true},
        {"blank title", {.title = u"   ", .rect = {0, 0, 300, 200}, .pid = 50}, false, true},
        {"tiny", {.title = u"x", .rect = {0, 0, 1, 1}, .pid = 50}, false, true},
        {"unreadable pid", {.title = u"x", .rect = {0, 0, 300, 200}, .pid = 0}, false, true},
        {"cloaked state unreadable",
         {.title = u"x", .rect = {0, 0, 9, 9}, .dwm_unavailable = true, .pid = 50},
         false,
         true},
        {"own settings window",
         {.title = u"settings", .rect = {0, 0, 300, 200}, .pid = kOwnPid},
         false,
         false},
        {"kept", {.title = u"kept", .rect = {0, 0, 300, 200}, .pid = 50}, true, false},
        {"hidden", {.title = u"hidden", .rect = {0, 0, 300, 200}, .visible = false, .pid = 50}, false, false},
        {"untitled", {.title = u"", .rect = {0, 0, 300, 200}, .pid = 50}, false, false},
        {"tool window",
         {.title = u"tool", .rect = {0, 0, 300, 200}, .ex_style = 0x80, .pid = 50},
         false,
         false},
        {"cloaked", {.title = u"cloaked", .rect = {0, 0, 300, 200}, .cloaked = 1, .pid = 50}, false, false},
    };
    std::vector<platform::Hwnd> handles;
    std::vector<std::int64_t> keep;
    for (const auto& c : cases) {
        handles.push_back(sim.desktop.add_window(c.window));
        if (c.kept) keep.push_back(handles.back());
    }
    keep.push_back(handles.back() + 0x1000);  // a handle that names no window changes nothing
    minimize_others(sim.desktop, sim.desktop, sim.processes, keep);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(sim.desktop.window(handles[i])->minimized, cases[i].minimised) << cases[i].name;
    }
    // Minimising others writes no log lines.
    EXPECT_TRUE(logged().empty());
}

}  // namespace
}  // namespace nivolet::windows
