/*
 * Exercises get_registered and set_registered, which keep the pages' list of registered programs
 * as raw text in registered.json in the data folder. set_registered writes the text byte for byte
 * without checking it, but first inspects the current file. If that file exists and cannot be read
 * as a list, it is moved to registered.unreadable-N.json under the next free number, and a warning
 * is logged. get_registered answers empty text for any file it cannot read and recreates a missing
 * data folder. A failed write or move answers the OS message text and leaves the old file in
 * place.
 */
#include "lib/app/registered_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/data/small_file.h"
#include "lib/app/command_fixture.h"
#include "lib/data/registered_file.h"
#include "platform/sim/sim_messages.h"
#include "platform/utf.h"
#include "support/error_forms.h"
#include "support/file_bytes.h"
#include "support/log_messages.h"

namespace nivolet::app {
namespace {

using nlohmann::json;
using platform::IoError;
using platform::sim::FileOp;

class RegisteredCommandsTest : public ::testing::Test,
                               protected testing::LogFixture,
                               protected testing::CommandFixture {
protected:
    RegisteredCommandsTest() {
        // Code 112 is given this text with a trailing CRLF. The answered error shows the text
        // trimmed and followed by the code in parentheses.
        messages.set(112, u"There is not enough space on the disk.\r\n");
        provide_registered_commands(dispatcher, data_folder, messages);
        // Many tests put files straight into the data folder, so the folder must exist before they
        // run.
        std::filesystem::create_directories(data_dir());
    }

    std::filesystem::path registered_file() const { return data_dir() / "registered.json"; }
    std::filesystem::path kept_file(int number) const {
        // Kept copies carry a number, so kept_file(8) is registered.unreadable-8.json.
        return data_dir() / ("registered.unreadable-" + std::to_string(number) + ".json");
    }
    // This is the warning each kept copy logs, naming the kept path as UTF-8.
    std::string kept_line(int number) const {
        return "[WARN] registered.json could not be read as a list; it is kept as " +
               platform::path_to_utf8_lossy(kept_file(number));
    }

    platform::sim::SimMessages messages;
};

TEST_F(RegisteredCommandsTest, StoredTextComesBackByteForByte) {
    // None of these texts is validated, so each one must come back exactly, including the empty
    // string and text that is not JSON.
    const std::string texts[] = {
        R"([{"name":"Chrome","match":"chrome.exe","enabled":true}])",
        "\xEF\xBB\xBF[]",           // a byte-order mark stays
        "  \n[1, 2]\r\n\t",         // white space stays
        "not json at all {",        // never checked
        "[{\"name\":\"메모장\"}]",  // UTF-8 as it is
        "",
    };
    for (const auto& text : texts) {
        const auto stored = call("set_registered", json{{"data", text}});
        ASSERT_TRUE(stored.has_value()) << stored.error();
        EXPECT_TRUE(stored->is_null());
        // Checking the bytes on disk as well as the reply shows that nothing, such as a byte-order
        // mark or a line ending, is added or stripped.
        EXPECT_EQ(testing::file_bytes(registered_file()), text);
        const auto read = call("get_registered");
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->get<std::string>(), text);
    }
}

// A user's list may be far longer than the program's other small files, and still is the user's.
TEST_F(RegisteredCommandsTest, AListOfTenThousandProgramsIsReadWholeAndReplacedWithoutACopy) {
    std::string list = "[";
    for (int i = 0; i < 10000; ++i) {
        if (i > 0) list += ",";
        list += R"({"id":"u)" + std::to_string(i) + R"(","name":"Program )" + std::to_string(i) +
                R"(","match":"program)" + std::to_string(i) + R"(.exe","closeAction":"minimize"})";
    }
    list += "]";
    // The list must exceed kMaxSmallFileBytes so the test shows that get_registered still reads it
    // whole.
    ASSERT_GT(list.size(), data::kMaxSmallFileBytes);
    ASSERT_TRUE(call("set_registered", json{{"data", list}}).has_value());
    EXPECT_EQ(call("get_registered")->get<std::string>(), list);
    // Replacing a readable list, however long, leaves no registered.unreadable-1.json copy.
    ASSERT_TRUE(call("set_registered", json{{"data", "[]"}}).has_value());
    EXPECT_FALSE(std::filesystem::exists(kept_file(1)));
}

