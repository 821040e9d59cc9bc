#pragma once

#include <optional>
#include <vector>

#include "config/assets.h"
#include "config/capability.h"
#include "shell/shell.h"
#include "shell/tray.h"

namespace nivolet::config {

// Everything about the program that is fixed when it is built. Read-only once made.
struct AppContext {
    std::vector<shell::WindowOptions> windows;  // created at start, in this order
    Capability capability;
    std::optional<shell::RgbaIcon> default_icon;
    AssetProvider assets;
};

// Takes over the asset provider. No content security policy is configured, so no script hashes are kept.
AppContext build_app_context(AssetProvider assets);

}  // namespace nivolet::config
