/*
 * Pins the pure rules of the online features, one test per rule. The rules covered are hex and
 * digest comparison, the installer signature check, query encoding and the update URL, reading an
 * update reply, the client id and telemetry body formats, and turning a banner offer into a
 * window. The banner tests use a fake shell whose primary monitor is 1920 by 1080 physical pixels
 * at scale 1.5. Positions and sizes are therefore in logical pixels of a 1280 by 720 area. The
 * size and navigation cases each build their own shell, so no window outlives its case.
 */
#include <gtest/gtest.h>

#include <regex>

#include "lib/online/ad_banner.h"
#include "lib/online/installer.h"
#include "lib/online/query_value.h"
#include "lib/online/telemetry.h"
#include "lib/online/update_check.h"
#include "platform/utf.h"
#include "shell/fake/fake_shell.h"

namespace nivolet::online {
namespace {

using nlohmann::json;

TEST(HexLower, WritesEachByteAsTwoLowerCaseDigits) {
    const std::vector<std::uint8_t> bytes{0x00, 0x0f, 0xa0, 0xff, 0x5c};
    // Each byte gives exactly two digits, leading zero kept, so 0x0f is 0f; an empty input gives
    // an empty string.
    EXPECT_EQ(hex_lower(bytes), "000fa0ff5c");
    EXPECT_EQ(hex_lower({}), "");
}

TEST(DigestMatch, TrimsAndFoldsOnlyAsciiLetters) {
    // A 64-digit lower-case digest as hex_lower writes it; only the expected text varies between
    // cases.
    const std::string computed = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    struct Case {
        std::string expected;
        bool matches;
    };
    // The expected text is trimmed of Unicode white space at both ends and compared ignoring ASCII
    // case. Length still counts, so a missing, extra or changed digit fails, and so does an empty
    // text.
    const Case cases[] = {
        {computed, true},
        {"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD", true},
        {computed + "\n", true},
        {" \t" + computed + "\r\n", true},
        {"\xe3\x80\x80" + computed, true},  // U+3000 is white space too
        {computed.substr(0, 63), false},
        {"", false},
        {computed + "0", false},
        {computed.substr(0, 63) + "e", false},
        {computed.substr(0, 62) + "\xc3\xa1", false},  // same byte count, not folded
    };
    for (const auto& c : cases) EXPECT_EQ(digest_matches(computed, c.expected), c.matches) << c.expected;
}

TEST(DigestMismatchText, IsTheFixedKoreanText) {
    EXPECT_EQ(kDigestMismatchText, "무결성 검증 실패(SHA-256 불일치) — 설치 중단");
    // The byte count pins the UTF-8 form: 14 Hangul syllables and the dash at three bytes each,
    // plus 15 ASCII bytes, make 60.
    EXPECT_EQ(kDigestMismatchText.size(), 60u);
}

TEST(InstallerKind, ComesFromTheCompoundFileSignature) {
    // Only the first eight bytes are compared. They pass with or without more bytes after them,
    // while a seven-byte prefix, any other start or an empty input fails.
    const std::string signature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    EXPECT_TRUE(is_installer_package(signature));
    EXPECT_TRUE(is_installer_package(signature + "rest of the package"));
    EXPECT_FALSE(is_installer_package(signature.substr(0, 7)));
    EXPECT_FALSE(is_installer_package("MZ\x90\x00 program"));
    EXPECT_FALSE(is_installer_package(""));
}

TEST(QueryValue, KeepsUnreservedBytesAndEncodesTheRest) {
    EXPECT_EQ(percent_encode_query_value("app_0123456789abcdef"), "app_0123456789abcdef");
    EXPECT_EQ(percent_encode_query_value("0.1.79"), "0.1.79");
    EXPECT_EQ(percent_encode_query_value("1b4e28ba-2fa1-41d2-883f-0016d3cca427"),
              "1b4e28ba-2fa1-41d2-883f-0016d3cca427");
    // A space becomes %20 rather than a plus, and a non-ASCII letter is encoded byte by byte from
    // its UTF-8 form in upper-case hex. Letters, digits, '.', '-' and '_' pass through, as the
    // earlier lines show.
    EXPECT_EQ(percent_encode_query_value("a&b=c d/é#"), "a%26b%3Dc%20d%2F%C3%A9%23");
}

TEST(UpdateCheckUrl, NamesTheAppThePlatformAndTheVersion) {
    // Only the base address and the third setting reach the URL, and the key does not appear. The
    // platform and the current version come from the code under test.
    const ServiceSettings settings{"https://svc.test:8443", "key", "app_0123456789abcdef"};
    EXPECT_EQ(update_check_url(settings),
              "https://svc.test:8443/api/v1/updates/"
              "check?app=app_0123456789abcdef&platform=win-x64&current=0.1.79");
}

// Answers every request with one body.
class BodyHttp final : public platform::HttpClient {
public:
    explicit BodyHttp(std::string body) : body_(std::move(body)) {}
    platform::HttpResult send(const platform::HttpRequest&) override {
        // Status 200 each time, so only the body decides how a fetch turns out.
        return platform::HttpResponse{200, body_};
    }

private:
    std::string body_;
};

TEST(UpdateReply, AReadFailureOnBytesThatAreNotUtf8IsValidText) {
    // Each body holds a byte sequence that is not valid UTF-8. The read must fail, and its error
    // text must itself be valid UTF-8 so it can be passed on as text.
    for (const std::string body : {"{\"version\":\"0.2\xFF\"}", "\xCF\xCF{}", "[1,\xE2\x82]"}) {
        BodyHttp http(body);
        const auto value = fetch_update_json(http, "https://svc.test/check", std::chrono::seconds(8));
        ASSERT_FALSE(value.has_value()) << body;
        EXPECT_TRUE(value.error().starts_with("Failed to read JSON: ")) << value.error();
        EXPECT_TRUE(platform::is_valid_utf8(value.error())) << value.error();
    }
}

TEST(ClientIdForm, IsAVersion4UuidInLowerCase) {
    // Version digit 4 and a variant digit of 8, 9, a or b, whatever the random bytes are.
    const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    for (const std::uint8_t fill : {0x00, 0xff, 0x5a}) {
        std::array<std::uint8_t, 16> random{};
        random.fill(fill);
        const std::string id = format_uuid_v4(random);
        EXPECT_EQ(id.size(), 36u);
        EXPECT_TRUE(std::regex_match(id, form)) << id;
    }
    std::array<std::uint8_t, 16> counting{};
    for (std::size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<std::uint8_t>(i * 17);
    // Bytes 00, 11 up to ff. Byte 6 (0x66) gets its high nibble set to 4 and becomes 46. Byte 8
    // (0x88) stays 88 because its top two bits are already 10, so only one digit differs from the
    // plain hex.
    EXPECT_EQ(format_uuid_v4(counting), "00112233-4455-4677-8899-aabbccddeeff");
}

TEST(TelemetryBody, HasSortedKeysAndExactlyOneEvent) {
    // Keys are sorted at both levels. The launch and install events carry arch and locale, while
    // the exit event carries meta.session_seconds instead.
    EXPECT_EQ(wire_form(start_event_batch("id-1", "launch", "ko-KR")),
              R"({"client_id":"id-1","events":[{"app_version":"0.1.79","arch":"x86_64","locale":"ko-KR",)"
              R"("os":"windows","type":"launch"}]})");
    EXPECT_EQ(wire_form(exit_event_batch("id-1", 59)),
              R"({"client_id":"id-1","events":[{"app_version":"0.1.79","meta":{"session_seconds":59},)"
              R"("os":"windows","type":"exit"}]})");
    // An invalid byte in the locale is replaced by U+FFFD, written as EF BF BD, and the batch is
    // still built.
    EXPECT_EQ(wire_form(start_event_batch("id", "install", "x\xff")),
              R"({"client_id":"id","events":[{"app_version":"0.1.79","arch":"x86_64","locale":"x)"
              "\xef\xbf\xbd"
              R"(","os":"windows","type":"install"}]})");
}

