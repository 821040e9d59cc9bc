/*
 * Runs setup_app and handle_run_event on a fake shell with a simulated clock, recording each
 * online lifecycle call. Setup first creates the configured windows. It then prunes old log files,
 * queues the start-up banner, runs the online steps, records a SessionStart and finally builds the
 * tray. An exit request after setup sends a single exit event carrying the session's whole
 * seconds. Exit requests made from other threads wait until the main thread drains them.
 */
#include "lib/app/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "config/windows.h"
#include "logger/log_line.h"
#include "shell/fake/fake_shell.h"
#include "support/instants.h"
#include "support/log_fixture.h"

namespace nivolet::app {
namespace {

using namespace std::chrono_literals;

// Records the online steps in order, with whether the tray already existed when each ran.
class RecordingOnline final : public OnlineLifecycle {
public:
    explicit RecordingOnline(shell::fake::FakeShell& app) : app_(app) {}

    void send_startup_events() override {
        note("send_startup_events");
        // Reads the log at this moment, so a test can see what was written before the start-up
        // events.
        if (log_at_startup_events) *log_at_startup_events = (*read_log)();
    }
    std::string get_or_create_client_id() override {
        note("get_or_create_client_id");
        return "client-7";
    }
    void request_ad_once(shell::Shell&, const std::string& client_id) override {
        note("request_ad_once " + client_id);
    }
    void send_exit_event(std::uint64_t session_seconds) override {
        note("send_exit_event");
        exit_events.push_back(session_seconds);
    }

    // steps and tray_existed grow together, one entry per call.
    std::vector<std::string> steps;
    std::vector<bool> tray_existed;
    std::vector<std::uint64_t> exit_events;
    // When set, the log as it stands once everything queued is written, read as the start-up events begin.
    std::function<std::optional<std::string>()>* read_log = nullptr;
    // The outer optional says whether send_startup_events ran. The inner one is the log read at
    // that moment, empty if there was no file yet.
    std::optional<std::optional<std::string>>* log_at_startup_events = nullptr;

private:
    void note(std::string step) {
        steps.push_back(std::move(step));
        // Recording whether the tray exists yet is what shows the online steps run before the tray
        // is built.
        tray_existed.push_back(app_.tray().has_value());
    }
    shell::fake::FakeShell& app_;
};

class StartupTest : public ::testing::Test, protected testing::LogFixture {
protected:
    // Members are built in declaration order: online needs app, and services needs &online, so
    // app, online and services must stay declared in that order.
    StartupTest() : online(app), services{clock, &online, std::nullopt} {
        clock.set_now(testing::utc_instant(2026, 12, 14, 9));
        app.set_run_event_handler(
            [this](shell::Shell& a, const shell::RunEvent& event) { handle_run_event(a, event, services); });
    }

    shell::ShellResult<void> start() {
        return app.start(config::configured_windows(),
                         [this](shell::Shell& a) { return setup_app(a, services); });
    }

    std::optional<std::string> todays_log() {
        logger::flush_log_for_tests();
        return log_file("2026-12-14");
    }

