/*
 * Tests the reading of tab-menu item specs from JSON, and the showing of that menu on a simulated
 * Windows platform with a fake shell. The reader tests feed single specs and whole lists and
 * compare the result or the exact error text. The fixture tests register a bar window under the
 * label "main", place the cursor, and script through choose which item the tracked menu answers.
 * They then inspect the recorded menu, the foreground window and the shell-execute calls. choose
 * is called before show so the scripted answer is in place when the menu is tracked.
 */
#include "lib/windows/tab_menu.h"

#include <gtest/gtest.h>

#include <thread>

#include "shell/fake/fake_shell.h"
#include "support/sim_window_platform.h"

namespace nivolet::windows {
namespace {

using nlohmann::json;
using platform::sim::ShellExecuteCall;
using platform::sim::SimMenuItem;

// Each spec is compared in the field order label, arguments, admin, separator. Object keys match
// by exact name, so unknown or differently cased keys such as "icon" and "Label" are skipped. A
// repeated key keeps its last value, and missing fields keep their defaults. An array fills the
// fields by position.
TEST(MenuSpecReader, ReadsObjectsAndArraysWithTheirDefaults) {
    const struct {
        const char* json;
        MenuSpec spec;
    } cases[] = {
        {R"({"label":"New window","args":"--new-window"})", {"New window", "--new-window", false, false}},
        {R"({})", {}},
        {R"({"sep":true,"label":"ignored"})", {"ignored", "", false, true}},
        {R"({"label":"Admin","admin":true,"icon":7,"Label":null})", {"Admin", "", true, false}},
        {R"({"label":"first","label":"last"})", {"last", "", false, false}},
        {R"(["Private","--incognito"])", {"Private", "--incognito", false, false}},
        {R"([])", {}},
        {R"(["",  "", true, true])", {"", "", true, true}},
    };
    for (const auto& c : cases) {
        const auto spec = read_menu_spec(json::parse(c.json));
        // ASSERT stops the case before *spec is read when reading failed, and prints the reader's
        // error text.
        ASSERT_TRUE(spec) << c.json << ": " << spec.error();
        EXPECT_EQ(*spec, c.spec) << c.json;
    }
}

// A list is refused as a whole as soon as one item is bad, and that item's error text is the
// answer. The cases also show that a plain string or null is no item, that an array item holds at
// most four elements, and that a lone object is not a list.
TEST(MenuSpecReader, OneInvalidItemRefusesTheList) {
    const struct {
        const char* json;
        std::string error;
    } cases[] = {
        {R"([{"admin":"yes"}])", "invalid type: string \"yes\", expected a boolean"},
        {R"([{"label":null}])", "invalid type: null, expected a string"},
        {R"([{"label":"ok"}, ["a","b","c",false,true]])",
         "invalid length 5, expected struct MenuSpec with 4 elements"},
        {R"([[1]])", "invalid type: integer `1`, expected a string"},
        {R"(["just text"])", "invalid type: string \"just text\", expected struct MenuSpec"},
        {R"([null])", "invalid type: null, expected struct MenuSpec"},
        {R"({"label":"x"})", "invalid type: map, expected a sequence"},
    };
    for (const auto& c : cases) {
        const auto items = read_menu_spec_list(json::parse(c.json));
        ASSERT_FALSE(items) << c.json;
        EXPECT_EQ(items.error(), c.error);
    }
}

// Every test in this fixture shares one bar window registered with the shell as "main", and a
// fixed cursor position.
class TabMenuTest : public ::testing::Test {
protected:
    TabMenuTest() {
        bar = sim.desktop.add_window({.title = u"bar", .rect = {0, 0, 900, 36}});
        shell.add_window("main", bar);
        // The cursor position is where the menu is expected to open.
        sim.desktop.set_cursor({412, 18});
    }

    // Chooses the item with this label, or dismisses the menu.
    void choose(std::optional<std::string> label) {
        // The callback answers the id of the first item whose text equals label. Answering 0
        // dismisses the scripted menu, which happens both for nullopt and for a label that matches
        // nothing.
        sim.menus.on_track([label](const std::vector<SimMenuItem>& items) -> std::uint32_t {
            for (const auto& item : items) {
                if (label && item.text == *label) return static_cast<std::uint32_t>(item.id);
            }
            return 0;
        });
    }

    // Always shows the menu for the fixture's "main" bar.
    std::expected<void, std::string> show(std::string path, std::vector<MenuSpec> items) {
        return show_tab_menu(sim.platform(), shell, "main", std::move(path), std::move(items));
    }