TEST(BannerReply, OffersABannerOnlyForShowTrueAndAUrl) {
    struct Case {
        const char* reply;
        std::optional<BannerRequest> offer;
    };
    // Only a show of boolean true with a non-empty string url makes an offer. Each optional field
    // of the wrong type falls back to its default: center, 360, 480, always on top. Numbers, even
    // negative ones, are taken unchanged, and a top-level array or null makes no offer.
    const Case cases[] = {
        {R"({"show":true,"url":"https://ads.test/b"})",
         BannerRequest{"https://ads.test/b", "center", 360, 480, true}},
        {R"({"show":true,"url":"u","width":400.5,"height":200,"position":"top-left","always_on_top":false})",
         BannerRequest{"u", "top-left", 400.5, 200, false}},
        {R"({"show":true,"url":"u","width":"400","height":null,"position":3,"always_on_top":"no"})",
         BannerRequest{"u", "center", 360, 480, true}},
        {R"({"show":true,"url":"u","width":-5})", BannerRequest{"u", "center", -5, 480, true}},
        {R"({"show":"true","url":"u"})", std::nullopt},
        {R"({"url":"u"})", std::nullopt},
        {R"({"show":1,"url":"u"})", std::nullopt},
        {R"({"show":true,"url":""})", std::nullopt},
        {R"({"show":true,"url":5})", std::nullopt},
        {R"({"show":true})", std::nullopt},
        {R"([{"show":true,"url":"u"}])", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto offer = banner_request_from_reply(json::parse(c.reply));
        ASSERT_EQ(offer.has_value(), c.offer.has_value()) << c.reply;
        if (!offer) continue;
        EXPECT_EQ(offer->url, c.offer->url) << c.reply;
        EXPECT_EQ(offer->position, c.offer->position) << c.reply;
        EXPECT_EQ(offer->width, c.offer->width) << c.reply;
        EXPECT_EQ(offer->height, c.offer->height) << c.reply;
        EXPECT_EQ(offer->always_on_top, c.offer->always_on_top) << c.reply;
    }
}

TEST(BannerPosition, PlacesTheBannerOnThePrimaryMonitor) {
    const shell::MonitorGeometry scaled{0, 0, 1920, 1080, 1.5};  // 1280 x 720 logical
    const shell::MonitorGeometry offset{-1920, 300, 1920, 1200, 1.0};
    struct Case {
        std::optional<shell::MonitorGeometry> monitor;
        const char* position;
        double x;
        double y;
    };
    // Each result is the top-left corner of a 360 by 480 banner. On the scaled monitor,
    // bottom-right is 1280-360 = 920 and 720-480 = 240, and center is half of each. Names match
    // exactly, so an upper-case, empty or padded name falls back to center. On the offset monitor,
    // top-right is -1920+1920-360 = -360, and bottom-left sits at 300+1200-480 = 1020. With no
    // monitor, every position is 0, 0.
    const Case cases[] = {
        {scaled, "bottom-right", 920, 240},
        {scaled, "top-left", 0, 0},
        {scaled, "top-right", 920, 0},
        {scaled, "bottom-left", 0, 240},
        {scaled, "center", 460, 120},
        {scaled, "TOP-LEFT", 460, 120},
        {scaled, "", 460, 120},
        {scaled, "bottom-right ", 460, 120},
        {offset, "top-right", -360, 300},
        {offset, "bottom-left", -1920, 1020},
        {std::nullopt, "bottom-right", 0, 0},
    };
    for (const auto& c : cases) {
        const auto [x, y] = banner_position(c.monitor, c.position, 360, 480);
        EXPECT_DOUBLE_EQ(x, c.x) << c.position;
        EXPECT_DOUBLE_EQ(y, c.y) << c.position;
    }
}

class BannerWindowTest : public ::testing::Test {
protected:
    // Every test of this fixture gets the same primary monitor as the scaled case above, so the
    // expected positions match it.
    BannerWindowTest() { shell.set_primary_monitor(shell::MonitorGeometry{0, 0, 1920, 1080, 1.5}); }
    shell::fake::FakeShell shell;
};

TEST_F(BannerWindowTest, IsABorderlessWindowWithoutTaskbarEntryOrBridge) {
    create_ad_window(shell, BannerRequest{"https://ads.test/banner?id=1", "bottom-right", 360, 480, true});
    const auto window = shell.window("ad_banner");
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->options.url, "https://ads.test/banner?id=1");
    EXPECT_EQ(window->options.title, "");
    EXPECT_EQ(window->options.width, 360);
    EXPECT_EQ(window->options.height, 480);
    EXPECT_EQ(window->options.x, 920);
    EXPECT_EQ(window->options.y, 240);
    EXPECT_FALSE(window->options.decorations);
    EXPECT_FALSE(window->options.resizable);
    EXPECT_TRUE(window->options.skip_taskbar);
    EXPECT_TRUE(window->options.always_on_top);
    EXPECT_TRUE(window->options.visible);
    // A navigation handler must be installed; what it allows is checked in NavigationRules.
    EXPECT_TRUE(static_cast<bool>(window->navigation));
}