    shell::fake::FakeShell app;
    RecordingOnline online;
    AppServices services;
};

TEST_F(StartupTest, TheSetUpStepRunsAfterTheWindowsInItsOrder) {
    ASSERT_TRUE(start().has_value());
    EXPECT_EQ(app.created_windows(), (std::vector<std::string>{"main", "settings", "update"}));
    EXPECT_TRUE(app.window("main")->visible);
    EXPECT_FALSE(app.window("settings")->visible);
    EXPECT_FALSE(app.window("update")->visible);
    EXPECT_EQ(online.steps, (std::vector<std::string>{"send_startup_events", "get_or_create_client_id",
                                                      "request_ad_once client-7"}));
    // All three are false, so every online step ran before the tray was created.
    EXPECT_EQ(online.tray_existed, (std::vector<bool>{false, false, false}));
    ASSERT_TRUE(app.tray().has_value());
    const auto start = app.state().try_get<SessionStart>();
    ASSERT_NE(start, nullptr);
    // The clock has not moved, so the session start equals the current monotonic time.
    EXPECT_EQ(start->instant, clock.monotonic_now());
}

TEST_F(StartupTest, TheBannerIsTheOnlyLineAndIsQueuedBeforeTheStartUpTelemetry) {
    std::function<std::optional<std::string>()> read = [this] { return todays_log(); };
    std::optional<std::optional<std::string>> at_startup_events;
    // read and at_startup_events are reached only through these pointers while start runs, so both
    // must outlive the call.
    online.read_log = &read;
    online.log_at_startup_events = &at_startup_events;
    ASSERT_TRUE(start().has_value());
    const std::string banner = "09:00:00.000 [INFO] === Nivolet v0.1.79 started ===\n";
    ASSERT_TRUE(at_startup_events.has_value());
    // The banner was already written when the start-up events began, and no other line follows it.
    EXPECT_EQ(*at_startup_events, banner);
    EXPECT_EQ(todays_log(), banner);
}

TEST_F(StartupTest, LogFilesOlderThanFourteenDaysArePrunedBeforeTheBanner) {
    const auto logs = logs_folder();
    std::filesystem::create_directories(logs);
    // Today is 2026-12-14, so 11-30 is fourteen days old and kept, while 11-29 is fifteen days old
    // and deleted.
    for (const auto* day : {"2026-11-29", "2026-11-30", "2026-12-13"}) {
        std::ofstream(logs / logger::log_file_name(day)) << "old\n";
    }
    ASSERT_TRUE(start().has_value());
    EXPECT_FALSE(std::filesystem::exists(logs / logger::log_file_name("2026-11-29")));
    EXPECT_TRUE(std::filesystem::exists(logs / logger::log_file_name("2026-11-30")));
    EXPECT_TRUE(std::filesystem::exists(logs / logger::log_file_name("2026-12-13")));
    EXPECT_EQ(todays_log(), "09:00:00.000 [INFO] === Nivolet v0.1.79 started ===\n");
}

TEST_F(StartupTest, ATrayFailureIsTheSetUpStepsErrorAfterTheEarlierStepsRan) {
    app.fail("create_tray_icon", "no tray here");
    const auto started = start();
    ASSERT_FALSE(started.has_value());
    EXPECT_EQ(started.error(), "Failed to setup app: no tray here");
    // The three online steps and the SessionStart came before the failed tray and remain done.
    EXPECT_EQ(online.steps.size(), 3u);
    EXPECT_NE(app.state().try_get<SessionStart>(), nullptr);
    EXPECT_EQ(todays_log(), "09:00:00.000 [INFO] === Nivolet v0.1.79 started ===\n");
}

TEST_F(StartupTest, WithoutTheOnlineServicesTheSetUpStepStillBuildsTheTray) {
    // With the online services null, those steps are skipped but the tray is still built.
    services.online = nullptr;
    ASSERT_TRUE(start().has_value());
    EXPECT_TRUE(app.tray().has_value());
    EXPECT_TRUE(online.steps.empty());
}

TEST_F(StartupTest, AnExitRequestBeforeTheSetUpStepSendsNoExitEvent) {
    // Setup never ran, so no exit event is sent, yet the exit is still acted on with code 0.
    app.request_exit(0);
    EXPECT_TRUE(online.exit_events.empty());
    EXPECT_EQ(app.acted_exit_code(), 0);
}

TEST_F(StartupTest, QuittingSendsOneExitEventWithTheSessionsWholeSeconds) {
    struct Case {
        std::chrono::milliseconds elapsed;
        std::uint64_t seconds;
    };
    for (const auto& [elapsed, seconds] :
         {Case{59900ms, 59}, Case{0ms, 0}, Case{999ms, 0}, Case{3600000ms, 3600}}) {
        shell::fake::FakeShell quitting;
        platform::sim::SimClock session_clock;
        RecordingOnline recorder(quitting);
        // Each case builds its own shell, clock and recorder, so one case's events cannot reach
        // another.
        AppServices s{session_clock, &recorder, std::nullopt};
        quitting.set_run_event_handler(
            [&s](shell::Shell& a, const shell::RunEvent& event) { handle_run_event(a, event, s); });
        ASSERT_TRUE(
            quitting.start(config::configured_windows(), [&s](shell::Shell& a) { return setup_app(a, s); }));
        session_clock.sleep_for(elapsed);
        quitting.choose_tray_item("tray_quit");
        // Choosing quit a second time still leaves one exit event.
        quitting.choose_tray_item("tray_quit");
        EXPECT_EQ(recorder.exit_events, std::vector<std::uint64_t>{seconds}) << elapsed.count();
        EXPECT_EQ(quitting.acted_exit_code(), 0);
    }
}

TEST_F(StartupTest, ARelaunchThatDestroysEveryWindowSendsOneExitEvent) {
    ASSERT_TRUE(start().has_value());
    clock.sleep_for(5s);
    // Destroying every window before the exit request still yields exactly one event, carrying the
    // 5 seconds slept.
    for (const auto& label : app.window_labels()) ASSERT_TRUE(app.destroy(label).has_value());
    app.request_exit(0);
    EXPECT_EQ(online.exit_events, std::vector<std::uint64_t>{5});
    EXPECT_EQ(app.exit_requests(), std::vector<int>{0});
}

TEST_F(StartupTest, OtherRunEventsAreIgnored) {
    ASSERT_TRUE(start().has_value());
    // A plain exit event, unlike an exit request, sends nothing.
    handle_run_event(app, shell::RunEvent{shell::RunEvent::Kind::exit, 0}, services);
    EXPECT_TRUE(online.exit_events.empty());
}

TEST_F(StartupTest, AnExitRequestedFromAnotherThreadIsHandledOnTheMainThread) {
    ASSERT_TRUE(start().has_value());
    // A request from another thread is only queued; nothing is sent until the main thread drains
    // it.
    std::thread([this] { app.request_exit(3); }).join();
    EXPECT_TRUE(online.exit_events.empty());
    app.drain_main_thread();
    EXPECT_EQ(online.exit_events.size(), 1u);
    // The queued request's own code 3 is the one acted on.
    EXPECT_EQ(app.acted_exit_code(), 3);
}

}  // namespace
}  // namespace nivolet::app
