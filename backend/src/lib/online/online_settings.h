#pragma once

#include <chrono>
#include <optional>
#include <string>

// What the online services are reached with: the build's settings and the time each exchange may take.
namespace nivolet::online {

struct ServiceSettings {
    std::string origin;  // one https origin for the update, telemetry and banner paths
    std::string product_key;
    std::string update_app_id;
};

// The settings the program was built with; none for a build without online services, which then sends
// nothing and looks no name up.
std::optional<ServiceSettings> built_in_service_settings();

// One time-out for each whole exchange.
struct Deadlines {
    std::chrono::milliseconds update_check = std::chrono::seconds(8);
    std::chrono::milliseconds installer_download = std::chrono::seconds(180);
    std::chrono::milliseconds telemetry_start_event = std::chrono::seconds(8);
    std::chrono::milliseconds telemetry_exit_event = std::chrono::seconds(3);
    std::chrono::milliseconds ad_request = std::chrono::seconds(6);
};

inline constexpr std::string_view kUpdateCheckPath = "/api/v1/updates/check";
inline constexpr std::string_view kTelemetryPath = "/api/v1/telemetry/events";
inline constexpr std::string_view kAdServePath = "/api/v1/ads/serve";

// The platform texts the services expect, the same on every platform the program is built for.
inline constexpr std::string_view kUpdatePlatform = "win-x64";
inline constexpr std::string_view kTelemetryOs = "windows";
inline constexpr std::string_view kTelemetryArch = "x86_64";

}  // namespace nivolet::online
