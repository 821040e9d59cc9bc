#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "lib/online/online_platform.h"

// Lifecycle reports to the telemetry service, with the consent file and the client id of the data folder.
namespace nivolet::online {

inline constexpr std::string_view kConsentFileName = "telemetry_consent";
inline constexpr std::string_view kClientIdFileName = "client_id";
inline constexpr std::string_view kInstallSentFileName = "install_sent";
inline constexpr std::string_view kLastVersionFileName = "last_version";

inline constexpr std::string_view kConsentGranted = "granted";
inline constexpr std::string_view kConsentDenied = "denied";
inline constexpr std::string_view kConsentUndecided = "undecided";

struct ClientId {
    std::string id;
    bool created = false;
};

// The 36-character lower-case form of a version-4 UUID (RFC 4122 variant) made from 16 random bytes.
std::string format_uuid_v4(std::array<std::uint8_t, 16> random);

// {"client_id":…,"events":[{"app_version","arch","locale","os","type"}]}, keys in sorted order.
nlohmann::json start_event_batch(std::string_view client_id, std::string_view type, std::string_view locale);
// {"client_id":…,"events":[{"app_version","meta":{"session_seconds"},"os","type":"exit"}]}.
nlohmann::json exit_event_batch(std::string_view client_id, std::uint64_t session_seconds);
// Compact UTF-8 JSON; bytes that are not UTF-8 are replaced.
std::string wire_form(const nlohmann::json& body);

class Telemetry {
public:
    explicit Telemetry(const OnlinePlatform& platform);

    // "granted", "denied" or "undecided"; never fails.
    std::string read_telemetry_consent() const;
    void write_telemetry_consent(bool enabled) const;
    // The id kept in the data folder, or a new one written there; never fails.
    ClientId get_or_create_client_id() const;

    // The install, launch and update events of a start, each on a thread of its own; nothing at all, no
    // file either, in a build without a service.
    void send_startup_events() const;
    // The exit event, on the calling thread, within its deadline; nothing without a service.
    void send_exit_event(std::uint64_t session_seconds) const;

    // The two commands.
    std::string telemetry_status() const { return read_telemetry_consent(); }
    void set_telemetry(bool enabled) const;

private:
    void send_telemetry_event(std::string_view type) const;
    std::filesystem::path data_file(std::string_view name) const;

    const OnlinePlatform& platform_;
};

// Posts the body with the product key and drops the outcome; the reply's body is never read.
void post_telemetry(platform::HttpClient& http, const ServiceSettings& settings, const nlohmann::json& body,
                    std::chrono::milliseconds timeout);

}  // namespace nivolet::online
