/*
 * Builds the window-state settings for start-up; size and position are remembered for every window
 * except the three listed in not_restored.
 */
#include "lib/app/window_state_settings.h"

#include "lib/online/ad_banner.h"

namespace nivolet::app {

shell::WindowStateSettings startup_window_state_settings() {
    shell::WindowStateSettings settings;
    settings.flags = shell::kStateSize | shell::kStatePosition;
    settings.file_name = std::string(shell::kDefaultStateFileName);
    settings.not_restored = {"settings", std::string(online::kAdBannerLabel), "update"};
    return settings;
}

}  // namespace nivolet::app
