#pragma once

#include <chrono>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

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

inline constexpr std::string_view kNoServiceLine = "check_update: this build has no online service";

// The body of `check_update`: asks the service, logs the outcome and answers the reply unchanged. A build
// without a service asks nothing and answers that there is no update, which the update page takes as
// it takes the service's own answer.
shell::Reply check_update(platform::HttpClient& http, const std::optional<ServiceSettings>& settings,
                          std::chrono::milliseconds timeout);

}  // namespace nivolet::online
