/*
 * Tests WinHttpTransport only through a RedirectingHttpClient talking to a loopback service whose
 * origin is read from the environment. They check that a request reaches /echo exactly as sent,
 * and that several outcomes become failures whose text starts with the full address: statuses
 * outside 200–299, kept bodies over their limit, streams the sink stops, and deadlines. They also
 * check that redirects are followed by the client. Fixture tests build every URL by appending a
 * path to origin_, and SetUp skips them when no origin is given. The closing test needs no service
 * and builds its own client.
 */
#include "platform/win32/winhttp_transport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/http_client.h"

// WinHTTP against the loopback service that the test command runs beside Wine (plain HTTP: Wine's
// certificate checks do not take a test authority). The service's origin comes in NIVOLET_LOOPBACK_HTTP.
namespace nivolet::platform::win32 {
namespace {

using ::testing::StartsWith;

// kShortDeadline only works if the service's /drip and /hang take longer than 800 ms to finish,
// since the deadline test expects both to time out.
constexpr std::chrono::milliseconds kGenerous{10000};
constexpr std::chrono::milliseconds kShortDeadline{800};

class WinHttpTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A missing value and an empty one are treated alike: the test is skipped, not failed.
        const char* origin = std::getenv("NIVOLET_LOOPBACK_HTTP");
        if (origin == nullptr || *origin == '\0')
            GTEST_SKIP() << "NIVOLET_LOOPBACK_HTTP is not set: run through scripts/with-loopback-service.sh";
        origin_ = origin;
    }

    // Sends a GET with no headers and no request body; unless told otherwise it uses the generous
    // deadline and keeps the reply body.
    HttpResult get(const std::string& path, std::chrono::milliseconds timeout = kGenerous,
                   ReplyBody body = KeepBody{}) {
        return client_.send(HttpRequest{HttpMethod::get, origin_ + path, {}, {}, timeout, std::move(body)});
    }

    std::string origin_;
    // Every fixture test goes through this one redirect-following client, so the client's own
    // redirect and status handling is always on the path, not just the transport.
    RedirectingHttpClient client_{std::make_shared<WinHttpTransport>()};
};

TEST_F(WinHttpTransportTest, PostCarriesItsHeadersAndBodyExactly) {
    // The body is padded with 3000 spaces, so the echo is checked at a few kilobytes, trailing
    // spaces included.
    const std::string body = "{\"client_id\":\"c\",\"events\":[]}" + std::string(3000, ' ');
    const auto reply =
        client_.send(HttpRequest{HttpMethod::post,
                                 origin_ + "/echo?app=a_1&current=0.1.79",
                                 {{"X-Product-Key", "key"}, {"Content-Type", "application/json"}},
                                 body,
                                 kGenerous,
                                 {}});
    ASSERT_TRUE(reply.has_value()) << reply.error();
    EXPECT_EQ(reply->status, 200);
    const auto echo = nlohmann::json::parse(reply->body);
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echo["path"], "/echo");
    EXPECT_EQ(echo["query"], "app=a_1&current=0.1.79");
    // The echo reports header names in lower case, so the checks use lower-case keys although the
    // request sent mixed case.
    EXPECT_EQ(echo["headers"]["x-product-key"], "key");
    EXPECT_EQ(echo["headers"]["content-type"], "application/json");
    EXPECT_EQ(echo["body"], body);
}

TEST_F(WinHttpTransportTest, GetSendsNoBody) {
    const auto reply = get("/echo");
    ASSERT_TRUE(reply.has_value()) << reply.error();
    const auto echo = nlohmann::json::parse(reply->body);
    EXPECT_EQ(echo["method"], "GET");
    EXPECT_EQ(echo["body"], "");
}

TEST_F(WinHttpTransportTest, StatusesOutside200To299AreFailuresNamingTheAddress) {
    // The 3xx codes fail too. The error is the full URL, then ": status code ", then the number,
    // e.g. origin + "/status?code=404: status code 404".
    for (const int status : {300, 302, 304, 400, 404, 500}) {
        const std::string path = "/status?code=" + std::to_string(status);
        const auto reply = get(path);
        ASSERT_FALSE(reply.has_value()) << status;
        EXPECT_EQ(reply.error(), origin_ + path + ": status code " + std::to_string(status));
    }
    const auto ok = get("/status?code=200");
    ASSERT_TRUE(ok.has_value()) << ok.error();
    EXPECT_EQ(ok->body, "status body");
}