    // An ordinary item with arguments, a separator, and an admin item without arguments.
    const std::vector<MenuSpec> usual{{"새 창", "--new-window", false, false},
                                      {"", "", false, true},
                                      {"관리자 권한으로 실행", "", true, false}};
    testing::SimWindowPlatform sim;
    shell::fake::FakeShell shell;
    platform::Hwnd bar = 0;
};

// Items keep the spec order. Ids follow position from 1, so the third spec gets 3, while the
// separator gets id 0, flag 0x800 and no text. The menu opens at the cursor and is owned by the
// bar. The bar becomes foreground, and no menu is left alive afterwards.
TEST_F(TabMenuTest, ShowsTheItemsInOrderAtTheCursorOwnedByTheBar) {
    choose(std::nullopt);
    ASSERT_TRUE(show("C:\\Apps\\browser.exe", usual));
    const auto tracked = sim.menus.tracked();
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_EQ(tracked[0].items,
              (std::vector<SimMenuItem>{
                  {0x0, 1, "새 창"}, {0x800, 0, std::nullopt}, {0x0, 3, "관리자 권한으로 실행"}}));
    EXPECT_EQ(tracked[0].flags, 0x100u);
    EXPECT_EQ(tracked[0].x, 412);
    EXPECT_EQ(tracked[0].y, 18);
    EXPECT_EQ(tracked[0].owner, bar);
    EXPECT_EQ(sim.desktop.foreground(), bar);
    EXPECT_EQ(sim.menus.live_menus(), 0u);
    EXPECT_TRUE(sim.processes.shell_executes().empty()) << "a dismissed menu starts nothing";
}

// Each case builds its own platform and shell so the recorded start list holds only that case's
// start. The ordinary item uses the verb open with its args as parameters. The admin item uses
// runas and, having no args, passes no parameters.
TEST_F(TabMenuTest, TheChosenItemStartsTheProgramWithItsVerbAndArguments) {
    const struct {
        const char* label;
        ShellExecuteCall start;
    } cases[] = {
        {"새 창", {0, "open", "C:\\Apps\\browser.exe", "--new-window", std::nullopt, 1}},
        {"관리자 권한으로 실행", {0, "runas", "C:\\Apps\\browser.exe", std::nullopt, std::nullopt, 1}},
    };
    for (const auto& c : cases) {
        testing::SimWindowPlatform fresh;
        const auto owner = fresh.desktop.add_window({.title = u"bar", .rect = {0, 0, 900, 36}});
        shell::fake::FakeShell app;
        app.add_window("main", owner);
        fresh.menus.on_track([&](const std::vector<SimMenuItem>& items) -> std::uint32_t {
            for (const auto& item : items) {
                if (item.text == c.label) return static_cast<std::uint32_t>(item.id);
            }
            return 0;
        });
        ASSERT_TRUE(show_tab_menu(fresh.platform(), app, "main", "C:\\Apps\\browser.exe", usual));
        EXPECT_EQ(fresh.processes.shell_executes(), std::vector{c.start}) << c.label;
    }
}

// No item matches "anything", so the empty menu is dismissed. Even so, the menu is tracked and the
// bar is brought forward.
TEST_F(TabMenuTest, AnEmptyListStillTracksAMenuAndStartsNothing) {
    choose("anything");
    ASSERT_TRUE(show("C:\\Apps\\browser.exe", {}));
    ASSERT_EQ(sim.menus.tracked().size(), 1u);
    EXPECT_TRUE(sim.menus.tracked()[0].items.empty());
    EXPECT_EQ(sim.desktop.foreground(), bar);
    EXPECT_TRUE(sim.processes.shell_executes().empty());
}

// Neither an empty path nor an empty label is refused: choose("") matches the unlabelled item,
// which starts file "" with verb open.
TEST_F(TabMenuTest, AnEmptyPathAndAnUnlabelledItemAreStillShownAndStarted) {
    choose("");
    ASSERT_TRUE(show("", {{"", "", false, false}}));
    ASSERT_EQ(sim.processes.shell_executes().size(), 1u);
    EXPECT_EQ(sim.processes.shell_executes()[0].file, "");
    EXPECT_EQ(sim.processes.shell_executes()[0].verb, "open");
}

// Reading the cursor fails, yet the show still succeeds and opens the menu at (0, 0).
TEST_F(TabMenuTest, AnUnreadableCursorOpensTheMenuAtTheOrigin) {
    sim.desktop.fail("get_cursor_pos", 0, platform::OsError{5});
    choose(std::nullopt);
    ASSERT_TRUE(show("C:\\a.exe", usual));
    EXPECT_EQ(sim.menus.tracked().at(0).x, 0);
    EXPECT_EQ(sim.menus.tracked().at(0).y, 0);
}

// Failing to create the menu is no error for the caller. show answers success, but nothing is
// tracked, the bar is not made foreground, and nothing starts.
TEST_F(TabMenuTest, AMenuThatCannotBeMadeShowsAndStartsNothing) {
    sim.menus.fail_creation();
    choose("새 창");
    ASSERT_TRUE(show("C:\\a.exe", usual));
    EXPECT_TRUE(sim.menus.tracked().empty());
    EXPECT_EQ(sim.desktop.foreground(), 0);
    EXPECT_TRUE(sim.processes.shell_executes().empty());
}

// The shell's errors pass through as the answer text. One case is a handle that cannot be had; the
// other is a task that cannot be queued on an event loop that has already ended.
TEST_F(TabMenuTest, TheShellsRefusalsAreTheAnswer) {
    shell.add_window("orphan", 0).fail("native_handle", "no handle");
    EXPECT_EQ(show_tab_menu(sim.platform(), shell, "orphan", "C:\\a.exe", usual).error(), "no handle");

    shell::fake::FakeShell ended;  // made on this thread, so another thread's task would be queued
    ended.add_window("main", bar);
    ended.end_event_loop();
    std::expected<void, std::string> answer;
    // The call runs on a second thread, which is joined before answer is read, so answer is
    // written once before the checks.
    std::thread([&] { answer = show_tab_menu(sim.platform(), ended, "main", "C:\\a.exe", usual); }).join();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "the event loop has ended");
    EXPECT_TRUE(sim.menus.tracked().empty());
}

}  // namespace
}  // namespace nivolet::windows
