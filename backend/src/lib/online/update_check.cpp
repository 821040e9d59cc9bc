/*
 * Builds the update-check address from the service settings, fetches the reply through the given
 * HTTP client and parses it into an order-keeping JSON value. check_update runs those steps with
 * logging. A build without service settings sends nothing and answers a fixed "no update" object.
 * A transport or parse failure comes back as error text, logged at ERROR level. A parsed reply is
 * returned whole, and only two of its members are read, for the log line.
 */
#include "lib/online/update_check.h"

#include <fmt/format.h>

#include "common/text/bounded_json.h"
#include "config/identity.h"
#include "lib/online/query_value.h"
#include "logger/log_writer.h"
#include "platform/utf.h"

namespace nivolet::online {

std::string update_check_url(const ServiceSettings& settings) {
    // Only the app id and the version are percent-encoded; the origin, path and platform constant
    // go in as they stand.
    return fmt::format("{}{}?app={}&platform={}&current={}", settings.origin, kUpdateCheckPath,
                       percent_encode_query_value(settings.update_app_id), kUpdatePlatform,
                       percent_encode_query_value(config::kVersion));
}

std::expected<nlohmann::ordered_json, std::string> fetch_update_json(platform::HttpClient& http,
                                                                     const std::string& url,
                                                                     std::chrono::milliseconds timeout) {
    const auto reply = http.send(
        platform::HttpRequest{platform::HttpMethod::get, url, {}, {}, timeout, platform::KeepBody{}});
    // Transport failures pass through with the client's own text and no prefix, so only parse
    // failures carry "Failed to read JSON".
    if (!reply) return std::unexpected(reply.error());
    auto value = text::read_bounded_json<nlohmann::ordered_json>(reply->body);
    // The reader quotes the bytes it stopped at, which need not be UTF-8.
    if (!value)
        return std::unexpected(fmt::format("Failed to read JSON: {}", platform::utf8_lossy(value.error())));
    return value;
}

namespace {

// The two members the back end itself reads, for its log line only.
std::string result_line(const nlohmann::ordered_json& value) {
    // The defaults keep the log line well formed for a reply that is not an object, lacks a member
    // or has the wrong type: {"update_available":"yes"} logs available=false version=?.
    bool available = false;
    std::string version = "?";
    if (value.is_object()) {
        const auto flag = value.find("update_available");
        available = flag != value.end() && flag->is_boolean() && flag->get<bool>();
        const auto text = value.find("version");
        if (text != value.end() && text->is_string()) version = text->get<std::string>();
    }
    return fmt::format("check_update result: available={} version={}", available, version);
}

}  // namespace

shell::Reply check_update(platform::HttpClient& http, const std::optional<ServiceSettings>& settings,
                          std::chrono::milliseconds timeout) {
    if (!settings) {
        logger::write_log("INFO", kNoServiceLine);
        return nlohmann::ordered_json{{"update_available", false}};
    }
    logger::write_log("INFO", fmt::format("check_update current={}", config::kVersion));
    auto value = fetch_update_json(http, update_check_url(*settings), timeout);
    if (!value) {
        logger::write_log("ERROR", fmt::format("check_update failed: {}", value.error()));
        return std::unexpected(value.error());
    }
    logger::write_log("INFO", result_line(*value));
    // The reply is moved out, not copied; `value` is not read after this.
    return std::move(*value);
}

}  // namespace nivolet::online
