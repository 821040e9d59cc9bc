/*
 * Checks the tray that build_tray installs on a fake shell: its id, tooltip, optional icon and
 * three-item menu, what each menu choice does, and which icon events bring windows forward. The
 * fixture registers six windows and builds the tray once. Each test then drives the fake through
 * choose_tray_item or tray_icon_event. It compares the fake's operation log, sliced from the point
 * where the action began, with the exact sequence expected, and injected failures show which steps
 * keep going after an error.
 */
#include "lib/app/tray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/default_icon.h"
#include "shell/fake/fake_shell.h"

namespace nivolet::app {
namespace {

using shell::ButtonState;
using shell::MouseButton;
using shell::TrayIconEvent;

// Every test starts from the same six windows, all registered with 1 as their second argument, so
// the label alone decides how the tray treats each of them.
class TrayTest : public ::testing::Test {
protected:
    TrayTest() {
        for (const auto* label : {"main", "bar-k2x9", "bar-", "settings", "update", "ad_banner"}) {
            app.add_window(label, 1);
        }
        // The tray is built inside the constructor, so a failed build is reported as a non-fatal
        // expectation and every test still runs against whatever tray the fake then holds.
        EXPECT_TRUE(build_tray(app, config::default_window_icon()).has_value());
    }

    // Returns only the operations logged at or after index from; for example, with five entries
    // logged and from equal to 3, it returns the fourth and fifth.
    std::vector<std::string> operations_since(std::size_t from) {
        const auto all = app.operations();
        return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
    }

