/*
 * Implements the platform file interface over real files with the standard library, and adds a
 * folder under the system temporary folder that is deleted with its contents when its owner is
 * destroyed. Every StdFileApi method turns a failure into an IoError with an errno-style code.
 * That code comes from a std::error_code, or is fixed when a stream fails to open. Each method
 * opens its own stream or makes a single filesystem call, so nothing is kept between calls.
 */
#pragma once

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files.h"

namespace nivolet::testing {

// Real files through the standard library, for portable tests in a temporary folder.
class StdFileApi final : public platform::FileApi {
public:
    // A stream that cannot be opened is reported as ENOENT, whatever the cause. Otherwise the
    // whole file is read in binary mode, so an empty file gives an empty string.
    platform::IoResult<std::string> read_file(const std::filesystem::path& path) override {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::unexpected(platform::IoError::os(ENOENT));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Creates the file or truncates it. Only the open is checked, and an open failure of any cause
    // is reported as EACCES.
    platform::IoResult<void> write_file(const std::filesystem::path& path, std::string_view bytes) override {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) return std::unexpected(platform::IoError::os(EACCES));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return {};
    }
    // Works like write_file but opens in append mode, so the bytes go after what the file already
    // holds; a missing file is created.
    platform::IoResult<void> append_file(const std::filesystem::path& path, std::string_view bytes) override {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        if (!out) return std::unexpected(platform::IoError::os(EACCES));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return {};
    }
    platform::IoResult<void> replace_file(const std::filesystem::path& from,
                                          const std::filesystem::path& to) override {
        std::error_code error;
        // std::filesystem::rename replaces an existing non-directory file at the target. Its error
        // code value is passed on unchanged.
        std::filesystem::rename(from, to, error);
        if (error) return std::unexpected(platform::IoError::os(static_cast<std::uint32_t>(error.value())));
        return {};
    }
    platform::IoResult<void> remove_file(const std::filesystem::path& path) override {
        std::error_code error;
        // remove returns false with no error when nothing existed at the path, and that case
        // becomes ENOENT here.
        if (!std::filesystem::remove(path, error)) {
            return std::unexpected(
                platform::IoError::os(error ? static_cast<std::uint32_t>(error.value()) : ENOENT));
        }
        return {};
    }
    platform::IoResult<void> create_dir_all(const std::filesystem::path& path) override {
        std::error_code error;
        std::filesystem::create_directories(path, error);
        if (error) return std::unexpected(platform::IoError::os(static_cast<std::uint32_t>(error.value())));
        return {};
    }
    platform::IoResult<std::vector<platform::DirEntry>> read_dir(const std::filesystem::path& path) override {
        std::error_code error;
        std::vector<platform::DirEntry> entries;
        // If the folder cannot be opened, the iterator starts at its end, the loop does not run
        // and error holds the cause. Only file names are kept, not full paths.
        for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
            entries.push_back({entry.path().filename()});
        }
        if (error) return std::unexpected(platform::IoError::os(static_cast<std::uint32_t>(error.value())));
        return entries;
    }
};

// A temporary folder removed with everything in it when the test ends.
class TempFolder {
public:
    TempFolder() {
        const auto base = std::filesystem::temp_directory_path();
        // Each name joins a random number with the attempt count. create_directory returns false
        // when the name is taken, so the loop tries again; it throws on other failures.
        for (unsigned attempt = 0;; ++attempt) {
            path_ =
                base / ("nivolet-test-" + std::to_string(std::random_device{}()) + std::to_string(attempt));
            if (std::filesystem::create_directory(path_)) break;
        }
    }
    ~TempFolder() {
        std::error_code ignored;
        // Removal errors are dropped, so the destructor never throws.
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace nivolet::testing