// The offer's numbers are taken as they come, but the window made from them fits on the primary monitor
// (1280 x 720 logical pixels here) and has at least one pixel each way.
TEST_F(BannerWindowTest, ItsSizeIsBoundedByTheMonitorAndOnePixel) {
    struct Case {
        double width;
        double height;
        double bounded_width;
        double bounded_height;
        double x;
        double y;
    };
    // Each size is clamped to between 1 and the logical monitor size, then centred. For example,
    // 5e9 becomes 1280 by 720 at 0, 0, and -100 becomes 1 by 1 at (1280-1)/2 = 639.5 and (720-1)/2
    // = 359.5. A width of 400.5 is kept and centred at (1280-400.5)/2 = 439.75.
    const Case cases[] = {
        {5e9, 5e9, 1280, 720, 0, 0},  {1281, 300, 1280, 300, 0, 210},      {-100, -100, 1, 1, 639.5, 359.5},
        {0, 480, 1, 480, 639.5, 120}, {400.5, 720, 400.5, 720, 439.75, 0},
    };
    for (const auto& c : cases) {
        // A fresh shell per case keeps the case's window the only one named ad_banner.
        shell::fake::FakeShell app;
        app.set_primary_monitor(shell::MonitorGeometry{0, 0, 1920, 1080, 1.5});
        create_ad_window(app, BannerRequest{"https://ads.test/banner", "center", c.width, c.height, true});
        const auto window = app.window("ad_banner");
        ASSERT_TRUE(window.has_value()) << c.width;
        EXPECT_EQ(window->options.width, c.bounded_width) << c.width;
        EXPECT_EQ(window->options.height, c.bounded_height) << c.height;
        EXPECT_EQ(window->options.x, c.x) << c.width;
        EXPECT_EQ(window->options.y, c.y) << c.height;
    }
    // Without a primary monitor only the lower bound holds.
    EXPECT_EQ(bounded_banner_size(std::nullopt, -5, 5e9), (std::pair<double, double>{1, 5e9}));
}

