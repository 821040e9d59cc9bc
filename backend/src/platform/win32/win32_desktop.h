#pragma once

#include "platform/win32/win32_app_bar.h"
#include "platform/win32/win32_dwm.h"
#include "platform/win32/win32_icons.h"
#include "platform/win32/win32_menus.h"
#include "platform/win32/win32_messages.h"
#include "platform/win32/win32_monitors.h"
#include "platform/win32/win32_processes.h"
#include "platform/win32/win32_subclasses.h"
#include "platform/win32/win32_windows.h"

namespace nivolet::platform::win32 {

// Every desktop binding the window rules need, for the composition root to hand out.
struct Win32Desktop {
    Win32Windows windows;
    Win32Dwm dwm;
    Win32Monitors monitors;
    Win32AppBar app_bar;
    Win32Menus menus;
    Win32Icons icons;
    Win32Subclasses subclasses;
    Win32Processes processes;
    Win32Messages messages;
};

}  // namespace nivolet::platform::win32
