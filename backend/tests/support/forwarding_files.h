/*
 * A file binding that passes every call on, unchanged, to the binding it wraps. A test derives
 * from it and overrides only the calls it needs to step into, or to change the outcome of, while
 * the rest reach the real files.
 */
#pragma once

#include "platform/files.h"

namespace nivolet::testing {

// Hands every call on to a real file binding; a test overrides the calls it steps into.
class ForwardingFiles : public platform::FileApi {
public:
    // Keeps a reference only, so the wrapped binding must outlive this object.
    explicit ForwardingFiles(platform::FileApi& real) : real_(real) {}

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
        // This is the step that moves written text into place. A test that wants to act between a
        // write and its move overrides this.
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

}  // namespace nivolet::testing
