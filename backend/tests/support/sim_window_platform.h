#pragma once

#include <mutex>
#include <thread>
#include <vector>

#include "lib/windows/window_platform.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_icons.h"
#include "platform/sim/sim_menus.h"
#include "platform/sim/sim_messages.h"
#include "platform/sim/sim_processes.h"
#include "platform/win32_constants.h"

namespace nivolet::testing {

// The window rules' whole platform, simulated. Threads the rules start are kept so that a test can wait
// for them to end.
class SimWindowPlatform {
public:
    SimWindowPlatform() {
        // The texts are looked up by result code, as FormatMessageW finds them for 0x8007xxxx.
        messages.set(0x80070578, u"Invalid window handle.\r\n");
        messages.set(0x80070005, u"Access is denied.\r\n");
    }
    ~SimWindowPlatform() { join_threads(); }
    SimWindowPlatform(const SimWindowPlatform&) = delete;
    SimWindowPlatform& operator=(const SimWindowPlatform&) = delete;

    windows::WindowPlatform platform() {
        return {desktop,
                desktop,
                desktop,
                desktop,
                menus,
                icons,
                desktop,
                processes,
                messages,
                clock,
                [this](std::function<void()> body) {
                    const std::lock_guard lock(threads_mutex_);
                    threads_.emplace_back(std::move(body));
                    ++started_;
                }};
    }

    // Every thread started so far, joined or not.
    std::size_t threads_started() {
        const std::lock_guard lock(threads_mutex_);
        return started_;
    }

    void join_threads() {
        std::vector<std::thread> threads;
        {
            const std::lock_guard lock(threads_mutex_);
            threads.swap(threads_);
        }
        for (auto& thread : threads) thread.join();
    }

    platform::sim::SimDesktop desktop;
    platform::sim::SimProcesses processes;
    platform::sim::SimIcons icons;
    platform::sim::SimMenus menus;
    platform::sim::SimMessages messages;
    platform::sim::SimClock clock;

private:
    std::mutex threads_mutex_;
    std::vector<std::thread> threads_;
    std::size_t started_ = 0;
};

}  // namespace nivolet::testing
