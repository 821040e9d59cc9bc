/*
 * Tests list_windows, which enumerates the simulated desktop's windows, keeps those that pass its
 * program-window checks, and reads each kept window's process path. Also tests to_json for the
 * reply and process_file_name. The fixture registers one process, and listable builds visible,
 * titled, 800 by 600 windows owned by it. Each test then alters windows or processes and compares
 * the resulting list.
 */
#include "lib/windows/window_list.h"

#include <gtest/gtest.h>

#include "support/sim_window_platform.h"

namespace nivolet::windows {
namespace {

using platform::sim::SimProcess;
using platform::sim::SimWindow;

constexpr std::uint32_t kPid = 4100;
const std::u16string kNotepad = u"C:\\Windows\\System32\\notepad.exe";

class WindowListTest : public ::testing::Test {
protected:
    WindowListTest() { sim.processes.add_process(kPid, {kNotepad}); }

    SimWindow listable(std::u16string title) {
        return {.title = std::move(title), .rect = {10, 10, 810, 610}, .pid = kPid};
    }

    std::vector<WindowInfo> list() { return list_windows(sim.desktop, sim.desktop, sim.processes); }

    testing::SimWindowPlatform sim;
};

// Each case gets a fresh platform so earlier cases leave no windows behind. These exclude a
// window: hiding it, an empty title, a title of only white space (Unicode spaces included), the
// 0x80 ex-style bit, a nonzero cloaked value, and a side under 2 pixels or negative. These do not:
// other ex-style bits, an unreadable cloaked state, and minimising.
TEST_F(WindowListTest, TheFilterLeavesOutWhatIsNoProgramWindow) {
    const struct {
        const char* name;
        std::function<void(SimWindow&)> change;
        bool listed;
    } cases[] = {
        {"plain", [](SimWindow&) {}, true},
        {"hidden", [](SimWindow& w) { w.visible = false; }, false},
        {"untitled", [](SimWindow& w) { w.title.clear(); }, false},
        {"only blanks", [](SimWindow& w) { w.title = u" \t "; }, false},
        {"only unicode white space", [](SimWindow& w) { w.title = u"\u3000\u00A0\u2028"; }, false},
        {"tool window", [](SimWindow& w) { w.ex_style = 0x80; }, false},
        {"other ex-style bits", [](SimWindow& w) { w.ex_style = 0x08000000 | 0x100; }, true},
        {"cloaked", [](SimWindow& w) { w.cloaked = 2; }, false},
        {"cloaked state unreadable", [](SimWindow& w) { w.dwm_unavailable = true; }, true},
        {"1 pixel wide",
         [](SimWindow& w) {
             w.rect = {0, 0, 1, 100};
         },
         false},
        {"1 pixel high",
         [](SimWindow& w) {
             w.rect = {0, 0, 100, 1};
         },
         false},
        {"2 by 2",
         [](SimWindow& w) {
             w.rect = {5, 5, 7, 7};
         },
         true},
        {"negative size",
         [](SimWindow& w) {
             w.rect = {10, 10, 5, 100};
         },
         false},
        {"minimised", [](SimWindow& w) { w.minimized = true; }, true},
    };
    for (const auto& c : cases) {
        testing::SimWindowPlatform fresh;
        fresh.processes.add_process(kPid, {kNotepad});
        SimWindow window = listable(u"Untitled - Notepad");
        c.change(window);
        fresh.desktop.add_window(window);
        EXPECT_EQ(list_windows(fresh.desktop, fresh.desktop, fresh.processes).size(), c.listed ? 1u : 0u)
            << c.name;
    }
}

// Order follows the enumeration. Titles are kept as read, blanks included, and converted from
// UTF-16 to UTF-8, surrogate pairs included. The blank-titled middle window is dropped.
TEST_F(WindowListTest, ListsInTheSystemsOrderWithTitlesAsReadAndTheProcessPath) {
    const auto first = sim.desktop.add_window(listable(u"  padded title \t"));
    sim.desktop.add_window(listable(u"   "));
    const auto third = sim.desktop.add_window(listable(u"\u00E9t\u00E9 \U0001F600"));

    const auto listed = list();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], (WindowInfo{first, "  padded title \t", kPid, "notepad.exe",
                                     "C:\\Windows\\System32\\notepad.exe"}));
    EXPECT_EQ(listed[1].hwnd, third);
    EXPECT_EQ(listed[1].title, "\u00E9t\u00E9 \U0001F600");
}

