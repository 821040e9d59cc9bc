/*
 * Drives the binding's monitor and appbar calls against a live X desktop with one 1280 x 1024
 * monitor. Monitor lookups are checked by point and by window under the Win32 default flags. The
 * appbar tests send ABM_NEW, ABM_QUERYPOS, ABM_SETPOS and ABM_REMOVE through sh_app_bar_message.
 * Each one then compares three things: the bar's _NET_WM_STRUT_PARTIAL, the binding's work area,
 * which must change at once, and openbox's _NET_WORKAREA, which follows later. Each test has its
 * own server, so no reservation carries over.
 */
#include <gtest/gtest.h>

#include "lib/errors/error_text.h"
#include "platform/linux/linux_desktop.h"
#include "platform/linux/linux_messages.h"
#include "platform/linux/x11_test_desktop.h"
#include "platform/win32_constants.h"

namespace nivolet::platform::linux_binding {
namespace {

using testing::X11TestDesktop;

constexpr Rect kScreen{0, 0, 1280, 1024};
// MONITORINFOF_PRIMARY, the flag expected on the one monitor.
constexpr std::uint32_t kPrimary = 1;

class X11MonitorsTest : public ::testing::Test {
protected:
    // With one monitor, any point on the screen gives its handle.
    Hmonitor only_monitor() {
        return binding->monitors().monitor_from_point({10, 10}, kMonitorDefaultToNearest);
    }
    // value() throws if the handle is unknown, which fails the test.
    Rect work_area() { return binding->monitors().get_monitor_info(only_monitor()).value().work; }
    // The window manager's own work area of the current desktop.
    Rect window_manager_work_area() {
        const auto area = desktop.items(desktop.root(), "_NET_WORKAREA");
        if (area.size() < 4) return {};
        const auto v = [&](std::size_t i) { return static_cast<std::int32_t>(area[i]); };
        return Rect{v(0), v(1), v(0) + v(2), v(1) + v(3)};
    }
    // Builds the data for a bar on the top edge that asks for rc.
    AppBarData top_strip(xcb_window_t bar, Rect rc) {
        return AppBarData{kAppBarDataSize, static_cast<Hwnd>(bar), kWmApp + 0x51, kAbeTop, rc, 0};
    }
    std::uint64_t send(std::uint32_t message, AppBarData& data) {
        return binding->appbar().sh_app_bar_message(message, data);
    }

    X11TestDesktop desktop;
    std::unique_ptr<LinuxDesktop> binding = LinuxDesktop::open(desktop.display_name()).value();
};

TEST_F(X11MonitorsTest, TheScreenIsOnePrimaryMonitor) {
    const auto window = desktop.start_client({"--geometry", "300x200+100+100"});
    auto& monitors = binding->monitors();
    const auto monitor = monitors.monitor_from_window(window, kMonitorDefaultToNearest);
    ASSERT_NE(monitor, 0);
    const auto info = monitors.get_monitor_info(monitor);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->monitor, kScreen);
    EXPECT_EQ(info->work, kScreen);
    EXPECT_EQ(info->flags, kPrimary);

    struct Case {
        Point point;
        std::uint32_t flags;
        Hmonitor expected;
    };
    // A point far off the screen still maps to the one monitor under the nearest and primary
    // defaults, and to 0 under MONITOR_DEFAULTTONULL.
    const std::vector<Case> cases{
        {{640, 512}, kMonitorDefaultToNearest, monitor},
        {{5000, -300}, kMonitorDefaultToNearest, monitor},
        {{5000, -300}, 0 /* MONITOR_DEFAULTTONULL */, 0},
        {{5000, -300}, 1 /* MONITOR_DEFAULTTOPRIMARY */, monitor},
    };
    for (const auto& c : cases) EXPECT_EQ(monitors.monitor_from_point(c.point, c.flags), c.expected);

