#include "lib/online/online_settings.h"

#include "config/online_service.h"

namespace nivolet::online {

ServiceSettings built_in_service_settings() {
    return ServiceSettings{std::string(config::kServiceOrigin), std::string(config::kProductKey),
                           std::string(config::kUpdateAppId)};
}

}  // namespace nivolet::online