    shell::fake::FakeShell app;
};

// Menu order is fixed: index 0 is settings, 1 a new bar and 2 quit. The icon pixels must equal the
// default window icon byte for byte.
TEST_F(TrayTest, TheIconCarriesItsIdTooltipIconAndTheThreeItemsInOrder) {
    const auto tray = app.tray();
    ASSERT_TRUE(tray.has_value());
    EXPECT_EQ(tray->id, "nivolet-tray");
    EXPECT_EQ(tray->tooltip, "Nivolet");
    EXPECT_FALSE(tray->menu_on_left_click);
    ASSERT_TRUE(tray->icon.has_value());
    EXPECT_EQ(tray->icon->rgba, config::default_window_icon().rgba);
    ASSERT_EQ(tray->menu.size(), 3u);
    EXPECT_EQ(tray->menu[0].id, "tray_settings");
    EXPECT_EQ(tray->menu[0].text, "\uC124\uC815 \uC5F4\uAE30");
    EXPECT_EQ(tray->menu[1].id, "tray_newbar");
    EXPECT_EQ(tray->menu[1].text, "\uC0C8 Nivolet \uCC3D");
    EXPECT_EQ(tray->menu[2].id, "tray_quit");
    EXPECT_EQ(tray->menu[2].text, "\uC885\uB8CC");
}

// With std::nullopt as the icon, building still succeeds and the tray simply carries no icon.
TEST(TrayBuildTest, WithoutADefaultIconNoIconIsGiven) {
    shell::fake::FakeShell app;
    ASSERT_TRUE(build_tray(app, std::nullopt).has_value());
    EXPECT_FALSE(app.tray()->icon.has_value());
}

// Settings is hidden first, so choosing it must show, unminimize and focus it in that order,
// ending visible and focused.
TEST_F(TrayTest, MenuItemsDoWhatTheySay) {
    ASSERT_TRUE(app.hide("settings").has_value());
    auto from = app.operations().size();
    app.choose_tray_item("tray_settings");
    EXPECT_EQ(operations_since(from),
              (std::vector<std::string>{"show settings", "unminimize settings", "set_focus settings"}));
    EXPECT_TRUE(app.window("settings")->visible && app.window("settings")->focused);

    from = app.operations().size();
    app.choose_tray_item("tray_newbar");
    // The new-bar item only emits one tray-new-bar event with a null payload; no window operation
    // is logged.
    EXPECT_EQ(operations_since(from), std::vector<std::string>{"emit tray-new-bar"});
    ASSERT_EQ(app.emitted().size(), 1u);
    EXPECT_EQ(app.emitted()[0].payload, nullptr);

    // Item ids must match exactly: an empty id, a trailing space, upper case or an extra suffix
    // each log nothing and request no exit.
    for (const auto* other : {"", "tray_quit ", "TRAY_QUIT", "tray_settings2"}) {
        from = app.operations().size();
        app.choose_tray_item(other);
        EXPECT_TRUE(operations_since(from).empty()) << other;
    }
    EXPECT_TRUE(app.exit_requests().empty());

    // Only tray_quit asks to exit, and it asks with code 0.
    app.choose_tray_item("tray_quit");
    EXPECT_EQ(app.exit_requests(), std::vector<int>{0});
}

// With show and emit set to fail, the settings item still goes on to unminimize and focus. The
// failed emit records no event, and neither failure is raised.
TEST_F(TrayTest, EachStepsFailureIsIgnored) {
    app.fail("show", "cannot show").fail("emit", "cannot emit");
    auto from = app.operations().size();
    app.choose_tray_item("tray_settings");
    EXPECT_EQ(operations_since(from),
              (std::vector<std::string>{"show settings", "unminimize settings", "set_focus settings"}));
    app.choose_tray_item("tray_newbar");
    EXPECT_TRUE(app.emitted().empty());
}

// A destroyed settings window makes the settings item a silent no-op rather than an error.
TEST_F(TrayTest, SettingsThatDoNotExistAreNoFailure) {
    ASSERT_TRUE(app.destroy("settings").has_value());
    const auto from = app.operations().size();
    app.choose_tray_item("tray_settings");
    EXPECT_TRUE(operations_since(from).empty());
}

// All six windows are hidden again before each event. Only a left-button release on a click shows
// main, bar-k2x9 and bar- (even with nothing after the dash). Settings, update and ad_banner stay
// hidden for every event listed.
TEST_F(TrayTest, OnlyALeftButtonReleaseBringsTheBarsForward) {
    struct Case {
        TrayIconEvent event;
        bool acts;
    };
    for (const auto& [event, acts] :
         {Case{{TrayIconEvent::Kind::click, MouseButton::left, ButtonState::up}, true},
          Case{{TrayIconEvent::Kind::click, MouseButton::left, ButtonState::down}, false},
          Case{{TrayIconEvent::Kind::click, MouseButton::right, ButtonState::up}, false},
          Case{{TrayIconEvent::Kind::click, MouseButton::middle, ButtonState::up}, false},
          Case{{TrayIconEvent::Kind::double_click, MouseButton::left, ButtonState::up}, false},
          Case{{TrayIconEvent::Kind::enter, MouseButton::left, ButtonState::up}, false},
          Case{{TrayIconEvent::Kind::move, MouseButton::left, ButtonState::up}, false},
          Case{{TrayIconEvent::Kind::leave, MouseButton::left, ButtonState::up}, false}}) {
        for (const auto* label : {"main", "bar-k2x9", "bar-", "settings", "update", "ad_banner"}) {
            ASSERT_TRUE(app.hide(label).has_value());
        }
        app.tray_icon_event(event);
        for (const auto* label : {"main", "bar-k2x9", "bar-"})
            EXPECT_EQ(app.window(label)->visible, acts) << label;
        for (const auto* label : {"settings", "update", "ad_banner"})
            EXPECT_FALSE(app.window(label)->visible) << label;
    }
}

// With only bar-k2x9 left and minimized, a left release shows, unminimizes and then focuses it,
// leaving it no longer minimized.
TEST_F(TrayTest, ABarIsShownUnminimisedAndFocusedInThatOrder) {
    ASSERT_TRUE(app.destroy("main").has_value());
    ASSERT_TRUE(app.destroy("bar-").has_value());
    ASSERT_TRUE(app.minimize("bar-k2x9").has_value());
    const auto from = app.operations().size();
    app.tray_icon_event({TrayIconEvent::Kind::click, MouseButton::left, ButtonState::up});
    EXPECT_EQ(operations_since(from),
              (std::vector<std::string>{"show bar-k2x9", "unminimize bar-k2x9", "set_focus bar-k2x9"}));
    EXPECT_FALSE(app.window("bar-k2x9")->minimized);
}

}  // namespace
}  // namespace nivolet::app
