/*
 * Helpers that read and write files straight through the standard library, apart from the file
 * binding under test. Tests use them to check or change what is on disk.
 */
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nivolet::testing {

// Reads and writes files behind the back of the code under test.
inline std::optional<std::string> file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives nullopt; an empty file gives an empty string.
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void put_file(const std::filesystem::path& path, std::string_view bytes) {
    // trunc drops any old content. Failures to open or write are not reported.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::string> folder_names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted, so that comparing the result does not depend on the order the directory lists its
    // entries in.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace nivolet::testing
