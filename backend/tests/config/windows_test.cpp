/*
 * Compares configured_windows against the full expected settings of each window, in order. The
 * expected list uses designated initializers, so any field left out takes WindowOptions' own
 * default, and those defaults are compared too.
 */
#include "config/windows.h"

#include <gtest/gtest.h>

namespace nivolet::config {
namespace {

// Compares field by field so that a failure names the exact setting that differs.
void expect_same(const shell::WindowOptions& made, const shell::WindowOptions& wanted) {
    // Tags every mismatch below with the window's label.
    SCOPED_TRACE(wanted.label);
    EXPECT_EQ(made.label, wanted.label);
    EXPECT_EQ(made.url, wanted.url);
    EXPECT_EQ(made.title, wanted.title);
    EXPECT_EQ(made.width, wanted.width);
    EXPECT_EQ(made.height, wanted.height);
    EXPECT_EQ(made.x, wanted.x);
    EXPECT_EQ(made.y, wanted.y);
    EXPECT_EQ(made.min_width, wanted.min_width);
    EXPECT_EQ(made.min_height, wanted.min_height);
    EXPECT_EQ(made.center, wanted.center);
    EXPECT_EQ(made.decorations, wanted.decorations);
    EXPECT_EQ(made.always_on_top, wanted.always_on_top);
    EXPECT_EQ(made.resizable, wanted.resizable);
    EXPECT_EQ(made.focus, wanted.focus);
    EXPECT_EQ(made.visible, wanted.visible);
    EXPECT_EQ(made.skip_taskbar, wanted.skip_taskbar);
    EXPECT_EQ(made.shadow, wanted.shadow);
}

TEST(ConfiguredWindowsTest, TheThreeWindowsInTheirOrderWithEverySetting) {
    // Only settings that differ from the defaults are listed. The settings and update windows
    // start hidden with visible false, and the update window is the only one that is not
    // resizable.
    const shell::WindowOptions wanted[] = {
        {.label = "main",
         .url = "index.html",
         .title = "Nivolet",
         .width = 900,
         .height = 36,
         .x = std::nullopt,
         .y = std::nullopt,
         .min_width = 360,
         .min_height = 30,
         .decorations = false,
         .always_on_top = true},
        {.label = "settings",
         .url = "settings.html",
         .title = "Nivolet 설정",
         .width = 720,
         .height = 640,
         .x = std::nullopt,
         .y = std::nullopt,
         .min_width = 520,
         .min_height = 420,
         .center = true,
         .visible = false},
        {.label = "update",
         .url = "update.html",
         .title = "Nivolet 업데이트",
         .width = 480,
         .height = 460,
         .x = std::nullopt,
         .y = std::nullopt,
         .min_width = std::nullopt,
         .min_height = std::nullopt,
         .center = true,
         .always_on_top = true,
         .resizable = false,
         .visible = false},
    };
    const auto windows = configured_windows();
    ASSERT_EQ(windows.size(), std::size(wanted));
    for (std::size_t i = 0; i < windows.size(); ++i) expect_same(windows[i], wanted[i]);
    // Ties the literal 36 above to kBarHeight, so the two cannot drift apart.
    EXPECT_EQ(windows[0].height, kBarHeight);
}

}  // namespace
}  // namespace nivolet::config
