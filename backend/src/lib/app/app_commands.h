#pragma once

#include "lib/app/dispatcher.h"

namespace nivolet::app {

// The commands of the application shell itself.
void provide_app_commands(Dispatcher& dispatcher);

}  // namespace nivolet::app