TEST_F(WinHttpTransportTest, AKeptBodyLongerThanItsLimitFailsTheExchange) {
    // The limit is inclusive: exactly 100000 bytes under a limit of 100000 succeeds, while 100001
    // fails with a message naming the limit.
    const auto within = get("/sized?bytes=100000", kGenerous, KeepBody{100000});
    ASSERT_TRUE(within.has_value()) << within.error();
    EXPECT_EQ(within->body, std::string(100000, 'b'));
    const auto beyond = get("/sized?bytes=100001", kGenerous, KeepBody{100000});
    ASSERT_FALSE(beyond.has_value());
    EXPECT_EQ(beyond.error(), origin_ + "/sized?bytes=100001: reply body larger than 100000 bytes");
}

TEST_F(WinHttpTransportTest, AStreamedBodyReachesItsSinkAndAStopEndsTheExchange) {
    std::size_t arrived = 0;
    // The sink counts bytes and returns true only while a piece is all 'b'. Returning true keeps
    // reading, so every one of the 3000000 bytes must arrive, and a streamed reply leaves body
    // empty.
    const auto streamed = get("/sized?bytes=3000000", kGenerous, StreamBody{[&](std::string_view piece) {
                                  arrived += piece.size();
                                  return piece.find_first_not_of('b') == std::string_view::npos;
                              }});
    ASSERT_TRUE(streamed.has_value()) << streamed.error();
    EXPECT_EQ(streamed->body, "");
    EXPECT_EQ(arrived, 3000000u);
    // A sink that returns false on its first piece ends the exchange as a failure rather than a
    // short success.
    const auto stopped = get("/drip", kGenerous, StreamBody{[](std::string_view) { return false; }});
    ASSERT_FALSE(stopped.has_value());
    EXPECT_EQ(stopped.error(), origin_ + "/drip: the reply's receiver stopped it");
}

TEST_F(WinHttpTransportTest, ADroppedBodyIsNeverRead) {
    // Even /drip succeeds at once with status 200 and an empty body, because a dropped body is not
    // waited for.
    const auto reply = get("/drip", kGenerous, DropBody{});
    ASSERT_TRUE(reply.has_value()) << reply.error();
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "");
}

TEST_F(WinHttpTransportTest, OneDeadlineCutsOffADrippingBodyAndASilentService) {
    // One deadline covers both a body that arrives slowly and a service that never answers; each
    // fails with "operation timed out" after kShortDeadline.
    for (const std::string path : {"/drip", "/hang"}) {
        const auto reply = get(path, kShortDeadline);
        ASSERT_FALSE(reply.has_value()) << path;
        EXPECT_EQ(reply.error(), origin_ + path + ": operation timed out");
    }
}

TEST_F(WinHttpTransportTest, RedirectsAreFollowedByTheClientNotByWinHttp) {
    // The target is percent-encoded in the query; the service redirects to /final, whose body is
    // "arrived".
    const auto followed = get("/redirect?to=%2Ffinal");
    ASSERT_TRUE(followed.has_value()) << followed.error();
    EXPECT_EQ(followed->body, "arrived");

    // A redirect to a file: address is refused, and the error names the address first asked for,
    // not the redirect target.
    const auto refused = get("/redirect?to=file%3A%2F%2F%2Fc%3A%2Fwindows%2Fwin.ini");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), origin_ + "/redirect?to=file%3A%2F%2F%2Fc%3A%2Fwindows%2Fwin.ini" +
                                   ": redirect to an address that is not http or https refused");
}

// Uses no fixture, so it runs even without the loopback service; only the address prefix of the
// error is checked, since the rest comes from the system.
TEST(WinHttpTransport, ClosedPortFailsWithTheAddress) {
    RedirectingHttpClient client(std::make_shared<WinHttpTransport>());
    // Port 9 (discard) is not served on the test machine's loopback.
    const std::string url = "http://127.0.0.1:9/x";
    const auto reply = client.send(HttpRequest{HttpMethod::get, url, {}, {}, kGenerous, {}});
    ASSERT_FALSE(reply.has_value());
    EXPECT_THAT(reply.error(), StartsWith(url + ": "));
}

}  // namespace
}  // namespace nivolet::platform::win32
