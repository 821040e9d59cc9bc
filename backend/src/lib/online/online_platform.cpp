#include "lib/online/online_platform.h"

#include <system_error>
#include <thread>

namespace nivolet::online {

void start_detached_thread(std::function<void()> body) {
    try {
        std::thread(std::move(body)).detach();
    } catch (const std::system_error&) {
        // Online work never changes what the user sees: an event or offer that cannot start is dropped.
    }
}

}  // namespace nivolet::online
