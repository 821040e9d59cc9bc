#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "lib/online/online_platform.h"
#include "shell/shell.h"

// The one-time banner: one request per data folder, and a window without bridge for an offer.
namespace nivolet::online {

inline constexpr std::string_view kAdRequestedFileName = "ad_requested";
inline constexpr std::string_view kAdBannerLabel = "ad_banner";
inline constexpr std::string_view kAdCloseAddress = "dirorida://zeroz";
inline constexpr std::string_view kAdClickThroughMark = "/ads/click/";
inline constexpr double kDefaultBannerWidth = 360;
inline constexpr double kDefaultBannerHeight = 480;

// What the request thread hands to the main thread.
struct BannerRequest {
    std::string url;
    std::string position = "center";
    double width = kDefaultBannerWidth;
    double height = kDefaultBannerHeight;
    bool always_on_top = true;
};

// The offer a reply makes: `show` literally true and `url` a non-empty string; absent otherwise.
std::optional<BannerRequest> banner_request_from_reply(const nlohmann::json& reply);

// origin + "/api/v1/ads/serve?key={key}&client_id={id}", values percent-encoded.
std::string ad_request_url(const ServiceSettings& settings, std::string_view client_id);

// The banner's size as its window takes it, in logical pixels: the offer's, but at least one pixel and
// never larger than the primary monitor.
std::pair<double, double> bounded_banner_size(const std::optional<shell::MonitorGeometry>& monitor,
                                              double width, double height);

// Where the banner goes, in logical pixels: a corner of the primary monitor, or its centre for any other
// position text; the origin when there is no primary monitor.
std::pair<double, double> banner_position(const std::optional<shell::MonitorGeometry>& monitor,
                                          std::string_view position, double width, double height);

// Creates the banner window, or nothing when the address is not an http or https address. Main thread.
void create_ad_window(shell::Shell& app, const BannerRequest& request);

// Decides one navigation of the banner: the close address and click-throughs close it and are refused;
// a click-through is opened in the default browser only when it is an http or https address.
bool ad_banner_navigation(shell::Shell& app, const std::string& url);

// Asks the banner window to close, when it exists.
void close_ad_window(shell::Shell& app);

// Writes the marker, then fetches the offer on a thread of its own; nothing the second time, and nothing,
// the marker included, in a build without a service.
void request_ad_once(const OnlinePlatform& platform, shell::Shell& app, const std::string& client_id);

}  // namespace nivolet::online
