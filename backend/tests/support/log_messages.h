#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "support/log_fixture.h"

namespace nivolet::testing {

// Every line logged so far on the fixture's day, without its time: "[LEVEL] message".
inline std::vector<std::string> logged_messages(const LogFixture& log, std::string_view date = "1970-01-01") {
    logger::flush_log_for_tests();
    std::vector<std::string> messages;
    std::istringstream lines(log.log_file(date).value_or(""));
    constexpr std::size_t kTimeWidth = std::string_view("00:00:00.000 ").size();
    for (std::string line; std::getline(lines, line);) messages.push_back(line.substr(kTimeWidth));
    return messages;
}

}  // namespace nivolet::testing
