/*
 * Tests the window-state text format and the store that keeps one record per window label.
 * write_window_states and read_window_states turn a label-to-record map into indented JSON and
 * back, and any fault anywhere in the text makes the read give an empty map. A WindowStateStore is
 * used in the order load, track, placement_for or record_of, then save. The tests open a second
 * store on the same folder to see what a save left on disk. They also wrap the file binding,
 * either to run another save in the middle of one or to make a call fail.
 */
#include "shell/window_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "common/data/small_file.h"
#include "platform/sim/failing_files.h"
#include "support/file_bytes.h"
#include "support/native_files.h"
#include "support/temp_folder.h"

namespace nivolet::shell {
namespace {

// The key order each record must have in the written text, one key for each field of
// WindowStateRecord.
const std::vector<std::string> kFieldOrder{"width",  "height",    "x",       "y",         "prev_x",
                                           "prev_y", "maximized", "visible", "decorated", "fullscreen"};

// Fills the fields in kFieldOrder's order: sample(900, 300) gives width 900, height 36, x 300, y
// -20, prev_x 295, prev_y 7, then maximized false, visible true, decorated false and fullscreen
// false.
WindowStateRecord sample(std::uint32_t width, std::int32_t x) {
    return {width, 36, x, -20, x - 5, 7, false, true, false, false};
}

TEST(WindowStateFileTest, WritesEachRecordsTenFieldsInOrderAndReadsThemBack) {
    // Covers a negative x, the largest 32-bit unsigned width with the largest 32-bit signed x, and
    // a record whose four flags are the reverse of sample's.
    const WindowStates states{{"main", sample(900, -1920)},
                              {"bar-k2x9", sample(4294967295u, 2147483647)},
                              {"settings", {720, 640, 100, 50, 100, 50, true, false, true, true}}};
    const auto text = write_window_states(states);

    // ordered_json keeps keys in the order they appear in the text, so the key check below sees
    // the order the writer used.
    const auto file = nlohmann::ordered_json::parse(text);
    ASSERT_TRUE(file.is_object());
    EXPECT_EQ(file.size(), states.size());
    for (const auto& [label, record] : file.items()) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : record.items()) keys.push_back(key);
        EXPECT_EQ(keys, kFieldOrder) << label;
    }
    // Written with indentation, one member per line.
    EXPECT_NE(text.find("\n  \"main\": {\n    \"width\": 900,\n    \"height\": 36,"), std::string::npos)
        << text;
    // The round trip must give back every label with every field equal, extreme values included.
    EXPECT_EQ(read_window_states(text), states);
}

// Each text below differs from a readable file by one fault. The whole file is then dropped: a bad
// member does not just lose its own label.
TEST(WindowStateFileTest, ACorruptFileReadsAsEmpty) {
    const std::string complete = R"("width":1,"height":2,"x":3,"y":4,"prev_x":5,"prev_y":6,)"
                                 R"("maximized":false,"visible":true,"decorated":true,"fullscreen":false)";
    // The complete record alone reads back, so the failures below come from their single changes.
    ASSERT_EQ(read_window_states("{\"main\":{" + complete + "}}").size(), 1u);
    for (const std::string& text :
         {std::string(""), std::string("{"), std::string("[]"), std::string("null"), std::string("\"main\""),
          std::string("{\"main\":[]}"), "{\"main\":{" + complete + "}, \"bar-1\": 3}",
          std::string(
              R"({"main":{"width":1,"height":2,"x":3,"y":4,"prev_x":5,"prev_y":6,"maximized":false}})"),
          std::string(R"({"main":{"width":-1,"height":2,"x":3,"y":4,"prev_x":5,"prev_y":6,)"
                      R"("maximized":false,"visible":true,"decorated":true,"fullscreen":false}})"),
          std::string(R"({"main":{"width":1.5,"height":2,"x":3,"y":4,"prev_x":5,"prev_y":6,)"
                      R"("maximized":false,"visible":true,"decorated":true,"fullscreen":false}})"),
          std::string(R"({"main":{"width":1,"height":2,"x":3,"y":4,"prev_x":5,"prev_y":6,)"
                      R"("maximized":0,"visible":true,"decorated":true,"fullscreen":false}})"),
          std::string(R"({"main":{"width":1,"height":2,"x":3000000000,"y":4,"prev_x":5,"prev_y":6,)"
                      R"("maximized":false,"visible":true,"decorated":true,"fullscreen":false}})")}) {
        // Among the faults are an extra non-object member next to a good record, a record missing
        // its last three fields, a negative or fractional width, a number where a bool belongs,
        // and an x of 3000000000, which is past the 32-bit signed range.
        EXPECT_TRUE(read_window_states(text).empty()) << text;
    }
}

