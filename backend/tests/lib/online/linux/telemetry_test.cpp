/*
 * Tests telemetry: which startup events (install, launch, update) are sent depending on marker
 * files in the data folder, the exit event and its session seconds, consent, the client id, and
 * the telemetry commands. The loopback service answers 202 at the events path. Startup sends run
 * on tracked threads, so tests call threads.join_all() before reading what arrived. Bodies are
 * sorted so comparisons do not depend on arrival order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <span>

#include "lib/online/linux/online_fixture.h"
#include "support/file_bytes.h"
#include "support/linux/peak_memory.h"

namespace nivolet::online {
namespace {

using testing::RecordedRequest;
using testing::ScriptedReply;

// The only route the fixture's service is given here.
const std::string kEventsPath = "/api/v1/telemetry/events";

// Builds an expected startup body exactly as sent. For example start_body("id", "launch") gives
// {"client_id":"id","events":[{"app_version":"0.1.79","arch":"x86_64","locale":"ko-KR","os":"windows","type":"launch"}]}.
std::string start_body(const std::string& id, const std::string& type, const std::string& locale = "ko-KR") {
    return R"({"client_id":")" + id + R"(","events":[{"app_version":"0.1.79","arch":"x86_64","locale":")" +
           locale + R"(","os":"windows","type":")" + type + R"("}]})";
}

class TelemetryTest : public ::testing::Test, protected testing::OnlineFixture {
protected:
    // Each events POST gets 202 "{}". The data folder is created so that tests can put marker
    // files before the first start.
    TelemetryTest() {
        service.route(kEventsPath, ScriptedReply::answer(202, "{}"));
        std::filesystem::create_directories(data_dir());
    }

    // Runs a start and answers the bodies that reached the service, sorted.
    std::vector<std::string> start() {
        online().send_startup_events();
        threads.join_all();
        return bodies();
    }
    // Bodies of every request the service has seen, not just those of the latest start.
    std::vector<std::string> bodies() {
        std::vector<std::string> sent;
        for (const auto& request : service.requests()) sent.push_back(request.body);
        std::sort(sent.begin(), sent.end());
        return sent;
    }
    // "" when the file does not exist.
    std::string client_id() { return testing::file_bytes(data_file("client_id")).value_or(""); }
};

// No marker files at all, which counts as a first start.
TEST_F(TelemetryTest, FirstStartSendsInstallAndLaunchWithANewClientId) {
    const auto sent = start();
    const std::string id = client_id();
    // A version-4 UUID in lowercase hex, 36 characters.
    EXPECT_TRUE(std::regex_match(
        id, std::regex("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")))
        << id;
    EXPECT_EQ(sent, (std::vector<std::string>{start_body(id, "install"), start_body(id, "launch")}));
    for (const RecordedRequest& request : service.requests()) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, kEventsPath);
        EXPECT_EQ(request.header("x-product-key"), std::string(testing::kTestProductKey));
        EXPECT_EQ(request.header("content-type"), "application/json");
    }
    // Every startup request carries an 8-second timeout.
    for (const auto& request : http->sent()) EXPECT_EQ(request.timeout, std::chrono::seconds(8));
    // After sending, install_sent holds "1" and last_version the running version.
    EXPECT_EQ(testing::file_bytes(data_file("install_sent")), "1");
    EXPECT_EQ(testing::file_bytes(data_file("last_version")), "0.1.79");
    // A successful start logs nothing.
    EXPECT_EQ(log_text(), "");
}

TEST_F(TelemetryTest, LaterStartsSendLaunchAndUpdateAsTheMarkersSay) {
    const std::string id = "1b4e28ba-2fa1-41d2-883f-0016d3cca427";
    struct Case {
        std::optional<std::string> last_version;
        std::vector<std::string> types;
    };
    // A trailing newline still matches the current version, so only launch is sent. Older or newer
    // versions add update. A missing or blank file sends launch alone.
    const Case cases[] = {
        {"0.1.79\n", {"launch"}},
        {"0.1.78", {"launch", "update"}},
        {"0.2.0", {"launch", "update"}},
        {std::nullopt, {"launch"}},
        {"  ", {"launch"}},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(data_dir());
        std::filesystem::create_directories(data_dir());
        // The id is used trimmed in the bodies, while the file keeps its CRLF (checked at the end
        // of the loop).
        testing::put_file(data_file("client_id"), id + "\r\n");
        // Any content marks the install event as already sent.
        testing::put_file(data_file("install_sent"), "anything");
        if (c.last_version) testing::put_file(data_file("last_version"), *c.last_version);
        // Counted first, so that only this round's requests are compared.
        const std::size_t before = service.requests().size();
        online().send_startup_events();
        threads.join_all();
        const auto requests = service.requests();
        std::vector<std::string> sent;
        for (std::size_t i = before; i < requests.size(); ++i) sent.push_back(requests[i].body);
        std::sort(sent.begin(), sent.end());
        std::vector<std::string> expected;
        for (const auto& type : c.types) expected.push_back(start_body(id, type));
        EXPECT_EQ(sent, expected) << c.last_version.value_or("(missing)");
        // last_version is rewritten to the current version in every case.
        EXPECT_EQ(testing::file_bytes(data_file("last_version")), "0.1.79");
        EXPECT_EQ(testing::file_bytes(data_file("client_id")), id + "\r\n");
    }
}

TEST_F(TelemetryTest, OnlyTheExactConsentDeniedSendsNothing) {
    struct Case {
        std::string consent;
        bool sends;
    };
    // Only "denied", after whitespace is trimmed and matched case-sensitively, stops sending.
    // "Denied", an empty file and bytes that are not text all still send.
    const Case cases[] = {
        {"denied", false}, {"denied\n", false}, {" denied ", false}, {"Denied", true},
        {"no", true},      {"", true},          {"granted", true},   {"\xff\xfe", true},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(data_dir());
        std::filesystem::create_directories(data_dir());
        testing::put_file(data_file("telemetry_consent"), c.consent);
        const std::size_t before = service.requests().size();
        online().send_startup_events();
        online().send_exit_event(12);
        threads.join_all();
        const std::size_t sent = service.requests().size() - before;
        // Three requests are install, launch and exit. A denial sends none and writes no markers.
        EXPECT_EQ(sent, c.sends ? 3u : 0u) << c.consent;
        EXPECT_EQ(testing::file_bytes(data_file("install_sent")).has_value(), c.sends) << c.consent;
        EXPECT_EQ(testing::file_bytes(data_file("last_version")).has_value(), c.sends) << c.consent;
    }
}

TEST_F(TelemetryTest, TheExitEventCarriesTheSessionSeconds) {
    // With no install_sent marker yet, only the exit event is sent by this call.
    testing::put_file(data_file("client_id"), "kept-id");
    online().send_exit_event(59);
    // Unlike startup bodies, the exit body has no arch or locale, and its meta carries the session
    // seconds.
    EXPECT_EQ(bodies(),
              std::vector<std::string>{
                  R"({"client_id":"kept-id","events":[{"app_version":"0.1.79","meta":{"session_seconds":59},)"
                  R"("os":"windows","type":"exit"}]})"});
    // The exit exchange has a 3-second timeout and its reply body is dropped.
    EXPECT_EQ(http->sent().at(0).timeout, std::chrono::seconds(3));
    EXPECT_TRUE(std::holds_alternative<platform::DropBody>(http->sent().at(0).reply_body));
    EXPECT_EQ(service.requests().at(0).header("x-product-key"), std::string(testing::kTestProductKey));
}

TEST_F(TelemetryTest, TheExitEventEndsAtItsDeadlineWhenTheServiceHangs) {
    service.route(kEventsPath, ScriptedReply::hanging());
    // Returns only after the exchange was cut off, without any join.
    online().send_exit_event(1);
    EXPECT_EQ(service.requests().size(), 1u);  // the call returned: the exchange was cut off at its deadline
}

// The outcome is dropped, the reply's body never read: a huge one costs the program no memory.
TEST_F(TelemetryTest, TheServicesReplyIsNotKept) {
    // A 256 MiB reply must not raise peak memory by 64 MiB or more.
    constexpr std::uint64_t kMiB = 1024 * 1024;
    constexpr std::uint64_t kHugeReply = 256 * kMiB;
    constexpr std::uint64_t kMemoryAllowance = 64 * kMiB;
    service.route(kEventsPath, ScriptedReply::generated(kHugeReply, [](std::uint64_t, std::span<char> out) {
                      std::fill(out.begin(), out.end(), ' ');
                  }));
    // Long enough that a client reading the body would read all of it.
    deadlines.telemetry_exit_event = std::chrono::seconds(60);  // time enough to read all of it
    // Built before measuring, so the services' own setup is not counted.
    online();
    testing::PeakMemory::restart();
    const auto before = testing::PeakMemory::resident_bytes();
    online().send_exit_event(1);
    const auto peak = testing::PeakMemory::peak_bytes();
    EXPECT_EQ(service.requests().size(), 1u);
    // The bound is checked only where the measure counts live memory.
    if (testing::PeakMemory::counts_only_live_memory()) {
        EXPECT_LT(peak, before + kMemoryAllowance) << "grew by " << (peak - before) / kMiB << " MiB";
    }
}

TEST_F(TelemetryTest, WithoutAPreferredLanguageTheLocaleIsEmpty) {
    // No UI languages, so the locale field becomes "".
    system_info.set_ui_languages(std::vector<std::string>{});
    testing::put_file(data_file("install_sent"), "1");
    testing::put_file(data_file("client_id"), "id");
    EXPECT_EQ(start(), std::vector<std::string>{start_body("id", "launch", "")});
}

TEST_F(TelemetryTest, AClientIdOfWhiteSpaceIsReplaced) {
    // White space alone does not count as an id; a new 36-character id replaces it, is saved, and
    // is answered again on the next call.
    testing::put_file(data_file("client_id"), " \n\t");
    const std::string id = online().get_or_create_client_id();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(client_id(), id);
    EXPECT_EQ(online().get_or_create_client_id(), id);
}

// Status starts "undecided". Granting consent with both markers present sends launch only, and
// granting again sends nothing more. A string instead of a boolean is refused and leaves the
// consent file alone. false writes "denied", answers null, and stops the exit event.
TEST_F(TelemetryTest, SetTelemetryAndStatus) {
    online();
    const auto first = call("telemetry_status");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, "undecided");
    testing::put_file(data_file("install_sent"), "1");
    testing::put_file(data_file("last_version"), "0.1.79");

    ASSERT_TRUE(call("set_telemetry", nlohmann::json{{"enabled", true}}).has_value());
    threads.join_all();
    EXPECT_EQ(testing::file_bytes(data_file("telemetry_consent")), "granted");
    EXPECT_EQ(bodies(), std::vector<std::string>{start_body(client_id(), "launch")});

    ASSERT_TRUE(call("set_telemetry", nlohmann::json{{"enabled", true}}).has_value());
    threads.join_all();
    EXPECT_EQ(service.requests().size(), 1u);

    const auto refused = call("set_telemetry", nlohmann::json{{"enabled", "false"}});
    ASSERT_FALSE(refused.has_value());
    EXPECT_THAT(refused.error(),
                ::testing::StartsWith("invalid args `enabled` for command `set_telemetry`: "));
    EXPECT_EQ(testing::file_bytes(data_file("telemetry_consent")), "granted");

    const auto off = call("set_telemetry", nlohmann::json{{"enabled", false}});
    ASSERT_TRUE(off.has_value());
    EXPECT_TRUE(off->is_null());
    EXPECT_EQ(testing::file_bytes(data_file("telemetry_consent")), "denied");
    EXPECT_EQ(*call("telemetry_status"), "denied");
    online().send_exit_event(5);
    threads.join_all();
    EXPECT_EQ(service.requests().size(), 1u);
}

}  // namespace
}  // namespace nivolet::online