// to_json writes the keys in the order hwnd, title, pid, process, path, and writes an empty list
// as [].
TEST_F(WindowListTest, TheReplyKeepsTheFieldOrder) {
    const auto hwnd = sim.desktop.add_window(listable(u"Notes"));
    EXPECT_EQ(
        to_json(list()).dump(),
        "[{\"hwnd\":" + std::to_string(hwnd) +
            R"(,"title":"Notes","pid":4100,"process":"notepad.exe","path":"C:\\Windows\\System32\\notepad.exe"}])");
    EXPECT_EQ(to_json(std::vector<WindowInfo>{}).dump(), "[]");
}

// Unpaired surrogates, a lone low one in the title and a lone high one in the path, become U+FFFD
// instead of failing the read. process keeps only the part after the last separator.
TEST_F(WindowListTest, InvalidUnitsInTitleAndPathBecomeReplacementCharacters) {
    sim.processes.add_process(77, {u"C:\\odd\\\xD800name.exe"});
    auto window = listable(
        u"A\xDC00"
        u"B");
    window.pid = 77;
    sim.desktop.add_window(window);
    const auto listed = list();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].title, "A\uFFFDB");
    EXPECT_EQ(listed[0].process, "\uFFFDname.exe");
}

// Four ways to have no path: a process that cannot be read, a path of 3+257+4=264 units, a pid
// with no process, and pid 0. Each window is still listed, with empty path and process, and no
// process handle is left open.
TEST_F(WindowListTest, AProcessThatCannotBeReadLeavesPathAndProcessEmpty) {
    sim.processes.add_process(10, {u"C:\\Elevated\\admin.exe", false});
    sim.processes.add_process(11, {u"C:\\" + std::u16string(257, u'x') + u".exe"});
    for (const std::uint32_t pid : {10u, 11u, 12u, 0u}) {
        auto window = listable(u"w");
        window.pid = pid;
        sim.desktop.add_window(window);
    }
    const auto listed = list();
    ASSERT_EQ(listed.size(), 4u);
    for (const auto& info : listed) {
        EXPECT_TRUE(info.path.empty()) << info.pid;
        EXPECT_TRUE(info.process.empty()) << info.pid;
    }
    EXPECT_EQ(listed[0].pid, 10u);
    EXPECT_EQ(sim.processes.open_handles(), 0u);
}

// 3 + 252 + 4 = 259 units is read whole, unlike the 264-unit path above.
TEST_F(WindowListTest, APathOf259UnitsStillFits) {
    const std::u16string path = u"C:\\" + std::u16string(252, u'y') + u".exe";
    ASSERT_EQ(path.size(), 259u);
    sim.processes.add_process(12, {path});
    auto window = listable(u"w");
    window.pid = 12;
    sim.desktop.add_window(window);
    EXPECT_EQ(list().at(0).path.size(), 259u);
}

// Two windows pass and open_calls is 2, so the tool window and the 1 by 1 window are rejected
// before their process is opened. Every opened handle is closed again.
TEST_F(WindowListTest, OnlyWindowsThatPassEveryOtherTestOpenTheirProcess) {
    sim.desktop.add_window(listable(u"listed"));
    auto tool = listable(u"tool");
    tool.ex_style = 0x80;
    sim.desktop.add_window(tool);
    auto tiny = listable(u"tiny");
    tiny.rect = {0, 0, 1, 1};
    sim.desktop.add_window(tiny);
    sim.desktop.add_window(listable(u"also listed"));

    EXPECT_EQ(list().size(), 2u);
    EXPECT_EQ(sim.processes.open_calls(), 2u);
    EXPECT_EQ(sim.processes.open_handles(), 0u);
}

// Enumeration failing after three windows answers those three rather than an error.
TEST_F(WindowListTest, AFailingEnumerationAnswersTheListAsFarAsItGot) {
    for (int i = 0; i < 5; ++i) sim.desktop.add_window(listable(u"w"));
    sim.desktop.fail_enumeration_after(3, platform::OsError{5});
    EXPECT_EQ(list().size(), 3u);
}

// Both separators count and may be mixed. A trailing separator gives an empty name, and a path
// without one is returned whole.
TEST(ProcessFileName, IsThePartAfterTheLastSeparator) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {{"C:\\Windows\\notepad.exe", "notepad.exe"},
                 {"C:/Tools/run.exe", "run.exe"},
                 {"C:\\mixed/dir\\last.exe", "last.exe"},
                 {"C:\\dir/", ""},
                 {"plain.exe", "plain.exe"},
                 {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(process_file_name(c.path), c.name) << c.path;
}

}  // namespace
}  // namespace nivolet::windows
