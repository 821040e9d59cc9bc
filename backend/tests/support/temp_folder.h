/*
 * Makes a randomly named folder under the system temporary folder and deletes it, with everything
 * in it, when the object is destroyed. Copying is disabled, so each folder has a single owner.
 */
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace nivolet::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        // Up to 16 names, each built from two random numbers, are tried. create_directory returns
        // false for a name already taken and throws on other failures. path_ is set only once a
        // folder has been made.
        for (int attempt = 0; attempt < 16; ++attempt) {
            auto candidate = std::filesystem::temp_directory_path() /
                             ("nivolet-test-" + std::to_string(random()) + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) {
                path_ = std::move(candidate);
                return;
            }
        }
        throw std::runtime_error("no temporary folder could be made");
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace nivolet::testing