// Covers 100000 nested arrays at the top level, and the same nesting as the value of an extra key
// inside an otherwise complete record.
TEST(WindowStateFileTest, AFileNestingDeeperThanAnyRealOneReadsAsEmpty) {
    const std::string complete = R"("width":1,"height":2,"x":3,"y":4,"prev_x":5,"prev_y":6,)"
                                 R"("maximized":false,"visible":true,"decorated":true,"fullscreen":false)";
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    for (const std::string& text : {deep, "{\"main\":{" + complete + ",\"extra\":" + deep + "}}"}) {
        EXPECT_TRUE(read_window_states(text).empty()) << text.size();
    }
}

// The real files, with a second save run inside the first one's move of its text into place: what two
// copies of the program saving at the same instant do.
class SaveInTheMiddle final : public platform::FileApi {
public:
    // Holds the wrapped binding by reference, so it must outlive this wrapper.
    explicit SaveInTheMiddle(platform::FileApi& real) : real_(real) {}

    // Set by the test before a save and run at most once, from inside the next replace_file.
    std::function<void()> second_save;

    platform::IoResult<std::string> read_file(const std::filesystem::path& path,
                                              std::size_t max_bytes) override {
        return real_.read_file(path, max_bytes);
    }
    platform::IoResult<void> write_file(const std::filesystem::path& path, std::string_view bytes) override {
        return real_.write_file(path, bytes);
    }
    platform::IoResult<void> create_new_file(const std::filesystem::path& path,
                                             std::string_view bytes) override {
        return real_.create_new_file(path, bytes);
    }
    platform::IoResult<void> append_file(const std::filesystem::path& path, std::string_view bytes) override {
        return real_.append_file(path, bytes);
    }
    platform::IoResult<void> replace_file(const std::filesystem::path& from,
                                          const std::filesystem::path& to) override {
        // exchange clears the hook before calling it, so it runs once, and the test can tell from
        // the empty hook that it did run.
        if (auto save = std::exchange(second_save, nullptr)) save();
        // The second save has already finished, so this move of the first save's text comes after
        // it.
        return real_.replace_file(from, to);
    }
    platform::IoResult<void> move_file(const std::filesystem::path& from,
                                       const std::filesystem::path& to) override {
        return real_.move_file(from, to);
    }
    platform::IoResult<void> remove_file(const std::filesystem::path& path) override {
        return real_.remove_file(path);
    }
    platform::IoResult<void> create_dir_all(const std::filesystem::path& path) override {
        return real_.create_dir_all(path);
    }
    platform::IoResult<platform::DirListing> read_dir(const std::filesystem::path& path) override {
        return real_.read_dir(path);
    }

private:
    platform::FileApi& real_;
};

class WindowStateStoreTest : public ::testing::Test {
protected:
    WindowStateSettings settings() const {
        WindowStateSettings s;
        // Labels whose saved placement must not be applied when a window is created.
        s.not_restored = {"settings", "ad_banner", "update"};
        return s;
    }

    // A fresh temporary folder for each test, so no test sees another's file.
    testing::TempFolder folder;
    platform::FileApi& files = testing::native_files();
};