TEST_F(RegisteredCommandsTest, AnswersEmptyTextWhenTheFileCannotBeRead) {
    EXPECT_EQ(call("get_registered")->get<std::string>(), "");  // no file yet

    // The trailing bytes make the file invalid UTF-8, so the read gives empty text.
    testing::put_file(registered_file(), "[\"ok\"]\xC3\x28");  // not UTF-8
    EXPECT_EQ(call("get_registered")->get<std::string>(), "");

    testing::put_file(registered_file(), "[\"ok\"]");
    // A failed read also answers empty text, not an error.
    files.fail(FileOp::read_file, IoError::os(32));
    EXPECT_EQ(call("get_registered")->get<std::string>(), "");
}

TEST_F(RegisteredCommandsTest, GetCreatesADeletedDataFolderAgain) {
    // get_registered has to create the folder again, not just report it missing.
    std::filesystem::remove_all(data_dir());
    EXPECT_EQ(call("get_registered")->get<std::string>(), "");
    EXPECT_TRUE(std::filesystem::is_directory(data_dir()));
}

TEST_F(RegisteredCommandsTest, AFailedWriteAnswersTheIoErrorTextAndKeepsTheOldList) {
    ASSERT_TRUE(call("set_registered", json{{"data", R"([{"name":"Old"}])"}}).has_value());
    // Writes start failing with code 112 after the third one, so storing the longer list fails.
    files.fail_writes_after(3, IoError::os(112));
    const auto stored = call("set_registered", json{{"data", R"([{"name":"New"},{"name":"Longer"}])"}});
    ASSERT_FALSE(stored.has_value());
    EXPECT_EQ(stored.error(), "There is not enough space on the disk. (os error 112)");
    EXPECT_EQ(call("get_registered")->get<std::string>(), R"([{"name":"Old"}])");
    // Only registered.json remains: the failed save leaves no other file in the data folder.
    EXPECT_EQ(testing::folder_names(data_dir()), std::vector<std::string>{"registered.json"});
}

TEST_F(RegisteredCommandsTest, AnUncreatableDataFolderReadsEmptyAndRefusesWrites) {
    // A plain file where the data folder should be makes that folder impossible to create.
    testing::put_file(temp.path() / "blocked", "x");
    folders.set_roaming(temp.path() / "blocked");
    EXPECT_EQ(call("get_registered")->get<std::string>(), "");
    const auto stored = call("set_registered", json{{"data", "[]"}});
    ASSERT_FALSE(stored.has_value());
    // The exact text depends on the OS error, so only its form is checked.
    EXPECT_TRUE(testing::has_io_error_form(stored.error())) << stored.error();
}

TEST_F(RegisteredCommandsTest, SetWithoutTextIsAnArgumentErrorAndTouchesNothing) {
    ASSERT_TRUE(call("set_registered", json{{"data", "[1]"}}).has_value());
    // A missing key, a null and a number are each refused before anything is written.
    for (const json& payload : {json::object(), json{{"data", nullptr}}, json{{"data", 5}}}) {
        const auto stored = call("set_registered", payload);
        ASSERT_FALSE(stored.has_value());
        EXPECT_THAT(stored.error(),
                    ::testing::StartsWith("invalid args `data` for command `set_registered`: "));
    }
    // The earlier "[1]" survives every refused call.
    EXPECT_EQ(testing::file_bytes(registered_file()), "[1]");
}

// A readable two-entry list. The cases below cut it or add bytes that stop it reading as a list.
const std::string kUserList =
    R"([{"id":"u1","name":"Terminal","match":"xterm","enabled":true,"closeAction":"minimize"},)"
    R"({"id":"u2","name":"Editor","match":"gedit","enabled":true,"sizeMode":"keep","align":"right"}])";

struct UnreadableCase {
    const char* name;
    std::string bytes;
};

// Names each parameter in test output by its case name instead of dumping its bytes.
void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class UnreadableListTest : public RegisteredCommandsTest,
                           public ::testing::WithParamInterface<UnreadableCase> {};

