/*
 * Tests the one-time ad request against a scripted service. request_ad_once writes an ad_requested
 * marker in the data folder before sending one GET carrying the product key and client id. An
 * offer with show true and an https URL opens an always-on-top ad_banner window placed from the
 * primary monitor. An existing entry with the marker's name stops the request, and failed,
 * malformed or timed-out replies end with no window.
 */
#include <gtest/gtest.h>

#include "lib/online/ad_banner.h"
#include "lib/online/linux/online_fixture.h"
#include "support/file_bytes.h"

namespace nivolet::online {
namespace {

using testing::RecordedRequest;
using testing::ScriptedReply;

const std::string kAdPath = "/api/v1/ads/serve";

class AdBannerTest : public ::testing::Test, protected testing::OnlineFixture {
protected:
    AdBannerTest() {
        // The banner's expected position of 460, 120 is measured against this 1920 by 1080 primary
        // monitor at scale 1.5.
        shell.set_primary_monitor(shell::MonitorGeometry{0, 0, 1920, 1080, 1.5});
        std::filesystem::create_directories(data_dir());
    }
    // Joins the request's worker threads and then runs the main-thread queue, so both the HTTP
    // exchange and any window creation have finished before a test checks results.
    void request(const std::string& client_id = "c1") {
        online().request_ad_once(shell, client_id);
        threads.join_all();
        shell.drain_main_thread();
    }
};

// The handler reads the marker while the request is in flight, showing it is already written as
// "1" before the reply exists.
TEST_F(AdBannerTest, TheMarkerIsWrittenBeforeTheOneRequest) {
    std::optional<std::string> marker_at_request;
    service.route(kAdPath, [&](const RecordedRequest&) {
        marker_at_request = testing::file_bytes(data_file("ad_requested"));
        return ScriptedReply::answer(200, R"({"show":true,"url":"https://ads.test/b"})");
    });
    request("1b4e28ba-2fa1-41d2-883f-0016d3cca427");
    EXPECT_EQ(marker_at_request, "1");
    const auto seen = service.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].query, std::string("key=") + std::string(testing::kTestProductKey) +
                                 "&client_id=1b4e28ba-2fa1-41d2-883f-0016d3cca427");
    // Without changed deadlines the request is sent with a six-second timeout.
    EXPECT_EQ(http->sent().at(0).timeout, std::chrono::seconds(6));

    const auto window = shell.window("ad_banner");
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->options.url, "https://ads.test/b");
    EXPECT_EQ(window->options.x, 460);
    EXPECT_EQ(window->options.y, 120);
    EXPECT_TRUE(window->options.always_on_top);

    // Once the marker exists, a second call sends nothing and opens no window, even after the
    // first banner was destroyed.
    shell.destroy("ad_banner");
    request();
    EXPECT_EQ(service.requests().size(), 1u);
    EXPECT_FALSE(shell.has_window("ad_banner"));
}

// A directory with the marker's name is enough to stop the request.
TEST_F(AdBannerTest, AnyEntryNamedLikeTheMarkerStopsTheRequest) {
    std::filesystem::create_directories(data_file("ad_requested"));
    request();
    EXPECT_TRUE(service.requests().empty());
}

// A denied telemetry consent file does not prevent the request; here only the reply's show false
// keeps the window closed.
TEST_F(AdBannerTest, TheBannerIsRequestedWhateverTheConsent) {
    testing::put_file(data_file("telemetry_consent"), "denied");
    service.route(kAdPath, ScriptedReply::answer(200, R"({"show":false})"));
    request();
    EXPECT_EQ(service.requests().size(), 1u);
    EXPECT_FALSE(shell.has_window("ad_banner"));
}

// The cases cover a non-200 status, invalid JSON, show given as a string, a relative URL, a file
// URL and a member nested 100000 levels deep.
TEST_F(AdBannerTest, FailedOrRefusingRepliesShowNothingAndLogNothing) {
    const ScriptedReply replies[] = {
        ScriptedReply::answer(500, R"({"show":true,"url":"https://ads.test/b"})"),
        ScriptedReply::answer(200, "not json"),
        ScriptedReply::answer(200, R"({"show":"true","url":"https://ads.test/b"})"),
        ScriptedReply::answer(200, R"({"show":true,"url":"ads.test/relative"})"),
        ScriptedReply::answer(200, R"({"show":true,"url":"file:///etc/passwd"})"),
        // An offer otherwise complete, with a member nesting deeper than any real reply.
        ScriptedReply::answer(200, R"({"show":true,"url":"https://ads.test/b","extra":)" +
                                       std::string(100000, '[') + std::string(100000, ']') + "}"),
    };
    // The marker is removed before each reply so that every case sends its own request, which the
    // count after the loop confirms.
    for (const auto& reply : replies) {
        std::filesystem::remove(data_file("ad_requested"));
        service.route(kAdPath, reply);
        request();
        EXPECT_FALSE(shell.has_window("ad_banner")) << reply.body.substr(0, 60);
    }
    EXPECT_EQ(service.requests().size(), std::size(replies));
    EXPECT_EQ(log_text(), "");
}

// With a 500 ms deadline and a service that never answers, no window opens but the marker written
// beforehand stays.
TEST_F(AdBannerTest, AServiceThatDoesNotAnswerInTimeShowsNothing) {
    deadlines.ad_request = std::chrono::milliseconds(500);
    service.route(kAdPath, ScriptedReply::hanging());
    request();
    EXPECT_FALSE(shell.has_window("ad_banner"));
    EXPECT_EQ(testing::file_bytes(data_file("ad_requested")), "1");
}

}  // namespace
}  // namespace nivolet::online
