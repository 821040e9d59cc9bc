/*
 * Checks that a build without an online service answers the update check, the telemetry events and
 * the banner request without any network traffic. The fixture wires OnlineServices to three kinds
 * of parts: an HTTP client that records and refuses each request, a thread starter that counts and
 * runs its body inline, and the simulated system parts. It also registers the online commands on
 * the dispatcher. Each test drives the services through commands or direct calls, then inspects
 * the recorded URLs, the thread count, the shell's windows, the data folder and the day's log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lib/app/command_fixture.h"
#include "lib/online/online_commands.h"
#include "platform/sim/sim_messages.h"
#include "platform/sim/sim_system_info.h"
#include "support/file_bytes.h"
#include "support/instants.h"
#include "support/log_fixture.h"
#include "support/native_online.h"
#include "support/recording_processes.h"

// A build without an online service asks nothing of the network, so no name is ever looked up: every
// operation of the services runs here against an HTTP client that must be given no request.
namespace nivolet::online {
namespace {

// Name of the log file for the day the fixture's clock is set to; log_text reads this file, so
// both must name the same day.
constexpr std::string_view kLogDate = "2026-12-14";

// Records the URL of each request and then fails it, so a test can prove nothing was sent and, if
// something was, print where.
class NoRequestHttp final : public platform::HttpClient {
public:
    platform::HttpResult send(const platform::HttpRequest& request) override {
        const std::lock_guard lock(mutex_);
        asked_.push_back(request.url);
        return std::unexpected(std::string("no request may be made"));
    }
    // Returns a copy taken under the lock that send also holds, so the caller never reads the
    // vector while it is being appended to.
    std::vector<std::string> asked() {
        const std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> asked_;
};

class NoServiceTest : public ::testing::Test,
                      protected testing::LogFixture,
                      protected testing::CommandFixture {
protected:
    NoServiceTest() {
        // A fixed instant gives each log line a known time and sends it to the file named by
        // kLogDate.
        clock.set_now(testing::utc_instant(2026, 12, 14, 9, 30, 0));
        std::filesystem::create_directories(data_dir());
        // Registers the online commands, among them check_update and set_telemetry, which the
        // tests reach through call.
        provide_online_commands(dispatcher, online);
    }

    std::string log_text() {
        // Flushes first, since buffered lines would otherwise be missing from the file; a missing
        // file reads as empty text.
        logger::flush_log_for_tests();
        return log_file(kLogDate).value_or("");
    }

    std::shared_ptr<NoRequestHttp> http = std::make_shared<NoRequestHttp>();
    testing::RecordingProcesses processes;
    platform::sim::SimSystemInfo system_info;
    platform::sim::SimMessages messages;
    int threads_started = 0;
    OnlineServices online{OnlinePlatform{
        http, testing::native_crypto(), files, testing::native_writable_files(), folders, processes,
        system_info, messages, std::nullopt, Deadlines{}, [this](std::function<void()> body) {
            // Counts each thread the services ask for and runs its body at once, so any background
            // work has finished before the assertions.
            ++threads_started;
            body();
        }}};
};

TEST_F(NoServiceTest, TheUpdateCheckAnswersThatThereIsNoUpdateAndSaysOnceWhy) {
    const auto reply = call("check_update");
    ASSERT_TRUE(reply.has_value()) << reply.error();
    EXPECT_EQ(reply->dump(), R"({"update_available":false})");
    EXPECT_EQ(log_text(), "09:30:00.000 [INFO] check_update: this build has no online service\n");
    // The message is built only when the check fails, and then the list is non-empty, so front
    // never reads an empty vector.
    EXPECT_TRUE(http->asked().empty()) << http->asked().front();
}

TEST_F(NoServiceTest, TelemetryAndTheBannerSendNothingAndMarkNothing) {
    // Runs twice, first with no consent file and then with consent granted, so neither state may
    // lead to a request.
    for (const std::optional<std::string>& consent :
         {std::optional<std::string>{}, std::optional<std::string>{"granted"}}) {
        if (consent) testing::put_file(data_dir() / "telemetry_consent", *consent);
        online.send_startup_events();
        const std::string client_id = online.get_or_create_client_id();
        online.request_ad_once(shell, client_id);
        online.send_exit_event(59);
        ASSERT_TRUE(call("set_telemetry", nlohmann::json{{"enabled", true}}).has_value());
        shell.drain_main_thread();
    }
    EXPECT_TRUE(http->asked().empty()) << http->asked().front();
    // Zero means no service work was even handed to the thread starter.
    EXPECT_EQ(threads_started, 0);
    EXPECT_FALSE(shell.window("ad_banner").has_value());
    // The markers say what was sent or asked for: a later build with a service still sends and asks.
    EXPECT_EQ(testing::folder_names(data_dir()),
              (std::vector<std::string>{"client_id", "telemetry_consent"}));
    // Unlike the update check, these operations write no log line at all in either consent state.
    EXPECT_EQ(log_text(), "");
}

}  // namespace
}  // namespace nivolet::online