// A file the pages cannot read shows them no list, and the next save would replace the user's list for
// good: its bytes are kept under a name of their own first.
TEST_P(UnreadableListTest, ASaveKeepsTheFileUnderANameOfItsOwnAndSaysWhere) {
    // Each case puts its unreadable bytes in place, then saves "[]" over them.
    testing::put_file(registered_file(), GetParam().bytes);
    ASSERT_TRUE(call("set_registered", json{{"data", "[]"}}).has_value());
    EXPECT_EQ(testing::file_bytes(registered_file()), "[]");
    EXPECT_EQ(testing::file_bytes(kept_file(1)), GetParam().bytes);
    // The warning is the only line logged, and it points at copy number 1 because no kept copy
    // existed yet.
    EXPECT_EQ(testing::logged_messages(*this), std::vector<std::string>{kept_line(1)});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableListTest,
    ::testing::Values(UnreadableCase{"cut_short", kUserList.substr(0, kUserList.size() / 2)},
                      UnreadableCase{"not_utf8", "[{\"name\":\"\xC3\x28\"}]"},
                      UnreadableCase{"byte_order_mark", "\xEF\xBB\xBF" + kUserList},
                      UnreadableCase{"json_but_no_list", R"({"id":"u1"})"},
                      UnreadableCase{"blanks_only", " \r\n"},
                      UnreadableCase{"too_large_to_read",
                                     "[\"" + std::string(data::kMaxRegisteredFileBytes, 'x') + "\"]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegisteredCommandsTest, AReadableListOrNoneIsReplacedWithoutACopy) {
    // An empty list, the user list, a list with blanks around it and an empty file are each
    // overwritten without a copy. An empty file counts differently from one holding only blanks.
    for (const std::string& before : {std::string("[]"), kUserList, std::string(" [1]\n"), std::string()}) {
        testing::put_file(registered_file(), before);
        ASSERT_TRUE(call("set_registered", json{{"data", "[2]"}}).has_value());
        EXPECT_EQ(testing::file_bytes(registered_file()), "[2]");
    }
    // With no file at all there is nothing to keep, so only registered.json results and nothing is
    // logged.
    std::filesystem::remove(registered_file());
    ASSERT_TRUE(call("set_registered", json{{"data", "[3]"}}).has_value());
    EXPECT_EQ(testing::folder_names(data_dir()), std::vector<std::string>{"registered.json"});
    EXPECT_TRUE(testing::logged_messages(*this).empty());
}

TEST_F(RegisteredCommandsTest, AKeptFileIsNeverOverwrittenByALaterOne) {
    // The existing copy 7 makes the next number 8. The name ending in x is not a number and does
    // not count.
    testing::put_file(kept_file(7), "kept before");
    testing::put_file(data_dir() / "registered.unreadable-x.json", "another name");
    testing::put_file(registered_file(), "first damage");
    // The stored text is not checked, so "not a list either" becomes the unreadable file that the
    // next save keeps as copy 9.
    ASSERT_TRUE(call("set_registered", json{{"data", "not a list either"}}).has_value());
    ASSERT_TRUE(call("set_registered", json{{"data", kUserList}}).has_value());
    EXPECT_EQ(testing::file_bytes(kept_file(7)), "kept before");
    EXPECT_EQ(testing::file_bytes(kept_file(8)), "first damage");
    EXPECT_EQ(testing::file_bytes(kept_file(9)), "not a list either");
    EXPECT_EQ(testing::file_bytes(registered_file()), kUserList);
    // One warning is logged per kept copy, in the order they were kept.
    EXPECT_EQ(testing::logged_messages(*this), (std::vector<std::string>{kept_line(8), kept_line(9)}));
}

TEST_F(RegisteredCommandsTest, AFileThatCannotBeKeptIsNotReplaced) {
    testing::put_file(registered_file(), "cut sho");
    // If moving the unreadable file aside fails, the save stops, answers the move's error and
    // leaves the file as it was.
    files.fail(FileOp::move_file, IoError::os(112));
    const auto stored = call("set_registered", json{{"data", "[]"}});
    ASSERT_FALSE(stored.has_value());
    EXPECT_EQ(stored.error(), "There is not enough space on the disk. (os error 112)");
    EXPECT_EQ(testing::file_bytes(registered_file()), "cut sho");

    // heal clears the earlier failure. A failed folder listing then also stops the save before
    // anything is replaced.
    files.heal().fail(FileOp::read_dir, IoError::os(112));
    EXPECT_FALSE(call("set_registered", json{{"data", "[]"}}).has_value());
    EXPECT_EQ(testing::file_bytes(registered_file()), "cut sho");
}

}  // namespace
}  // namespace nivolet::app
