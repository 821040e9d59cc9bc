/*
 * Drives RedirectingHttpClient over a CurlHttpTransport against LoopbackService instances. Each
 * test routes scripted replies to paths and sends an HttpRequest. It then checks either the
 * reply's status and body or an error string of the form "<url>: <reason>", and inspects the
 * requests each service recorded. The reply_body mode chosen per request decides whether the body
 * is kept up to a limit, streamed to a sink, or not read at all. Redirect tests chain several
 * services to check which hops are followed and which headers travel with them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>

#include "platform/http_client.h"
#include "platform/linux/curl_http_transport.h"
#include "support/linux/loopback_service.h"

// The Linux HTTPS client against a real loopback service that trusts only its own test authority.
namespace nivolet::platform {
namespace {

using ::testing::HasSubstr;
using testing::LoopbackService;
using testing::ScriptedReply;
using ::testing::StartsWith;

// Ten seconds is well beyond any reply here, so only the tests that pass kShortDeadline are
// expected to time out.
constexpr std::chrono::milliseconds kGenerous{10000};
constexpr std::chrono::milliseconds kShortDeadline{800};
// A drip every 40 ms means a dripping reply sends something about twenty times inside the 800 ms
// deadline, so it is never idle for long.
constexpr std::chrono::milliseconds kDripInterval{40};

// Trusts only the service's own authority file, so its test certificate verifies; tests that build
// the transport without one rely on the system's trust instead.
RedirectingHttpClient client_trusting(const LoopbackService& service) {
    return RedirectingHttpClient(
        std::make_shared<linux_binding::CurlHttpTransport>(service.authority_file()));
}

// Fields are method, URL, headers, body, timeout and reply mode; the empty braces leave no
// headers, no body and the default KeepBody bound.
HttpRequest get(const std::string& url, std::chrono::milliseconds timeout = kGenerous) {
    return HttpRequest{HttpMethod::get, url, {}, {}, timeout, {}};
}

TEST(HttpClient, GetAnswersTheBodyUnchanged) {
    LoopbackService service;
    const std::string body = "{\"a\":[1,2],\"b\":\"\xed\x95\x9c\"}\n";
    service.route("/data", ScriptedReply::answer(200, body));
    auto client = client_trusting(service);
    // The service records the query apart from the path, and the checks below expect both
    // unchanged.
    const auto reply = client.send(get(service.origin() + "/data?x=1&y=2"));
    ASSERT_TRUE(reply.has_value()) << reply.error();
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, body);
    const auto seen = service.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, "/data");
    EXPECT_EQ(seen[0].query, "x=1&y=2");
}

TEST(HttpClient, PostCarriesItsHeadersAndBodyExactly) {
    LoopbackService service;
    service.route("/in", ScriptedReply::answer(202, "ignored"));
    auto client = client_trusting(service);
    const std::string body(5000, 'z');  // larger than a client's usual 100-continue threshold
    const auto reply = client.send(HttpRequest{HttpMethod::post,
                                               service.origin() + "/in",
                                               {{"X-Product-Key", "k"}, {"Content-Type", "application/json"}},
                                               body,
                                               kGenerous,
                                               {}});
    ASSERT_TRUE(reply.has_value()) << reply.error();
    const auto seen = service.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].header("x-product-key"), "k");
    EXPECT_EQ(seen[0].header("content-type"), "application/json");
    // No Expect header arrives, so the client does not wait on a 100-continue before sending the
    // 5000-byte body.
    EXPECT_EQ(seen[0].header("expect"), std::nullopt);
    EXPECT_EQ(seen[0].body, body);
}

TEST(HttpClient, OnlyStatusesFrom200To299SucceedAndOthersFailNamingTheAddress) {
    LoopbackService service;
    auto client = client_trusting(service);
    // 300 and a 302 without an address to follow are no redirects, and a 304 holds nothing to use.
    for (const int status : {300, 302, 304, 400, 404, 418, 500, 503}) {
        const std::string path = "/s" + std::to_string(status);
        service.route(path, ScriptedReply::answer(status, "error body"));
        const auto reply = client.send(get(service.origin() + path));
        ASSERT_FALSE(reply.has_value()) << status;
        // The error gives the full request URL and the status number, for example "<origin>/s404:
        // status code 404".
        EXPECT_EQ(reply.error(), service.origin() + path + ": status code " + std::to_string(status));
    }
    for (const int status : {200, 204, 299}) {
        const std::string path = "/s" + std::to_string(status);
        // A 204 carries no body and still counts as success, like the two ends of the range, 200
        // and 299.
        service.route(path, ScriptedReply::answer(status, status == 204 ? "" : "ok"));
        const auto reply = client.send(get(service.origin() + path));
        ASSERT_TRUE(reply.has_value()) << status << ": " << reply.error();
        EXPECT_EQ(reply->status, status);
    }
}

// Same as get() but with the reply mode replaced: KeepBody{limit}, StreamBody{sink} or DropBody{}.
HttpRequest get_with(const std::string& url, ReplyBody body) {
    HttpRequest request = get(url);
    request.reply_body = std::move(body);
    return request;
}

std::string bytes_of(std::uint64_t size) { return std::string(static_cast<std::size_t>(size), 'b'); }

// The service generates the bytes as it sends them; the filler ignores the offset since every byte
// is 'b'.
ScriptedReply generated_bytes(std::uint64_t size) {
    return ScriptedReply::generated(
        size, [](std::uint64_t, std::span<char> out) { std::fill(out.begin(), out.end(), 'b'); });
}

TEST(HttpClient, AKeptBodyLongerThanItsLimitFailsTheExchange) {
    LoopbackService service;
    auto client = client_trusting(service);
    constexpr std::size_t kLimit = 100000;
    struct Case {
        std::uint64_t size;
        bool kept;
    };
    // Exactly the limit is kept, while one byte more or fifty times more fails outright rather
    // than being cut short.
    for (const Case c :
         {Case{0, true}, Case{kLimit, true}, Case{kLimit + 1, false}, Case{50 * kLimit, false}}) {
        const std::string path = "/sized" + std::to_string(c.size);
        service.route(path, generated_bytes(c.size));
        // Each case passes a limit of 100000 instead of the default bound.
        const auto reply = client.send(get_with(service.origin() + path, KeepBody{kLimit}));
        if (c.kept) {
            ASSERT_TRUE(reply.has_value()) << c.size << ": " << reply.error();
            EXPECT_EQ(reply->body, bytes_of(c.size));
        } else {
            ASSERT_FALSE(reply.has_value()) << c.size;
            EXPECT_EQ(reply.error(), service.origin() + path + ": reply body larger than 100000 bytes");
        }
    }
}

TEST(HttpClient, AKeptBodyHasABoundOfAFewMebibytesUnlessAskedOtherwise) {
    // A default HttpRequest keeps up to kMaxKeptBodyBytes; the error below shows that as 4194304
    // bytes, which is 4 × 1024 × 1024.
    EXPECT_EQ(std::get<KeepBody>(HttpRequest{}.reply_body).limit, kMaxKeptBodyBytes);
    LoopbackService service;
    service.route("/large", generated_bytes(kMaxKeptBodyBytes + 1));
    auto client = client_trusting(service);
    const auto reply = client.send(get(service.origin() + "/large"));
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error(), service.origin() + "/large: reply body larger than 4194304 bytes");
}

TEST(HttpClient, AStreamedBodyReachesItsSinkAsItArrivesAndIsNotKept) {
    LoopbackService service;
    constexpr std::uint64_t kSize = 3 * 1024 * 1024 + 7;
    // Each byte depends on its absolute offset, so a dropped, repeated or reordered piece shows up
    // at a specific index in the check below.
    service.route("/stream", ScriptedReply::generated(kSize, [](std::uint64_t offset, std::span<char> out) {
                      for (std::size_t i = 0; i < out.size(); ++i)
                          out[i] = static_cast<char>((offset + i) % 251);
                  }));
    auto client = client_trusting(service);
    std::string arrived;
    std::size_t pieces = 0;
    const auto reply =
        client.send(get_with(service.origin() + "/stream", StreamBody{[&](std::string_view piece) {
                                 ++pieces;
                                 arrived.append(piece);
                                 return true;
                             }}));
    ASSERT_TRUE(reply.has_value()) << reply.error();
    // Streamed bytes go only to the sink, leaving the reply's own body empty.
    EXPECT_EQ(reply->body, "");
    ASSERT_EQ(arrived.size(), kSize);
    for (std::size_t i = 0; i < arrived.size(); ++i) ASSERT_EQ(arrived[i], static_cast<char>(i % 251)) << i;
    // More than one call to the sink shows the body was handed on in pieces rather than gathered
    // first.
    EXPECT_GT(pieces, 1u);
}

TEST(HttpClient, ASinkThatStopsOrThrowsEndsTheExchangeWithAFailure) {
    LoopbackService service;
    // The dripping reply does not end by itself, so each case finishes only through what its sink
    // does.
    service.route("/drip", ScriptedReply::dripping("{\"update", kDripInterval));
    auto client = client_trusting(service);
    const std::string url = service.origin() + "/drip";
    struct Case {
        HttpBodySink sink;
        std::string error;
    };
    // A false return, a std::bad_alloc and any other exception each map to a distinct error text.
    const Case cases[] = {
        {[](std::string_view) { return false; }, url + ": the reply's receiver stopped it"},
        {[](std::string_view) -> bool { throw std::bad_alloc(); }, url + ": out of memory for the reply"},
        {[](std::string_view) -> bool { throw std::runtime_error("disk gone"); },
         url + ": the reply's receiver failed"},
    };
    for (const auto& c : cases) {
        const auto reply = client.send(get_with(url, StreamBody{c.sink}));
        ASSERT_FALSE(reply.has_value()) << c.error;
        EXPECT_EQ(reply.error(), c.error);
    }
}

// A reply whose body is not wanted is not read at all: one that never ends answers at its headers.
TEST(HttpClient, ADroppedBodyIsNeverRead) {
    // This reply never ends, yet with DropBody the send returns status 200 and an empty body well
    // inside the ten-second timeout.
    LoopbackService service;
    service.route("/drip", ScriptedReply::dripping("{\"update", kDripInterval));
    auto client = client_trusting(service);
    const auto reply = client.send(get_with(service.origin() + "/drip", DropBody{}));
    ASSERT_TRUE(reply.has_value()) << reply.error();
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "");
}

TEST(HttpClient, OneDeadlineCutsOffABodyThatDripsForever) {
    LoopbackService service;
    service.route("/drip", ScriptedReply::dripping("{\"update", kDripInterval));
    auto client = client_trusting(service);
    const std::string url = service.origin() + "/drip";
    // The drips arrive every 40 ms, so a timeout that restarted on each arrival would never fire;
    // the 800 ms bound covers the whole exchange.
    const auto reply = client.send(get(url, kShortDeadline));
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error(), url + ": operation timed out");
}

TEST(HttpClient, OneDeadlineCoversAServiceThatNeverAnswers) {
    LoopbackService service;
    // The hanging route never answers, so the deadline must also cover the wait for the headers.
    service.route("/hang", ScriptedReply::hanging());
    auto client = client_trusting(service);
    const std::string url = service.origin() + "/hang";
    const auto reply = client.send(get(url, kShortDeadline));
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error(), url + ": operation timed out");
}

TEST(HttpClient, ACertificateFromAnUnknownAuthorityIsRefused) {
    LoopbackService service;
    service.route("/data", ScriptedReply::answer(200, "secret"));
    // With no authority file, the loopback service's test certificate is checked against the
    // system's trust alone.
    RedirectingHttpClient system_trust(std::make_shared<linux_binding::CurlHttpTransport>());
    const std::string url = service.origin() + "/data";
    const auto reply = system_trust.send(get(url));
    ASSERT_FALSE(reply.has_value());
    EXPECT_THAT(reply.error(), StartsWith(url + ": "));
    // The failure must be a refusal, not a stall that ran into the ten-second timeout, and the
    // empty request list shows no request got through.
    EXPECT_THAT(reply.error(), ::testing::Not(HasSubstr("timed out")));
    EXPECT_TRUE(service.requests().empty());
}

TEST(HttpClient, ACertificateForAnotherHostIsRefused) {
    // The service's certificate names 127.0.0.1 alone; reached as "localhost" it names another host.
    LoopbackService service;
    service.route("/data", ScriptedReply::answer(200, "secret"));
    auto client = client_trusting(service);
    const std::string url = "https://localhost:" + std::to_string(service.port()) + "/data";
    const auto reply = client.send(get(url));
    ASSERT_FALSE(reply.has_value());
    EXPECT_THAT(reply.error(), StartsWith(url + ": "));
    EXPECT_THAT(reply.error(), ::testing::Not(HasSubstr("timed out")));
    EXPECT_TRUE(service.requests().empty());

    // The same client succeeds by address, so the earlier failure came from the name, not from the
    // trust.
    const auto by_its_name = client.send(get(service.origin() + "/data"));
    ASSERT_TRUE(by_its_name.has_value()) << by_its_name.error();
    EXPECT_EQ(by_its_name->body, "secret");
}

TEST(HttpClient, ClosedPortFailsWithTheAddress) {
    std::string origin;
    {
        // The service is destroyed at the end of this block, leaving its port closed when the
        // request is sent.
        LoopbackService gone(LoopbackService::Scheme::http);
        origin = gone.origin();
    }
    RedirectingHttpClient client(std::make_shared<linux_binding::CurlHttpTransport>());
    const auto reply = client.send(get(origin + "/x"));
    ASSERT_FALSE(reply.has_value());
    EXPECT_THAT(reply.error(), StartsWith(origin + "/x: "));
}

TEST(HttpClient, FollowsWebRedirectsButNeverDownToPlainHttp) {
    LoopbackService secure;
    LoopbackService plain(LoopbackService::Scheme::http);
    secure.route("/final", ScriptedReply::answer(200, "arrived"));
    plain.route("/final", ScriptedReply::answer(200, "arrived in the clear"));
    const auto redirect = ScriptedReply::redirect;
    // The relative location "final" resolves against "/relative" to "/final" on the same service.
    secure.route("/relative", redirect(302, "final"));
    secure.route("/absolute", redirect(301, secure.origin() + "/final"));
    secure.route("/down", redirect(302, plain.origin() + "/final"));
    secure.route("/file", redirect(307, "file:///etc/passwd"));
    // Redirecting to itself ends only with the client's too-many-redirects failure.
    secure.route("/loop", redirect(302, "/loop"));
    // Moving up from plain http to https is followed, unlike the way down.
    plain.route("/up", redirect(308, secure.origin() + "/final"));

    struct Case {
        std::string url;
        std::optional<std::string> body;   // when followed
        std::optional<std::string> error;  // when refused
    };
    const Case cases[] = {
        {secure.origin() + "/relative", "arrived", std::nullopt},
        {secure.origin() + "/absolute", "arrived", std::nullopt},
        {plain.origin() + "/up", "arrived", std::nullopt},
        {secure.origin() + "/down", std::nullopt,
         secure.origin() + "/down: redirect from https to http refused"},
        {secure.origin() + "/file", std::nullopt,
         secure.origin() + "/file: redirect to an address that is not http or https refused"},
        {secure.origin() + "/loop", std::nullopt, secure.origin() + "/loop: too many redirects"},
    };
    // Trusts the secure service's authority; the plain service needs none.
    RedirectingHttpClient client(std::make_shared<linux_binding::CurlHttpTransport>(secure.authority_file()));
    for (const auto& c : cases) {
        const auto reply = client.send(get(c.url));
        if (c.body) {
            ASSERT_TRUE(reply.has_value()) << c.url << ": " << reply.error();
            EXPECT_EQ(reply->body, *c.body) << c.url;
        } else {
            ASSERT_FALSE(reply.has_value()) << c.url;
            EXPECT_EQ(reply.error(), *c.error);
        }
    }
    // The refused hop to plain http must never have been requested at all.
    for (const auto& request : plain.requests()) EXPECT_NE(request.path, "/final");
}

TEST(HttpClient, SeeOtherTurnsAPostIntoAGetWithoutBody) {
    LoopbackService service;
    service.route("/post", ScriptedReply::redirect(303, "/result"));
    service.route("/result", ScriptedReply::answer(200, "done"));
    auto client = client_trusting(service);
    const auto reply = client.send(HttpRequest{HttpMethod::post,
                                               service.origin() + "/post",
                                               {{"Content-Type", "application/json"}},
                                               "{}",
                                               kGenerous,
                                               {}});
    ASSERT_TRUE(reply.has_value()) << reply.error();
    EXPECT_EQ(reply->body, "done");
    const auto seen = service.requests();
    // The second recorded request is the follow-up: the 303 made it a GET with neither the body
    // nor its Content-Type.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].method, "GET");
    EXPECT_EQ(seen[1].body, "");
    EXPECT_EQ(seen[1].header("content-type"), std::nullopt);
}

TEST(HttpClient, TheRequestsOwnHeadersStayWithTheOriginTheyWereMeantFor) {
    LoopbackService home(LoopbackService::Scheme::http);
    LoopbackService elsewhere(LoopbackService::Scheme::http);
    // Every hop here is a 307, which keeps the method and body, so only the header handling
    // differs between the routes.
    home.route("/same", ScriptedReply::redirect(307, "/in"));
    home.route("/away", ScriptedReply::redirect(307, elsewhere.origin() + "/in"));
    home.route("/in", ScriptedReply::answer(202, "taken"));
    elsewhere.route("/in", ScriptedReply::answer(202, "taken"));
    elsewhere.route("/back", ScriptedReply::redirect(307, home.origin() + "/in"));
    home.route("/away-and-back", ScriptedReply::redirect(307, elsewhere.origin() + "/back"));
    RedirectingHttpClient client(std::make_shared<linux_binding::CurlHttpTransport>());
    const auto post = [&](const std::string& path) {
        const auto reply =
            client.send(HttpRequest{HttpMethod::post,
                                    home.origin() + path,
                                    {{"X-Product-Key", "the key"}, {"Content-Type", "application/json"}},
                                    "{\"a\":1}",
                                    kGenerous,
                                    {}});
        ASSERT_TRUE(reply.has_value()) << path << ": " << reply.error();
        EXPECT_EQ(reply->body, "taken");
    };

    // Staying on the same origin keeps every header, the product key included.
    post("/same");
    auto arrived = home.requests().back();
    EXPECT_EQ(arrived.path, "/in");
    EXPECT_EQ(arrived.header("x-product-key"), "the key");

    for (const std::string path : {"/away", "/away-and-back"}) {
        post(path);
        // Only the service whose latest request was /in received the final hop. For
        // "/away-and-back" that is home again, and the key still must not reappear there once it
        // has left.
        for (auto* service : {&home, &elsewhere}) {
            arrived = service->requests().back();
            if (arrived.path != "/in") continue;
            // The body goes where a 307 sends it, with its description; the product key does not.
            EXPECT_EQ(arrived.header("x-product-key"), std::nullopt) << path;
            EXPECT_EQ(arrived.header("content-type"), "application/json") << path;
            EXPECT_EQ(arrived.body, "{\"a\":1}") << path;
        }
    }
    // No request to the other origin ever carried the key, whichever route led there.
    for (const auto& request : elsewhere.requests()) EXPECT_EQ(request.header("x-product-key"), std::nullopt);
}

TEST(HttpClient, AddressesOtherThanWebAddressesAreNotRequested) {
    RedirectingHttpClient client(std::make_shared<linux_binding::CurlHttpTransport>());
    // Each fails with the same error text, whether the scheme is wrong or the text is no address
    // at all.
    for (const std::string url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "not an address"}) {
        const auto reply = client.send(get(url));
        ASSERT_FALSE(reply.has_value()) << url;
        EXPECT_EQ(reply.error(), url + ": not an http or https address");
    }
}

}  // namespace
}  // namespace nivolet::platform
