/*
 * Checks the fixed settings that startup_window_state_settings returns, and how a WindowStateStore
 * built with them acts on a saved file in a temporary folder. Windows named in not_restored get no
 * placement even when the file holds one for them.
 */
#include "lib/app/window_state_settings.h"

#include <gtest/gtest.h>

#include "support/native_files.h"
#include "support/temp_folder.h"

namespace nivolet::app {
namespace {

TEST(StartupWindowStateSettings, SizeAndPositionOnlyInTheUsualFile) {
    const auto settings = startup_window_state_settings();
    // The flags value is compared as the plain number 3, and the three labels must appear in
    // exactly this order.
    EXPECT_EQ(settings.flags, 3u);
    EXPECT_EQ(settings.file_name, ".window-state.json");
    EXPECT_EQ(settings.not_restored, (std::vector<std::string>{"settings", "ad_banner", "update"}));
}

// Every window is saved with the same record, size 1000 by 500 at position 11, 22, so any
// difference in what placement_for returns comes from the settings alone.
TEST(StartupWindowStateSettings, OnlyTheBarsTakeTheirSavedPlaceWhenTheFileHoldsEveryWindow) {
    testing::TempFolder folder;
    shell::WindowStates saved;
    for (const auto* label : {"main", "bar-k3x9zq", "settings", "update", "ad_banner"})
        saved[label] = {1000, 500, 11, 22, 11, 22, true, true, true, true};
    ASSERT_TRUE(testing::native_files().write_file(folder.path() / ".window-state.json",
                                                   shell::write_window_states(saved)));

    shell::WindowStateStore store(testing::native_files(), folder.path(), startup_window_state_settings());
    store.load();
    for (const auto* label : {"main", "bar-k3x9zq"}) {
        const auto placement = store.placement_for(label);
        EXPECT_EQ(placement.size, (shell::PhysicalSize{1000, 500})) << label;
        EXPECT_EQ(placement.position, (shell::PhysicalPosition{11, 22})) << label;
    }
    for (const auto* label : {"settings", "update", "ad_banner"}) {
        const auto placement = store.placement_for(label);
        // Excluded labels get neither a size nor a position at all, not merely values different
        // from the saved ones.
        EXPECT_FALSE(placement.size || placement.position) << label;
    }
}

}  // namespace
}  // namespace nivolet::app