TEST_F(WindowStateStoreTest, AppliesSavedPlacementExceptToTheLabelsItDoesNotRestore) {
    {
        // The store lives in its own scope, so it is gone before the second store reads the file.
        WindowStateStore store(files, folder.path() / "data", settings());
        store.load();
        for (const auto* label : {"main", "bar-abc", "settings", "update", "ad_banner"}) {
            // A fresh folder has no file, so after load no label has a placement yet.
            EXPECT_FALSE(store.placement_for(label).size) << label;
            store.track(label, sample(900, 300));
        }
        ASSERT_TRUE(store.save().has_value());
    }
    // The store makes the missing data folder and writes its file there under this name.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "data" / ".window-state.json"));

    WindowStateStore reopened(files, folder.path() / "data", settings());
    reopened.load();
    for (const auto* label : {"main", "bar-abc"}) {
        const auto placement = reopened.placement_for(label);
        ASSERT_TRUE(placement.size && placement.position) << label;
        EXPECT_EQ(*placement.size, (PhysicalSize{900, 36}));
        EXPECT_EQ(*placement.position, (PhysicalPosition{300, -20}));
    }
    for (const auto* label : {"settings", "update", "ad_banner"}) {
        const auto placement = reopened.placement_for(label);
        EXPECT_FALSE(placement.size || placement.position) << label;
        // Still saved at exit, only not applied at creation.
        EXPECT_TRUE(reopened.record_of(label)) << label;
    }
    // A label that was never tracked has no placement.
    EXPECT_FALSE(reopened.placement_for("bar-other").size);
}

// No load and no save here: placement_for works from the records just tracked, filtered by the
// flag bits. kStateVisible alone gives neither size nor position.
TEST_F(WindowStateStoreTest, TheFlagsChooseWhatIsApplied) {
    struct Case {
        std::uint32_t flags;
        bool size;
        bool position;
    };
    for (const auto& [flags, size, position] :
         {Case{kStateSize | kStatePosition, true, true}, Case{kStateSize, true, false},
          Case{kStatePosition, false, true}, Case{kStateVisible, false, false}}) {
        auto s = settings();
        s.flags = flags;
        WindowStateStore store(files, folder.path(), s);
        store.track("main", sample(900, 10));
        const auto placement = store.placement_for("main");
        EXPECT_EQ(placement.size.has_value(), size) << flags;
        EXPECT_EQ(placement.position.has_value(), position) << flags;
    }
}

// The first content is not JSON. The second is a record missing nine fields, so it too reads as
// empty.
TEST_F(WindowStateStoreTest, AMissingOrCorruptFileStartsEmptyAndIsReplacedWhole) {
    const auto path = folder.path() / ".window-state.json";
    for (const std::string& content : {std::string("not json"), std::string("{\"main\":{\"width\":1}}")}) {
        ASSERT_TRUE(files.write_file(path, content).has_value());
        WindowStateStore store(files, folder.path(), settings());
        store.load();
        // Nothing from the bad file survives load.
        EXPECT_FALSE(store.record_of("main")) << content;
        store.track("bar-1", sample(500, 1));
        ASSERT_TRUE(store.save().has_value());
        const auto saved = read_window_states(*data::read_small_file(files, path));
        // The save writes only what this store tracked; nothing of the old content is merged in.
        EXPECT_EQ(saved, (WindowStates{{"bar-1", sample(500, 1)}})) << content;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / ".window-state.json.tmp"));
}

