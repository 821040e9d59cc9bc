/*
 * Fakes ProcessApi with thread safety, recording every spawn_process call and answering it with
 * success or a scripted failure. Every other call fails or answers a fixed value. fail_spawns_with
 * and on_spawn are not locked, so call them before any thread spawns. Then read the recorded
 * spawns with spawns().
 */
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"

namespace nivolet::testing {

// Child processes as asked for, answered as the test scripts them; callable from any thread.
class RecordingProcesses final : public platform::ProcessApi {
public:
    struct Spawn {
        std::filesystem::path program;
        std::vector<std::string> arguments;
    };

    void fail_spawns_with(platform::IoError error) { failure_ = std::move(error); }
    // Called with each spawn as it is asked for, before it is answered: what a started program would find.
    void on_spawn(std::function<void(const Spawn&)> look) { look_ = std::move(look); }
    // Returns a copy taken under the lock, so the copy stays valid while other threads keep
    // spawning.
    std::vector<Spawn> spawns() const {
        const std::lock_guard lock(mutex_);
        return spawns_;
    }

    platform::IoResult<void> spawn_process(const std::filesystem::path& program,
                                           const std::vector<std::string>& arguments) override {
        const Spawn spawn{program, arguments};
        // The look runs outside the lock and before the spawn is recorded. It may therefore call
        // spawns() without deadlocking, but will not find this spawn in the list.
        if (look_) look_(spawn);
        {
            const std::lock_guard lock(mutex_);
            spawns_.push_back(spawn);
        }
        // A failed spawn is still recorded.
        if (failure_) return std::unexpected(*failure_);
        return {};
    }
    std::uint32_t get_current_process_id() override { return 1; }
    platform::OsResult<platform::Handle> open_process(std::uint32_t, bool, std::uint32_t) override {
        // The process queries all answer the same OsError, so code that looks up other processes
        // takes its failure path.
        return std::unexpected(platform::OsError{5});
    }
    platform::OsResult<std::string> query_full_process_image_name(platform::Handle, std::uint32_t,
                                                                  std::uint32_t) override {
        return std::unexpected(platform::OsError{5});
    }
    bool close_handle(platform::Handle) override { return false; }
    platform::OsResult<std::filesystem::path> get_module_file_name() override {
        return std::unexpected(platform::OsError{5});
    }
    std::int64_t shell_execute(platform::Hwnd, const std::string&, const std::filesystem::path&,
                               const std::optional<std::string>&, const std::optional<std::filesystem::path>&,
                               std::int32_t) override {
        // Records nothing and always answers 0.
        return 0;
    }

private:
    // It is mutable so that the const spawns() can lock it.
    mutable std::mutex mutex_;
    std::vector<Spawn> spawns_;
    std::optional<platform::IoError> failure_;
    std::function<void(const Spawn&)> look_;
};

}  // namespace nivolet::testing
