/*
 * Runs a real X server with two monitors through X11TestDesktop and docks a bar window on each
 * monitor in turn, using the Windows-style docking code on top of the Linux binding. Each Docking
 * row gives the bar's start geometry and what must follow: its docked rectangle, its
 * _NET_WM_STRUT_PARTIAL items, the work areas the binding reports for both monitors and the single
 * work area openbox publishes. Rows run in order on one desktop, and each bar is removed before
 * the next row, so every row starts with nothing reserved. The appbar table's holder and the
 * reserve log line are checked too, and they are kept whether or not a strut could be written.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "lib/windows/appbar.h"
#include "lib/windows/appbar_table.h"
#include "lib/windows/docking.h"
#include "lib/windows/dpi_scaling.h"
#include "platform/linux/linux_clock.h"
#include "platform/linux/linux_desktop.h"
#include "platform/linux/linux_messages.h"
#include "platform/linux/x11_test_desktop.h"
#include "platform/win32_constants.h"
#include "support/log_fixture.h"
#include "support/log_messages.h"

// Docking on a screen of two monitors, stacked or side by side. Struts count from the screen's edges, so
// the top of the lower of two stacked monitors is an edge no strut can reserve alone.
namespace nivolet::platform::linux_binding {
namespace {

using ::testing::Contains;
using testing::TestMonitor;
using testing::X11TestDesktop;

// One bar docked on one monitor, with every figure that must hold once it is docked.
struct Docking {
    std::string monitor;
    std::string start;  // the bar's geometry before it docks
    Rect docked;
    // Items follow the _NET_WM_STRUT_PARTIAL order: left, right, top and bottom thicknesses, then
    // the start and end pairs for the left, right, top and bottom edges.
    std::vector<std::uint32_t> strut;  // empty: nothing reserved
    Rect work_area;
    std::string other_monitor;
    // What the other monitor must keep; a strut that reaches past the bar's monitor would show up
    // here.
    Rect other_work_area;
    Rect window_manager_work_area;  // openbox's one figure for the whole screen
};

struct Layout {
    std::string name;
    std::vector<TestMonitor> monitors;
    std::vector<Docking> dockings;
};

// Lets gtest print a parameter by its name instead of its raw bytes.
void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

class X11DockingLayoutsTest : public ::testing::TestWithParam<Layout>,
                              protected nivolet::testing::LogFixture {};

// Reads the first four _NET_WORKAREA items (x, y, width, height) into edges, so 0, 36, 1280, 988
// becomes {0, 36, 1280, 1024}. Fewer than four items give an empty Rect, which lets the caller's
// wait_until keep waiting.
Rect window_manager_work_area(X11TestDesktop& desktop) {
    const auto area = desktop.items(desktop.root(), "_NET_WORKAREA");
    if (area.size() < 4) return {};
    const auto v = [&](std::size_t i) { return static_cast<std::int32_t>(area[i]); };
    return Rect{v(0), v(1), v(0) + v(2), v(1) + v(3)};
}

TEST_P(X11DockingLayoutsTest, ABarDocksOnEitherMonitorAndReservesOnlyWhereAStrutCanKeepToIt) {
    const auto& layout = GetParam();
    X11TestDesktop desktop(layout.monitors);
    // The binding opens its own connection to the same Xvfb display, apart from the desktop's
    // observer connection.
    auto binding = LinuxDesktop::open(desktop.display_name()).value();
    LinuxMessages messages;
    LinuxClock clock;
    const windows::WindowPlatform platform{
        binding->windows(), binding->dwm(),      binding->monitors(),  binding->appbar(), binding->menus(),
        binding->icons(),   binding->subclass(), binding->processes(), messages,          clock};
    auto& monitors = binding->monitors();
    // The test takes a monitor's handle to be the atom of its XRandR name, so a name from the
    // layout maps straight to what the binding returns.
    const auto monitor_named = [&](const std::string& name) {
        return static_cast<Hmonitor>(desktop.atom(name));
    };
    const auto work_area = [&](const std::string& name) {
        // A handle the binding does not know yields a default MonitorInfo, so the comparison fails
        // instead of throwing.
        return monitors.get_monitor_info(monitor_named(name)).value_or(MonitorInfo{}).work;
    };

    windows::AppbarTable table;
    for (const auto& docking : layout.dockings) {
        SCOPED_TRACE(docking.monitor);
        const auto bar =
            desktop.start_client({"--title", "bar", "--geometry", docking.start, "--undecorated"});
        // The start geometry must put the bar on the row's monitor, or the rest of the row would
        // check the wrong edge.
        ASSERT_EQ(monitors.monitor_from_window(bar, kMonitorDefaultToNearest),
                  monitor_named(docking.monitor));
        ASSERT_TRUE(windows::dock_to_side(platform, table, bar, "full", windows::kBarHeight));

        EXPECT_EQ(binding->windows().get_window_rect(bar), docking.docked);
        EXPECT_EQ(desktop.items(bar, "_NET_WM_STRUT_PARTIAL"), docking.strut);
        EXPECT_EQ(work_area(docking.monitor), docking.work_area);
        EXPECT_EQ(work_area(docking.other_monitor), docking.other_work_area);
        // Openbox updates _NET_WORKAREA in its own time, so this waits on it, while the binding's
        // own figures above are read at once.
        EXPECT_TRUE(desktop.wait_until(
            [&] { return window_manager_work_area(desktop) == docking.window_manager_work_area; }));
        // The table and the log line stay as the rules keep them, reserved or not.
        EXPECT_EQ(table.holder(monitor_named(docking.monitor)), Hwnd{bar});
        EXPECT_THAT(
            nivolet::testing::logged_messages(*this),
            Contains(fmt::format("[INFO] appbar reserve ctrl={} mon={} thick=36 rcWork.top {}->{}", bar,
                                 monitor_named(docking.monitor), docking.docked.top, docking.work_area.top)));
        // Removing the bar clears its strut, so the next row starts on an empty screen.
        windows::appbar_remove(platform, table, bar);
        EXPECT_TRUE(desktop.items(bar, "_NET_WM_STRUT_PARTIAL").empty());
    }
}

const std::vector<std::uint32_t> kNoStrut{};

// The lower monitor's top lies 512 below the screen's top. A top strut there would have to be 548
// thick and would cover the whole upper monitor. So the bar docks at y 512 with no strut, its
// monitor keeps {0, 512, 1280, 1024}, and the log line reads rcWork.top 512->512.
const Layout kStacked{.name = "stacked",
                      .monitors = {{"upper", 0, 0, 1280, 512}, {"lower", 0, 512, 1280, 512}},
                      .dockings = {
                          {.monitor = "lower",
                           .start = "900x36+100+700",
                           .docked = {0, 512, 1280, 548},
                           .strut = kNoStrut,
                           .work_area = {0, 512, 1280, 1024},
                           .other_monitor = "upper",
                           .other_work_area = {0, 0, 1280, 512},
                           .window_manager_work_area = {0, 0, 1280, 1024}},
                          {.monitor = "upper",
                           .start = "900x36+100+100",
                           .docked = {0, 0, 1280, 36},
                           .strut = {0, 0, 36, 0, 0, 0, 0, 0, 0, 1279, 0, 0},
                           .work_area = {0, 36, 1280, 512},
                           .other_monitor = "lower",
                           .other_work_area = {0, 512, 1280, 1024},
                           .window_manager_work_area = {0, 36, 1280, 1024}},
                      }};

// Side by side, a top strut can be limited to one monitor's columns: 640 to 1279 for the right and
// 0 to 639 for the left. The other monitor then keeps its whole area, while openbox's single
// figure still drops to 36.
const Layout kSideBySide{.name = "side_by_side",
                         .monitors = {{"left", 0, 0, 640, 1024}, {"right", 640, 0, 640, 1024}},
                         .dockings = {
                             {.monitor = "right",
                              .start = "500x36+700+300",
                              .docked = {640, 0, 1280, 36},
                              .strut = {0, 0, 36, 0, 0, 0, 0, 0, 640, 1279, 0, 0},
                              .work_area = {640, 36, 1280, 1024},
                              .other_monitor = "left",
                              .other_work_area = {0, 0, 640, 1024},
                              .window_manager_work_area = {0, 36, 1280, 1024}},
                             {.monitor = "left",
                              .start = "500x36+50+300",
                              .docked = {0, 0, 640, 36},
                              .strut = {0, 0, 36, 0, 0, 0, 0, 0, 0, 639, 0, 0},
                              .work_area = {0, 36, 640, 1024},
                              .other_monitor = "right",
                              .other_work_area = {640, 0, 1280, 1024},
                              .window_manager_work_area = {0, 36, 1280, 1024}},
                         }};

// Each instance is named after its layout, stacked or side_by_side.
INSTANTIATE_TEST_SUITE_P(TwoMonitors, X11DockingLayoutsTest, ::testing::Values(kStacked, kSideBySide),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace nivolet::platform::linux_binding