TEST_F(BannerWindowTest, AnAddressThatIsNotAWebAddressMakesNoWindow) {
    for (const char* url :
         {"not an address", "/relative", "javascript:alert(1)", "file:///tmp/x.html", "dirorida://zeroz"}) {
        // None of these addresses opens a banner, and the shell records no operation at all, as
        // the check after the loop confirms.
        create_ad_window(shell, BannerRequest{url, "center", 360, 480, true});
        EXPECT_FALSE(shell.has_window("ad_banner")) << url;
    }
    EXPECT_TRUE(shell.operations().empty());
}

TEST_F(BannerWindowTest, NavigationRules) {
    struct Case {
        const char* url;
        bool allowed;
        bool closes;
        bool opens;
    };
    const Case cases[] = {
        {"dirorida://zeroz", false, true, false},
        {"dirorida://zeroz/after?x=1", false, true, false},
        {"https://ads.test/ads/click/42?to=shop", false, true, true},
        {"http://ads.test/r/ads/click/1", false, true, true},
        {"file:///home/user/ads/click/x.html", false, true, false},
        {"javascript:location='/ads/click/'", false, true, false},
        {"https://ads.test/banner/page2", true, false, false},
        {"about:blank", true, false, false},
    };
    for (const auto& c : cases) {
        shell::fake::FakeShell app;
        create_ad_window(app, BannerRequest{"https://ads.test/banner", "center", 360, 480, true});
        ASSERT_TRUE(app.has_window("ad_banner"));
        EXPECT_EQ(app.window("ad_banner")->navigation(c.url), c.allowed) << c.url;
        EXPECT_EQ(!app.has_window("ad_banner"), c.closes) << c.url;
        EXPECT_EQ(app.opened_urls(), c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{})
            << c.url;
    }
}

TEST_F(BannerWindowTest, ClosingWithoutABannerDoesNothing) {
    // With no banner open, the close request answers false and asks nothing of the shell.
    EXPECT_FALSE(ad_banner_navigation(shell, "dirorida://zeroz"));
    EXPECT_TRUE(shell.operations().empty());
}

}  // namespace
}  // namespace nivolet::online
