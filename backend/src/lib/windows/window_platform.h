#pragma once

#include <functional>

#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/system.h"

namespace nivolet::windows {

// Starts `body` on a thread of its own that nobody joins.
using ThreadStarter = std::function<void(std::function<void()> body)>;

void start_detached_thread(std::function<void()> body);

// The platform the window rules run on, as the composition root binds it.
struct WindowPlatform {
    platform::WindowApi& windows;
    platform::DwmApi& dwm;
    platform::MonitorApi& monitors;
    platform::AppBarApi& app_bar;
    platform::MenuApi& menus;
    platform::IconApi& icons;
    platform::SubclassApi& subclasses;
    platform::ProcessApi& processes;
    platform::MessageApi& messages;
    platform::ClockApi& clock;
    ThreadStarter start_thread = start_detached_thread;
};

}  // namespace nivolet::windows
