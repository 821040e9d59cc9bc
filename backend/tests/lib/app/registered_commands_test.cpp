#include "lib/app/registered_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/app/command_fixture.h"
#include "platform/sim/sim_messages.h"
#include "support/data_folder_fixture.h"
#include "support/error_forms.h"
#include "support/file_bytes.h"

namespace nivolet::app {
namespace {

using nlohmann::json;
using platform::IoError;
using platform::sim::FileOp;

class RegisteredCommandsTest : public ::testing::Test,
                               protected testing::DataFolderFixture,
                               protected testing::CommandFixture {
protected:
    RegisteredCommandsTest() {
        messages.set(112, u"There is not enough space on the disk.\r\n");
        provide_registered_commands(dispatcher, data_folder, messages);
    }

    std::filesystem::path registered_file() const { return data_dir() / "registered.json"; }

    platform::sim::SimMessages messages;
};

TEST_F(RegisteredCommandsTest, StoredTextComesBackByteForByte) {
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
        EXPECT_EQ(testing::file_bytes(registered_file()), text);
        const auto read = call("get_registered");
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->get<std::string>(), text);
    }
}

TEST_F(RegisteredCommandsTest, AnswersEmptyTextWhenTheFileCannotBeRead) {
    EXPECT_EQ(call("get_registered")->get<std::string>(), "");  // no file yet

    testing::put_file(registered_file(), "[\"ok\"]\xC3\x28");  // not UTF-8
    EXPECT_EQ(call("get_registered")->get<std::string>(), "");

    testing::put_file(registered_file(), "[\"ok\"]");
    files.fail(FileOp::read_file, IoError::os(32));
    EXPECT_EQ(call("get_registered")->get<std::string>(), "");
}

TEST_F(RegisteredCommandsTest, GetCreatesADeletedDataFolderAgain) {
    std::filesystem::remove_all(data_dir());
    EXPECT_EQ(call("get_registered")->get<std::string>(), "");
    EXPECT_TRUE(std::filesystem::is_directory(data_dir()));
}

TEST_F(RegisteredCommandsTest, AFailedWriteAnswersTheIoErrorTextAndKeepsTheOldList) {
    ASSERT_TRUE(call("set_registered", json{{"data", R"([{"name":"Old"}])"}}).has_value());
    files.fail_writes_after(3, IoError::os(112));
    const auto stored = call("set_registered", json{{"data", R"([{"name":"New"},{"name":"Longer"}])"}});
    ASSERT_FALSE(stored.has_value());
    EXPECT_EQ(stored.error(), "There is not enough space on the disk. (os error 112)");
    EXPECT_EQ(call("get_registered")->get<std::string>(), R"([{"name":"Old"}])");
    EXPECT_EQ(testing::folder_names(data_dir()), std::vector<std::string>{"registered.json"});
}

TEST_F(RegisteredCommandsTest, AnUncreatableDataFolderReadsEmptyAndRefusesWrites) {
    testing::put_file(temp.path() / "blocked", "x");
    folders.set_roaming(temp.path() / "blocked");
    EXPECT_EQ(call("get_registered")->get<std::string>(), "");
    const auto stored = call("set_registered", json{{"data", "[]"}});
    ASSERT_FALSE(stored.has_value());
    EXPECT_TRUE(testing::has_io_error_form(stored.error())) << stored.error();
}

TEST_F(RegisteredCommandsTest, SetWithoutTextIsAnArgumentErrorAndTouchesNothing) {
    ASSERT_TRUE(call("set_registered", json{{"data", "[1]"}}).has_value());
    for (const json& payload : {json::object(), json{{"data", nullptr}}, json{{"data", 5}}}) {
        const auto stored = call("set_registered", payload);
        ASSERT_FALSE(stored.has_value());
        EXPECT_THAT(stored.error(),
                    ::testing::StartsWith("invalid args `data` for command `set_registered`: "));
    }
    EXPECT_EQ(testing::file_bytes(registered_file()), "[1]");
}

}  // namespace
}  // namespace nivolet::app
