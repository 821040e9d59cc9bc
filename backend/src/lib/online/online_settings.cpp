/*
 * Builds the service settings from the build's configured constants, and returns none when the
 * configured origin is empty, which leaves the online services off.
 */
#include "lib/online/online_settings.h"

#include "config/online_service.h"

namespace nivolet::online {

std::optional<ServiceSettings> built_in_service_settings() {
    if (config::kServiceOrigin.empty()) return std::nullopt;
    return ServiceSettings{std::string(config::kServiceOrigin), std::string(config::kProductKey),
                           std::string(config::kUpdateAppId)};
}

}  // namespace nivolet::online
