/*
 * Drives Win32Registry against the current user's registry. Each fixture picks a random scratch
 * key under a shared tests key and deletes that whole tree when the test ends, so tests never see
 * each other's values. Values are built as raw bytes and must read back byte for byte, including
 * through a key opened again read-only. The last test composes the run-as-administrator rules on
 * the real registry, with only the module path of the process set by the test, and checks the
 * stored value.
 */
#include "platform/win32/win32_registry.h"

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "lib/elevation/run_as_admin.h"
#include "lib/errors/error_text.h"
#include "platform/utf.h"
#include "platform/win32/win32_messages.h"
#include "platform/win32_constants.h"
#include "support/error_forms.h"
#include "support/own_process.h"

// Against the real registry of the current user. Every test works on names of its own and removes them.
namespace nivolet::platform::win32 {
namespace {

// Two random numbers after the lead give a name that another run is unlikely to share.
std::string unique_name(std::string_view lead) {
    std::random_device random;
    return std::string(lead) + std::to_string(random()) + std::to_string(random());
}

// Lays each UTF-16 unit out low byte first, so u'A' (0x0041) gives the bytes 0x41, 0x00.
// Terminators must already be in text, because none is added.
RegistryValue bytes_of(std::uint32_t type, std::u16string_view text) {
    RegistryValue value{type, {}};
    for (const char16_t unit : text) {
        value.data.push_back(static_cast<std::byte>(unit & 0xFF));
        value.data.push_back(static_cast<std::byte>(unit >> 8));
    }
    return value;
}

class Win32RegistryTest : public ::testing::Test {
protected:
    // Runs after every test, including one stopped by a failed ASSERT, and removes the scratch key
    // with all its subkeys and values.
    ~Win32RegistryTest() override {
        const std::u16string key = utf8_to_utf16_lossy(scratch);
        RegDeleteTreeW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(key.c_str()));
    }

    const std::string scratch = unique_name("Software\\Nivolet tests\\");
    Win32Registry registry;
    Win32Messages messages;
};

TEST_F(Win32RegistryTest, ValuesRoundTripByteForByte) {
    using namespace std::string_view_literals;
    const auto key = registry.reg_create_key_ex(kHkeyCurrentUser, scratch, kKeyAllAccess);
    ASSERT_TRUE(key.has_value());
    std::string long_text(1000, 'x');
    // The cases cover a value name holding backslashes, a non-ASCII name, each string type with
    // its terminators, a DWORD of 5 in little-endian order, and a 1001-unit string (2002 bytes)
    // that a read must return in full.
    const struct {
        const char* name;
        RegistryValue value;
    } cases[] = {
        {"C:\\Program Files\\Nivolet\\Nivolet.exe", bytes_of(kRegSz, u"~ RUNASADMIN\0"sv)},
        {"설정.exe", bytes_of(kRegMultiSz, u"WIN8RTM\0RUNASADMIN\0\0"sv)},
        {"expand", bytes_of(kRegExpandSz, u"%SystemRoot%\0"sv)},
        {"dword", RegistryValue{kRegDword, {std::byte{5}, std::byte{0}, std::byte{0}, std::byte{0}}}},
        {"longer than the first buffer",
         bytes_of(kRegSz, std::u16string(long_text.begin(), long_text.end()) + u'\0')},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(registry.reg_set_value_ex(*key, c.name, c.value).has_value()) << c.name;
        EXPECT_EQ(registry.reg_query_value_ex(*key, c.name), c.value) << c.name;
    }
    // After the delete, both a read and a second delete fail with ERROR_FILE_NOT_FOUND.
    ASSERT_TRUE(registry.reg_delete_value(*key, "dword").has_value());
    EXPECT_EQ(registry.reg_query_value_ex(*key, "dword").error(), OsError{ERROR_FILE_NOT_FOUND});
    EXPECT_EQ(registry.reg_delete_value(*key, "dword").error(), OsError{ERROR_FILE_NOT_FOUND});
    registry.reg_close_key(*key);

    // Reopening read-only shows the value was stored under the key, not just kept by the earlier
    // handle.
    const auto again = registry.reg_open_key_ex(kHkeyCurrentUser, scratch, kKeyRead);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(registry.reg_query_value_ex(*again, "expand"), cases[2].value);
    registry.reg_close_key(*again);
}

TEST_F(Win32RegistryTest, AMissingKeyReadsInTheIoForm) {
    const auto key = registry.reg_open_key_ex(kHkeyCurrentUser, scratch + "\\missing", kKeyRead);
    ASSERT_FALSE(key.has_value());
    EXPECT_EQ(key.error(), OsError{ERROR_FILE_NOT_FOUND});
    // Registry failures are Win32 codes too, so a missing key's ERROR_FILE_NOT_FOUND reads as "
    // (os error 2)".
    const std::string text = errors::io_error_text(messages, IoError::os(key.error().code));
    EXPECT_TRUE(testing::has_io_error_form(text)) << text;
    EXPECT_THAT(text, ::testing::EndsWith(" (os error 2)"));
}

TEST_F(Win32RegistryTest, TheRunAsAdministratorFlagRoundTrips) {
    testing::OwnProcess processes;
    // A made-up executable path, unique to this run, so its entry under the layers key belongs to
    // this test only. That entry lies outside scratch, so the test turns the flag off again at its
    // end.
    const std::string exe = unique_name("C:\\Nivolet tests\\") + "\\Nivolet.exe";
    processes.module_file_name = path_from_utf8(exe);
    const elevation::ElevationPlatform platform{registry, processes, messages};

    EXPECT_FALSE(elevation::run_as_admin_status(platform));
    ASSERT_TRUE(elevation::set_run_as_admin(platform, true).has_value());
    EXPECT_TRUE(elevation::run_as_admin_status(platform));

    const auto layers =
        registry.reg_open_key_ex(kHkeyCurrentUser, std::string(elevation::kLayersKey), kKeyRead);
    ASSERT_TRUE(layers.has_value());
    const auto stored = registry.reg_query_value_ex(*layers, exe);
    registry.reg_close_key(*layers);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->type, kRegSz);
    // 26 bytes are 13 UTF-16 units, the terminator included.
    EXPECT_EQ(stored->data.size(), 26u);
    EXPECT_EQ(*stored, elevation::run_as_admin_value());

    ASSERT_TRUE(elevation::set_run_as_admin(platform, false).has_value());
    EXPECT_FALSE(elevation::run_as_admin_status(platform));
}

}  // namespace
}  // namespace nivolet::platform::win32