    LinuxMessages messages;
    // An unknown handle fails with an error whose text names it as invalid.
    const auto missing = monitors.get_monitor_info(monitor + 12345);
    ASSERT_FALSE(missing);
    EXPECT_EQ(errors::win32_error_text(messages, missing.error()), "Invalid monitor handle. (0x800705B5)");
}

TEST_F(X11MonitorsTest, ATopStripReservesAtOnceAndTheWindowManagerFollows) {
    const auto bar = desktop.start_client({"--geometry", "1280x36+0+0"});
    auto data = top_strip(bar, {0, 0, 1280, 36});
    EXPECT_EQ(send(kAbmNew, data), 1u);
    EXPECT_EQ(send(kAbmNew, data), 0u);  // already registered
    // Nothing else reserves the top, so the query leaves the rectangle as asked.
    EXPECT_EQ(send(kAbmQueryPos, data), 1u);
    EXPECT_EQ(data.rc, (Rect{0, 0, 1280, 36}));
    EXPECT_EQ(send(kAbmSetPos, data), 1u);

    // Top thickness 36 over columns 0 to 1279: rc's right edge 1280 is exclusive, so the last
    // column is 1279.
    const std::vector<std::uint32_t> strut{0, 0, 36, 0, 0, 0, 0, 0, 0, 1279, 0, 0};
    EXPECT_EQ(desktop.items(bar, "_NET_WM_STRUT_PARTIAL"), strut);
    // Read back at once, before the window manager has caught up.
    EXPECT_EQ(work_area(), (Rect{0, 36, 1280, 1024}));
    EXPECT_TRUE(desktop.wait_until([&] { return window_manager_work_area() == Rect{0, 36, 1280, 1024}; }));

    // Removal needs only the size and the window.
    AppBarData removal{kAppBarDataSize, static_cast<Hwnd>(bar), 0, 0, {}, 0};
    EXPECT_EQ(send(kAbmRemove, removal), 1u);
    EXPECT_TRUE(desktop.items(bar, "_NET_WM_STRUT_PARTIAL").empty());
    EXPECT_EQ(work_area(), kScreen);
    EXPECT_TRUE(desktop.wait_until([&] { return window_manager_work_area() == kScreen; }));
}

TEST_F(X11MonitorsTest, AHalfWidthStripCoversOnlyItsRange) {
    const auto bar = desktop.start_client({"--geometry", "640x36+640+0"});
    // rc is 45 tall while the window is 36, and the strut follows rc rather than the window.
    auto data = top_strip(bar, {640, 0, 1280, 45});
    ASSERT_EQ(send(kAbmNew, data), 1u);
    ASSERT_EQ(send(kAbmSetPos, data), 1u);
    const std::vector<std::uint32_t> strut{0, 0, 45, 0, 0, 0, 0, 0, 640, 1279, 0, 0};
    EXPECT_EQ(desktop.items(bar, "_NET_WM_STRUT_PARTIAL"), strut);
    EXPECT_EQ(work_area().top, 45);
}

TEST_F(X11MonitorsTest, TheQueryMovesTheStripBelowAnotherClientsReservation) {
    // A dock from another client already reserves the top 20 pixels.
    desktop.start_client({"--type", "DOCK", "--geometry", "1280x20+0+0", "--strut-top", "20"});
    EXPECT_EQ(work_area().top, 20);
    const auto bar = desktop.start_client({"--geometry", "1280x36+0+40"});
    auto data = top_strip(bar, {0, 0, 1280, 36});
    ASSERT_EQ(send(kAbmNew, data), 1u);
    ASSERT_EQ(send(kAbmQueryPos, data), 1u);
    // The query moves the strip below that reservation and keeps its 36-pixel height.
    EXPECT_EQ(data.rc, (Rect{0, 20, 1280, 56}));
    // Bottom is set again from the returned top, so the strip asked for stays 36 tall.
    data.rc.bottom = data.rc.top + 36;
    ASSERT_EQ(send(kAbmSetPos, data), 1u);
    // A top strut counts from the screen's top, so 56 covers both reservations and the work area
    // starts at 56.
    EXPECT_EQ(work_area().top, 56);
    EXPECT_TRUE(desktop.wait_until([&] { return window_manager_work_area().top == 56; }));
}

TEST_F(X11MonitorsTest, MessagesForNoWindowOrAnUnregisteredBarDoNothing) {
    const auto bar = desktop.start_client({});
    // This id names no window on the display, so ABM_NEW refuses it.
    auto missing = top_strip(0x7fffff01, {0, 0, 1280, 36});
    EXPECT_EQ(send(kAbmNew, missing), 0u);
    auto unregistered = top_strip(bar, {0, 0, 1280, 36});
    // ABM_SETPOS without ABM_NEW first is refused and writes no strut.
    EXPECT_EQ(send(kAbmSetPos, unregistered), 0u);
    EXPECT_TRUE(desktop.items(bar, "_NET_WM_STRUT_PARTIAL").empty());
    EXPECT_EQ(work_area(), kScreen);
}

}  // namespace
}  // namespace nivolet::platform::linux_binding
