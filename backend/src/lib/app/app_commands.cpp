#include "lib/app/app_commands.h"

#include "config/identity.h"

namespace nivolet::app {

// Installs app_version, which answers the compiled-in version text and reads no arguments.
void provide_app_commands(Dispatcher& dispatcher) {
    dispatcher.provide("app_version",
                       [](CommandCall&) -> shell::Reply { return std::string(config::kVersion); });
}

}  // namespace nivolet::app
