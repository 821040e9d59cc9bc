#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 inside, UTF-16 at the system call. Lossy conversions replace every invalid unit by U+FFFD.
namespace nivolet::platform {

std::string utf16_to_utf8_lossy(std::u16string_view text);
// Absent when the text holds an unpaired surrogate.
std::optional<std::string> utf16_to_utf8_strict(std::u16string_view text);
std::u16string utf8_to_utf16_lossy(std::string_view text);
bool is_valid_utf8(std::string_view bytes);
// The bytes as valid UTF-8: every ill-formed sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// A path as UTF-8 text (invalid units replaced), and a path from UTF-8 text, whatever the platform's own
// encoding of paths.
std::string path_to_utf8_lossy(const std::filesystem::path& path);
std::filesystem::path path_from_utf8(std::string_view text);

}  // namespace nivolet::platform
