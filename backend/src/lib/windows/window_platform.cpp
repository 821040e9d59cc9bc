/*
 * Starts a body on a new std::thread and detaches it, so nothing ever joins it.
 */
#include "lib/windows/window_platform.h"

#include <thread>

namespace nivolet::windows {

void start_detached_thread(std::function<void()> body) { std::thread(std::move(body)).detach(); }

}  // namespace nivolet::windows
