/*
 * Assembles the fixed description of the program from the configured windows, capability and icon,
 * keeping the given assets.
 */
#include "config/app_context.h"

#include "config/default_icon.h"
#include "config/windows.h"

namespace nivolet::config {

AppContext build_app_context(AssetProvider assets) {
    AppContext context;
    context.windows = configured_windows();
    context.capability = default_capability();
    context.default_icon = default_window_icon();
    context.assets = assets;
    return context;
}

}  // namespace nivolet::config