// Both stores save to one folder. The first store's replace_file starts the second store's whole
// save before making its own move.
TEST_F(WindowStateStoreTest, TwoCopiesSavingAtOnceEachWriteTheirWholeText) {
    SaveInTheMiddle first_files(files);
    WindowStateStore first(first_files, folder.path(), settings());
    WindowStateStore second(files, folder.path(), settings());
    first.track("main", sample(900, 1));
    second.track("main", sample(500, 2));
    second.track("bar-2", sample(400, 3));
    // The second store uses the unwrapped binding, so its own save does not set off the hook
    // again.
    first_files.second_save = [&] { EXPECT_TRUE(second.save().has_value()); };

    ASSERT_TRUE(first.save().has_value());
    EXPECT_FALSE(first_files.second_save) << "the second save did not run";
    // The later move wins, whole; neither temporary file is left.
    const auto saved = data::read_small_file(files, folder.path() / ".window-state.json");
    ASSERT_TRUE(saved.has_value());
    // The first store's move happened last, so its text is the one kept, without the second
    // store's bar-2 record.
    EXPECT_EQ(read_window_states(*saved), (WindowStates{{"main", sample(900, 1)}}));
    // Only the final file remains, so both stores' temporary texts were moved or removed.
    EXPECT_EQ(testing::folder_names(folder.path()), std::vector<std::string>{".window-state.json"});
}

TEST_F(WindowStateStoreTest, AFailedSaveLeavesNoTemporaryFileBehind) {
    platform::sim::FailingFiles failing(files);
    // Each replace_file through this binding fails with OS error 13, so the text is written but
    // never moved into place.
    failing.fail(platform::sim::FileOp::replace_file, platform::IoError::os(13));
    WindowStateStore store(failing, folder.path(), settings());
    store.track("main", sample(900, 0));
    EXPECT_FALSE(store.save().has_value());
    // Not even the file the text was written to remains in the folder.
    EXPECT_TRUE(testing::folder_names(folder.path()).empty());
}

TEST_F(WindowStateStoreTest, AnUnchangedStateIsNotWrittenAgainUntilItChangesOrAWriteFailed) {
    const auto path = folder.path() / ".window-state.json";
    platform::sim::FailingFiles failing(files);
    WindowStateStore store(failing, folder.path(), settings());
    // Reads through the real binding, to see the file as it is and not as the store holds it.
    const auto on_disk = [&] { return read_window_states(*data::read_small_file(files, path)); };
    // A text put there behind the store's back shows whether a save wrote the file.
    const auto mark = [&] { ASSERT_TRUE(files.write_file(path, "{}").has_value()); };

    store.track("main", sample(900, 0));
    ASSERT_TRUE(store.save().has_value());
    EXPECT_EQ(on_disk(), (WindowStates{{"main", sample(900, 0)}}));

    // Overwrites the file with "{}" without the store knowing.
    mark();
    store.track("main", sample(900, 0));
    ASSERT_TRUE(store.save().has_value());
    // The save reported success yet the file still holds the mark, so a state equal to the last
    // saved one skipped the write.
    EXPECT_TRUE(on_disk().empty()) << "the same state was written again";

    store.track("main", sample(900, 40));
    ASSERT_TRUE(store.save().has_value());
    EXPECT_EQ(on_disk(), (WindowStates{{"main", sample(900, 40)}}));

    mark();
    store.track("main", sample(900, 80));
    // fail_next makes only the next replace_file fail; later saves go through.
    failing.fail_next(platform::sim::FileOp::replace_file, platform::IoError::os(13));
    EXPECT_FALSE(store.save().has_value());
    // The failed save left the mark untouched.
    EXPECT_TRUE(on_disk().empty());
    // The failed write did not count as saved, so this save of the same state writes it.
    ASSERT_TRUE(store.save().has_value());
    EXPECT_EQ(on_disk(), (WindowStates{{"main", sample(900, 80)}})) << "a failed text is tried again";
}

TEST_F(WindowStateStoreTest, ASaveThatCannotWriteReportsTheFailure) {
    const auto blocked = folder.path() / "blocked";
    // A plain file named blocked stands where a folder is needed, so the data folder beneath it
    // cannot be made.
    ASSERT_TRUE(files.write_file(blocked, "a file where the folder should be").has_value());
    WindowStateStore store(files, blocked / "data", settings());
    store.track("main", sample(900, 0));
    EXPECT_FALSE(store.save().has_value());
}

}  // namespace
}  // namespace nivolet::shell
