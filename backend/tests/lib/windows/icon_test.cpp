/*
 * Checks the path from a file path to a PNG data URL for its icon. The simulated shell hands out
 * an icon with patterned BGRA pixels, extraction converts them to RGBA and encodes them, and
 * decode_data_url reverses the base64 and PNG steps so the tests can compare pixels. Other tests
 * pin the order of the platform calls and require every handle taken to be released on each
 * failure path. The rest cover how get_icon's per-path cache stores both answers and refusals.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "lib/text/base64.h"
#include "lib/windows/icon_cache.h"
#include "lib/windows/icon_extraction.h"
#include "lib/windows/icon_pixels.h"
#include "support/png_decode.h"
#include "support/sim_window_platform.h"

namespace nivolet::windows {
namespace {

using platform::sim::LiveHandles;
using platform::sim::SimIcon;

// Only URLs starting with exactly this prefix are decoded; anything else counts as not a PNG.
constexpr std::string_view kDataUrlPrefix = "data:image/png;base64,";

// A w x h icon whose pixel i is (blue i, green 2i, red 3i, alpha `alpha(i)`).
SimIcon patterned_icon(std::int32_t width, std::int32_t height, std::uint8_t (*alpha)(std::size_t)) {
    // Bytes are appended four per pixel in blue, green, red, alpha order, and each channel wraps
    // modulo 256, so pixel 100 stores red 300 as 44.
    SimIcon icon{width, height, {}};
    for (std::size_t i = 0; i < static_cast<std::size_t>(width * height); ++i) {
        icon.bgra.insert(icon.bgra.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(2 * i),
                                           static_cast<std::uint8_t>(3 * i), alpha(i)});
    }
    return icon;
}

// Strips the prefix, base64-decodes the rest, then decodes the PNG; it answers nullopt if the
// prefix is missing or either decode fails.
std::optional<testing::DecodedImage> decode_data_url(const std::string& url) {
    if (!url.starts_with(kDataUrlPrefix)) return std::nullopt;
    const auto png = testing::base64_decode(url.substr(kDataUrlPrefix.size()));
    if (!png) return std::nullopt;
    return testing::decode_png(*png);
}

// The pairs are the standard RFC 4648 vectors. They cover two, one and no '=' of padding as the
// input length is 1, 2 or 0 modulo 3, and the last case produces the two non-alphanumeric letters
// '+' and '/'.
TEST(Base64, EncodesTheStandardVectors) {
    const struct {
        std::string bytes;
        std::string encoded;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"},
                 {"\xFB\xFF\xBF", "+/+/"}};
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(text::base64_encode(bytes), c.encoded) << c.bytes;
    }
}

// Blue and red trade places in each 4-byte pixel while green stays. Alpha is kept as given unless
// every pixel's alpha is zero, in which case all become 255, so a single alpha of 1 keeps the
// other pixel's zero. An empty buffer stays empty.
TEST(IconPixels, SwapsRedAndBlueAndMakesAnIconWithoutAlphaOpaque) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> bgra;
        std::vector<std::uint8_t> rgba;
    } cases[] = {
        {"some alpha", {1, 2, 3, 0, 4, 5, 6, 128, 7, 8, 9, 255}, {3, 2, 1, 0, 6, 5, 4, 128, 9, 8, 7, 255}},
        {"all alpha zero", {1, 2, 3, 0, 4, 5, 6, 0}, {3, 2, 1, 255, 6, 5, 4, 255}},
        {"one alpha of 1", {10, 20, 30, 0, 40, 50, 60, 1}, {30, 20, 10, 0, 60, 50, 40, 1}},
        {"no pixels", {}, {}},
    };
    for (const auto& c : cases) {
        // A copy, because icon_pixels_to_rgba converts the buffer in place.
        auto pixels = c.bgra;
        icon_pixels_to_rgba(pixels);
        EXPECT_EQ(pixels, c.rgba) << c.name;
    }
}

// gtest builds a new fixture for each TEST_F, so every test starts with no registered icons and an
// empty cache.
class IconTest : public ::testing::Test {
protected:
    testing::SimWindowPlatform sim;
    IconCache cache;
};

TEST_F(IconTest, ExtractionGivesAPngOfTheIconsSizeAndPixels) {
    // Even pixels get alpha 0 and odd ones 200; because some alpha is non-zero, the zeros must
    // survive unchanged.
    sim.icons.add_file_icon("C:\\app.exe", patterned_icon(32, 32, [](std::size_t i) {
                                return static_cast<std::uint8_t>(i % 2 == 0 ? 0 : 200);
                            }));
    const auto url = extract_icon(sim.icons, "C:\\app.exe");
    ASSERT_TRUE(url);
    const auto image = decode_data_url(*url);
    ASSERT_TRUE(image) << "not a PNG data URL";
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->height, 32);
    EXPECT_EQ(image->channels, 4);
    // These indices are the first pixel, one of the other parity, one on the second row and the
    // last. Pixel 1023 expects red 3069 mod 256 = 253, green 2046 mod 256 = 254 and blue 255.
    for (std::size_t i : {0u, 1u, 33u, 1023u}) {
        const std::uint8_t* px = &image->rgba[i * 4];
        EXPECT_EQ(px[0], static_cast<std::uint8_t>(3 * i)) << i;
        EXPECT_EQ(px[1], static_cast<std::uint8_t>(2 * i)) << i;
        EXPECT_EQ(px[2], static_cast<std::uint8_t>(i)) << i;
        EXPECT_EQ(px[3], i % 2 == 0 ? 0 : 200) << i;
    }
    // No handle from the shell or GDI may outlive the call.
    EXPECT_EQ(sim.icons.live(), LiveHandles{});
}

TEST_F(IconTest, AnIconWithoutAlphaComesOutOpaque) {
    sim.icons.add_file_icon("C:\\old.exe", patterned_icon(3, 2, [](std::size_t) { return std::uint8_t{0}; }));
    const auto image = decode_data_url(*extract_icon(sim.icons, "C:\\old.exe"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    // All six alphas were zero, so each must come out 255.
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(image->rgba[i * 4 + 3], 255) << i;
}

// Release runs in reverse of acquisition. The screen DC goes right after GetDIBits, then the
// colour and mask bitmaps from GetIconInfo, and the icon from SHGetFileInfoW last.
TEST_F(IconTest, EveryHandleIsReleasedInOrder) {
    sim.icons.add_file_icon("C:\\app.exe", patterned_icon(2, 2, [](std::size_t) { return std::uint8_t{9}; }));
    ASSERT_TRUE(extract_icon(sim.icons, "C:\\app.exe"));
    EXPECT_EQ(sim.icons.calls(),
              (std::vector<std::string>{"SHGetFileInfoW 0x100", "GetIconInfo", "GetObjectW", "GetDC screen",
                                        "GetDIBits", "ReleaseDC", "DeleteObject color", "DeleteObject mask",
                                        "DestroyIcon"}));
}

TEST_F(IconTest, EveryFailureGivesNoIconAndLeaksNothing) {
    // The monochrome case passes false as the fourth SimIcon member and the empty case a 0 x 0
    // bitmap. Neither makes a platform call fail, yet both must give no icon.
    const struct {
        const char* name;
        const char* failing_step;
        SimIcon icon;
        const char* path;
        std::string last_call;
    } cases[] = {
        {"no such file", nullptr, {}, "C:\\missing.exe", "SHGetFileInfoW 0x100"},
        {"invalid icon handle",
         "SHGetFileInfoW",
         {2, 2, std::vector<std::uint8_t>(16)},
         "C:\\a.exe",
         "SHGetFileInfoW 0x100"},
        {"icon info unreadable",
         "GetIconInfo",
         {2, 2, std::vector<std::uint8_t>(16)},
         "C:\\a.exe",
         "DestroyIcon"},
        {"pixels unreadable", "GetDIBits", {2, 2, std::vector<std::uint8_t>(16)}, "C:\\a.exe", "DestroyIcon"},
        {"monochrome icon", nullptr, {2, 2, {}, false}, "C:\\a.exe", "DestroyIcon"},
        {"empty colour bitmap", nullptr, {0, 0, {}}, "C:\\a.exe", "DestroyIcon"},
    };
    for (const auto& c : cases) {
        // Each case gets its own SimIcons so a failure set up for one step doesn't carry into the
        // next; the missing file is simply never registered.
        platform::sim::SimIcons icons;
        if (c.failing_step != nullptr) icons.fail(c.failing_step);
        if (std::string_view(c.path) != "C:\\missing.exe") icons.add_file_icon(c.path, c.icon);
        // Twenty tries check that repeated failures neither succeed nor pile up live handles.
        for (int i = 0; i < 20; ++i) EXPECT_FALSE(extract_icon(icons, c.path)) << c.name;
        EXPECT_EQ(icons.live(), LiveHandles{}) << c.name;
        // Once an icon handle exists, every failure ends with DestroyIcon; when SHGetFileInfoW
        // yields nothing, it is the only call made.
        EXPECT_EQ(icons.calls().back(), c.last_call) << c.name;
    }
}

// The second get_icon for the same path must come from the cache, leaving one SHGetFileInfoW call.
// A failed path is stored too, so registering its icon afterwards changes nothing and the count
// only rises to 2.
TEST_F(IconTest, TheCacheAnswersSuccessAndFailureWithoutASecondExtraction) {
    sim.icons.add_file_icon("C:\\app.exe", patterned_icon(2, 2, [](std::size_t) { return std::uint8_t{1}; }));
    const auto first = get_icon(sim.icons, cache, "C:\\app.exe");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->starts_with(kDataUrlPrefix));
    EXPECT_EQ(get_icon(sim.icons, cache, "C:\\app.exe"), first);
    EXPECT_EQ(sim.icons.file_info_calls(), 1u);

    EXPECT_FALSE(get_icon(sim.icons, cache, "C:\\gone.exe"));
    sim.icons.add_file_icon("C:\\gone.exe",
                            patterned_icon(2, 2, [](std::size_t) { return std::uint8_t{1}; }));
    EXPECT_FALSE(get_icon(sim.icons, cache, "C:\\gone.exe")) << "a cached failure stays a failure";
    EXPECT_EQ(sim.icons.file_info_calls(), 2u);
}

// Keys are compared with no case folding or trimming. The two spellings reach separate icons, and
// the trailing-space path fails but is still extracted once and cached, giving 3 calls and 3
// entries.
TEST_F(IconTest, PathsAreKeysExactlyAsSent) {
    sim.icons.add_file_icon("C:\\App.exe", patterned_icon(2, 2, [](std::size_t) { return std::uint8_t{1}; }));
    sim.icons.add_file_icon("c:\\app.exe", patterned_icon(2, 2, [](std::size_t) { return std::uint8_t{1}; }));
    EXPECT_TRUE(get_icon(sim.icons, cache, "C:\\App.exe"));
    EXPECT_TRUE(get_icon(sim.icons, cache, "c:\\app.exe"));
    EXPECT_FALSE(get_icon(sim.icons, cache, "C:\\App.exe "));
    EXPECT_EQ(sim.icons.file_info_calls(), 3u);
    std::size_t entries = 0;
    cache.with_lock([&](auto& table) { entries = table.size(); });
    EXPECT_EQ(entries, 3u);
}

// An empty path is answered before both extraction and the cache; entries starts at 1 to prove the
// callback really sets it to 0.
TEST_F(IconTest, AnEmptyPathAnswersNoneAndTouchesNothing) {
    EXPECT_FALSE(get_icon(sim.icons, cache, ""));
    EXPECT_EQ(sim.icons.file_info_calls(), 0u);
    std::size_t entries = 1;
    cache.with_lock([&](auto& table) { entries = table.size(); });
    EXPECT_EQ(entries, 0u);
}

// A callback that throws leaves the cache broken, and the exception reaches the caller. Later
// with_lock calls answer false without running their callback. get_icon then answers none without
// calling the shell, even for a registered icon.
TEST_F(IconTest, ABrokenCacheAnswersNoneWithoutExtracting) {
    sim.icons.add_file_icon("C:\\app.exe", patterned_icon(2, 2, [](std::size_t) { return std::uint8_t{1}; }));
    EXPECT_THROW(cache.with_lock([](auto&) { throw std::runtime_error("holder failed"); }),
                 std::runtime_error);
    bool reached = false;
    EXPECT_FALSE(cache.with_lock([&](auto&) { reached = true; }));
    EXPECT_FALSE(reached);

    EXPECT_FALSE(get_icon(sim.icons, cache, "C:\\app.exe"));
    EXPECT_EQ(sim.icons.file_info_calls(), 0u);
}

}  // namespace
}  // namespace nivolet::windows
