/*
 * Tests the two subclasses put on shell windows, which are found by their shell name through
 * native_handle. set_no_activate adds the no-activate and tool-window extended styles, answers
 * mouse activation itself and writes one log line per call. allow_shutdown_close answers the
 * end-session query with consent and logs nothing. All other messages fall through to the window's
 * own procedure. A failed handle lookup returns the shell's error text before anything changes.
 */
#include "lib/windows/bar_subclasses.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "lib/windows/window_list.h"
#include "shell/fake/fake_shell.h"
#include "support/log_messages.h"
#include "support/sim_window_platform.h"

namespace nivolet::windows {
namespace {

using platform::sim::CloseBehaviour;
using ::testing::ElementsAre;

// These are the extended style bits expected to be ORed in; 0x80 also keeps the window out of
// list_windows.
constexpr std::int64_t kNoActivate = 0x08000000;
constexpr std::int64_t kToolWindow = 0x80;
// This message lies in the application message range and shows that ordinary messages pass through
// the subclass.
constexpr std::uint32_t kWmAppMessage = 0x8123;

class BarSubclassesTest : public ::testing::Test, protected testing::LogFixture {
protected:
    std::vector<std::string> logged() { return testing::logged_messages(*this); }

    testing::SimWindowPlatform sim;
    shell::fake::FakeShell shell;
};

TEST_F(BarSubclassesTest, NoActivateAddsTheStyleBitsAndAnswersMouseActivation) {
    const auto bar = sim.desktop.add_window(
        {.title = u"Nivolet", .rect = {0, 0, 900, 36}, .ex_style = 0x00000008 /* topmost */, .pid = 1});
    shell.add_window("bar-k2x9", bar);
    // Before the change the topmost bar is listed, so the later empty list comes from the
    // tool-window bit.
    ASSERT_EQ(list_windows(sim.desktop, sim.desktop, sim.processes).size(), 1u);

    ASSERT_TRUE(set_no_activate(sim.platform(), shell, "bar-k2x9"));
    // The existing topmost bit survives because the new bits are ORed in, not assigned.
    EXPECT_EQ(sim.desktop.window(bar)->ex_style, 0x00000008 | kNoActivate | kToolWindow);
    EXPECT_EQ(sim.desktop.send_message(bar, platform::kWmMouseActivate, 0, 0), platform::kMaNoActivate);
    // An ordinary message returns the own procedure's answer, here 0.
    EXPECT_EQ(sim.desktop.send_message(bar, kWmAppMessage, 1, 2), 0);
    EXPECT_THAT(sim.desktop.own_procedure_messages(bar), ElementsAre(kWmAppMessage))
        << "only the activation stops at the subclass";
    EXPECT_TRUE(list_windows(sim.desktop, sim.desktop, sim.processes).empty())
        << "a tool window is not listed";
    EXPECT_THAT(logged(),
                ElementsAre(fmt::format("[INFO] set_no_activate applied bar=bar-k2x9 ctrl={}", bar)));
}

TEST_F(BarSubclassesTest, CallingTwiceLeavesOneSubclassAndWritesTwoLines) {
    const auto bar = sim.desktop.add_window({.title = u"bar", .rect = {0, 0, 900, 36}});
    shell.add_window("main", bar);
    ASSERT_TRUE(set_no_activate(sim.platform(), shell, "main"));
    ASSERT_TRUE(set_no_activate(sim.platform(), shell, "main"));
    ASSERT_TRUE(allow_shutdown_close(sim.platform(), shell, "main"));
    ASSERT_TRUE(allow_shutdown_close(sim.platform(), shell, "main"));
    // There are two subclasses, one per function, not four, so a repeated call adds none.
    // set_no_activate still logs on each call, which gives the two lines.
    EXPECT_EQ(sim.desktop.subclass_count(bar), 2u);
    EXPECT_EQ(sim.desktop.window(bar)->ex_style, kNoActivate | kToolWindow);
    EXPECT_EQ(logged().size(), 2u);
}

TEST_F(BarSubclassesTest, TheSettingsWindowAgreesToTheSessionsEndAndClosesAsBefore) {
    const auto settings = sim.desktop.add_window(
        {.title = u"settings", .rect = {0, 0, 600, 400}, .query_end_session_answer = 0});
    shell.add_window("settings", settings);
    // Without the subclass, the window's own procedure refuses the session end with 0.
    ASSERT_EQ(sim.desktop.send_message(settings, platform::kWmQueryEndSession, 0, 0), 0);

    ASSERT_TRUE(allow_shutdown_close(sim.platform(), shell, "settings"));
    EXPECT_EQ(sim.desktop.send_message(settings, platform::kWmQueryEndSession, 0, 0), 1);
    EXPECT_EQ(sim.desktop.send_message(settings, platform::kWmMouseActivate, 0, 0), platform::kMaActivate);
    // The second query never reached the own procedure; the query listed here is the one sent
    // before subclassing.
    EXPECT_THAT(sim.desktop.own_procedure_messages(settings),
                ElementsAre(platform::kWmQueryEndSession, platform::kWmMouseActivate));
    ASSERT_TRUE(sim.desktop.post_message(settings, platform::kWmClose, 0, 0));
    EXPECT_FALSE(sim.desktop.is_window(settings)) << "closing still reaches the window";
    EXPECT_TRUE(logged().empty());
}

TEST_F(BarSubclassesTest, WithoutTheNativeHandleNothingChangesAndNothingIsLogged) {
    const auto bar = sim.desktop.add_window({.title = u"bar", .rect = {0, 0, 900, 36}});
    // The failure is injected on the shell side only, and the simulated window itself stays
    // intact.
    shell.add_window("main", bar).fail("native_handle", "the window has no native handle yet");
    const auto no_activate = set_no_activate(sim.platform(), shell, "main");
    const auto shutdown = allow_shutdown_close(sim.platform(), shell, "main");
    ASSERT_FALSE(no_activate);
    ASSERT_FALSE(shutdown);
    EXPECT_EQ(no_activate.error(), "the window has no native handle yet");
    EXPECT_EQ(shutdown.error(), "the window has no native handle yet");
    EXPECT_EQ(sim.desktop.window(bar)->ex_style, 0);
    EXPECT_EQ(sim.desktop.subclass_count(bar), 0u);
    EXPECT_TRUE(logged().empty());
}

}  // namespace
}  // namespace nivolet::windows
