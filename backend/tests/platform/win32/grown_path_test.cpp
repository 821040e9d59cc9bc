/*
 * Tests read_grown_path, which calls a function shaped like GetModuleFileNameW with ever larger
 * buffers until the path fits. FakeModulePath copies that function's truncation and records each
 * capacity it is handed. That lets a test count the calls and see the capacities double from 260
 * to 32,768. A path that is longer still, or a call that fails, must come back as an error.
 */
#include "platform/win32/grown_path.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/win32/win32_processes.h"

namespace nivolet::platform::win32 {
namespace {

// A path of `length` units handed out as GetModuleFileNameW hands out its module's path.
struct FakeModulePath {
    OsResult<std::uint32_t> operator()(wchar_t* buffer, std::uint32_t capacity) {
        capacities.push_back(capacity);
        // Copies at most capacity - 1 units and terminates them. It returns the capacity itself
        // when the path did not fit, so a result equal to the capacity means the buffer was too
        // small.
        const std::size_t written = std::min<std::size_t>(path.size(), capacity - 1);
        std::copy_n(path.begin(), written, buffer);
        buffer[written] = L'\0';
        return path.size() < capacity ? static_cast<std::uint32_t>(path.size()) : capacity;
    }

    std::wstring path;
    std::vector<std::uint32_t> capacities;
};

std::wstring long_path(std::size_t length) {
    std::wstring path = L"\\\\?\\C:\\";
    for (std::size_t i = 0; path.size() < length; ++i)
        path += (i % 200 == 199) ? L'\\' : static_cast<wchar_t>(L'a' + i % 26);
    path.resize(length);
    return path;
}

TEST(GrownPath, GrowsUntilThePathFitsUpToTheLongestPathTheSystemHas) {
    const struct {
        std::size_t length;
        std::size_t buffers;
    } cases[] = {{12, 1}, {259, 1}, {260, 2}, {16'639, 7}, {16'640, 8}, {20'000, 8}, {32'767, 8}};
    for (const auto& c : cases) {
        FakeModulePath fake{long_path(c.length), {}};
        const auto read = read_grown_path(std::ref(fake));
        ASSERT_TRUE(read.has_value()) << c.length;
        EXPECT_EQ(*read, fake.path) << c.length;
        EXPECT_EQ(fake.capacities.size(), c.buffers) << c.length;
    }
    FakeModulePath longest{long_path(32'767), {}};
    (void)read_grown_path(std::ref(longest));
    EXPECT_EQ(longest.capacities,
              (std::vector<std::uint32_t>{260, 520, 1040, 2080, 4160, 8320, 16'640, 32'768}));
}

TEST(GrownPath, APathBeyondTheLongestOrAFailedCallIsAnError) {
    FakeModulePath too_long{long_path(32'768), {}};
    // 32,768 units plus the terminator cannot fit the last capacity, so the read stops there with
    // ERROR_INSUFFICIENT_BUFFER rather than growing further.
    EXPECT_EQ(read_grown_path(std::ref(too_long)), std::unexpected(OsError{ERROR_INSUFFICIENT_BUFFER}));
    EXPECT_EQ(too_long.capacities.back(), kLongestPathCapacity);

    const auto failed = read_grown_path(
        [](wchar_t*, std::uint32_t) -> OsResult<std::uint32_t> { return std::unexpected(OsError{5}); });
    EXPECT_EQ(failed, std::unexpected(OsError{5}));
}

TEST(GrownPath, TheProgramsOwnPathIsTheOneWindowsReports) {
    // Compares against the system's own answer in a MAX_PATH buffer, so the test program's path is
    // expected to fit in one.
    wchar_t expected[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, expected, MAX_PATH);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(Win32Processes().get_module_file_name(), std::filesystem::path(std::wstring(expected, length)));
}

}  // namespace
}  // namespace nivolet::platform::win32
