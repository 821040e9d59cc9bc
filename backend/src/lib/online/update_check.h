#pragma once

#include <chrono>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>

#include "lib/online/online_settings.h"
#include "platform/http.h"
#include "shell/invoke.h"

namespace nivolet::online {

// origin + "/api/v1/updates/check?app={id}&platform=win-x64&current={version}".
std::string update_check_url(const ServiceSettings& settings);

// The service's reply as one JSON value of any kind, members in the order sent; or the client's failure
// text, or "Failed to read JSON: {}".
std::expected<nlohmann::ordered_json, std::string> fetch_update_json(platform::HttpClient& http,
                                                                     const std::string& url,
                                                                     std::chrono::milliseconds timeout);

// The body of `check_update`: asks the service, logs the outcome and answers the reply unchanged.
shell::Reply check_update(platform::HttpClient& http, const ServiceSettings& settings,
                          std::chrono::milliseconds timeout);

}  // namespace nivolet::online
