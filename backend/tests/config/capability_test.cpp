/*
 * Tests the default capability: which window labels it covers and which plugin commands it grants.
 * covers_window, grants_command and allows are checked on the same inputs. The cases expect allows
 * to hold for a granted command only on a covered label, and to be refused for an ungranted
 * command even on a covered one. Covered labels are the exact names main, settings and update,
 * plus any label that starts with bar-.
 */
#include "config/capability.h"

#include <gtest/gtest.h>

#include <string>

#include "support/case_name.h"

namespace nivolet::config {
namespace {

struct LabelCase {
    std::string label;
    bool covered;
};

// Quotes the label so the empty case shows as "" in failure output.
void PrintTo(const LabelCase& c, std::ostream* os) { *os << '"' << c.label << '"'; }

class CapabilityLabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(CapabilityLabelTest, MatchesTheFourWindowPatterns) {
    const auto capability = default_capability();
    // Two granted commands are also checked against the label, so allows must follow the label
    // exactly as covers_window does.
    const auto& [label, covered] = GetParam();
    EXPECT_EQ(capability.covers_window(label), covered) << label;
    EXPECT_EQ(capability.allows("plugin:window|show", label), covered) << label;
    EXPECT_EQ(capability.allows("plugin:event|emit", label), covered) << label;
}

// "bar-" with nothing after the dash is covered. The refused labels show that matching is
// case-sensitive, covers the whole label for the three fixed names, and is anchored at the start
// for bar-.
INSTANTIATE_TEST_SUITE_P(Cases, CapabilityLabelTest,
                         ::testing::Values(LabelCase{"bar-", true}, LabelCase{"bar-abc123", true},
                                           LabelCase{"bar-zzzzzzzz", true}, LabelCase{"main", true},
                                           LabelCase{"settings", true}, LabelCase{"update", true},
                                           LabelCase{"bar", false}, LabelCase{"mainX", false},
                                           LabelCase{"xmain", false}, LabelCase{"Main", false},
                                           LabelCase{"ad_banner", false}, LabelCase{"abar-1", false},
                                           LabelCase{"", false}),
                         [](const auto& info) { return testing::case_name(info.index, info.param.label); });

TEST(CapabilityTest, GrantsTheServiceCommandsAsNamedAndNothingElse) {
    const auto capability = default_capability();
    // Counts the whole grant list, which holds more entries than the sample named below.
    EXPECT_EQ(capability.grants.size(), 114u);
    // A sample of grants across the window, webview, event, window-state, autostart, opener, tray
    // and app plugins.
    for (const auto& granted : {"plugin:window|show",
                                "plugin:window|hide",
                                "plugin:window|set_focus",
                                "plugin:window|unminimize",
                                "plugin:window|minimize",
                                "plugin:window|toggle_maximize",
                                "plugin:window|center",
                                "plugin:window|close",
                                "plugin:window|set_always_on_top",
                                "plugin:window|is_visible",
                                "plugin:window|outer_position",
                                "plugin:window|outer_size",
                                "plugin:window|scale_factor",
                                "plugin:window|get_all_windows",
                                "plugin:webview|create_webview_window",
                                "plugin:event|emit",
                                "plugin:event|listen",
                                "plugin:event|unlisten",
                                "plugin:window-state|save_window_state",
                                "plugin:autostart|is_enabled",
                                "plugin:autostart|enable",
                                "plugin:autostart|disable",
                                "plugin:opener|open_url",
                                "plugin:tray|set_tooltip",
                                "plugin:app|version"}) {
        EXPECT_TRUE(capability.grants_command(granted)) << granted;
    }
    // The refusals show that matching is exact: another case, a trailing space, a missing plugin:
    // prefix and bare command names are all rejected, as are neighbours of granted commands such
    // as open_path.
    for (const auto& refused :
         {"plugin:window|destroy", "plugin:window|set_position", "plugin:window|set_decorations",
          "plugin:window|create", "plugin:opener|open_path", "plugin:window|Show", "plugin:window|show ",
          "window|show", "list_windows", "app_version"}) {
        EXPECT_FALSE(capability.grants_command(refused)) << refused;
        // main is a covered label, so this shows that allows needs the grant as well as the label.
        EXPECT_FALSE(capability.allows(refused, "main")) << refused;
    }
    // Every entry of the grant list carries the plugin: prefix.
    for (const auto& grant : capability.grants) EXPECT_TRUE(grant.starts_with("plugin:")) << grant;
}

}  // namespace
}  // namespace nivolet::config
