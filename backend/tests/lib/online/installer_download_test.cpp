#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lib/online/installer.h"
#include "platform/sim/sim_known_folders.h"
#include "platform/sim/sim_messages.h"
#include "platform/sim/sim_system_info.h"
#include "support/file_bytes.h"
#include "support/forwarding_files.h"
#include "support/native_files.h"
#include "support/native_online.h"
#include "support/recording_processes.h"
#include "support/seeded_bytes.h"
#include "support/sha256_vectors.h"
#include "support/temp_folder.h"

// Installer downloads through the real HTTP, digest and file bindings of the executable the tests run in
// (natively and under Wine), from the loopback service, into one temporary folder as on Windows.
namespace nivolet::online {
namespace {

// A few MiB, which the service sends in many paced pieces, so that downloads at once write in turn.
constexpr std::uint64_t kBodyBytes = 3 * 1024 * 1024;
constexpr auto kLongAgo = std::chrono::minutes(2);

// The real files, with each rename and each look at a started installer taking turns: Windows lets no
// rename replace a file that is open, and the test's look stands in for a started installer only for the
// moment that it reads the file.
class TurnTakingFiles final : public testing::ForwardingFiles {
public:
    TurnTakingFiles() : ForwardingFiles(testing::native_files()) {}
    std::mutex& turn() { return turn_; }

    platform::IoResult<void> replace_file(const std::filesystem::path& from,
                                          const std::filesystem::path& to) override {
        const std::lock_guard lock(turn_);
        return ForwardingFiles::replace_file(from, to);
    }

private:
    std::mutex turn_;
};

class InstallerDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        client_ = testing::loopback_client();
        if (!client_)
            GTEST_SKIP() << "NIVOLET_LOOPBACK_HTTP is not set: run through scripts/with-loopback-service.sh";
        folders_.set_temp(temp_.path());
    }

    OnlinePlatform platform() {
        return OnlinePlatform{client_->http,
                              testing::native_crypto(),
                              files_,
                              testing::native_writable_files(),
                              folders_,
                              processes_,
                              system_info_,
                              messages_,
                              {},
                              Deadlines{}};
    }

    // An installer of the seed's bytes, answered once `together` downloads of the group have asked for it.
    std::string installer_url(std::uint64_t seed, const std::string& group, int together) const {
        return client_->origin + "/installer?seed=" + std::to_string(seed) +
               "&bytes=" + std::to_string(kBodyBytes) + "&together=" + std::to_string(together) +
               "&group=" + group;
    }
    static std::string new_group() { return std::to_string(std::random_device()()); }
    static std::string digest_of(const std::string& bytes) {
        return testing::hex_of(*testing::native_crypto().sha256(bytes));
    }

    // What `download_install` does before the program is asked to end.
    std::expected<DownloadedInstaller, std::string> download_and_start(const std::string& url,
                                                                       const std::string& digest) {
        const auto on = platform();
        auto installer = download_and_verify_update(on, url, digest);
        if (!installer) return installer;
        if (auto started = start_installer(on, *installer); !started) return std::unexpected(started.error());
        return installer;
    }

    testing::TempFolder temp_;
    std::optional<testing::LoopbackClient> client_;
    TurnTakingFiles files_;
    platform::sim::SimKnownFolders folders_;
    testing::RecordingProcesses processes_;
    platform::sim::SimSystemInfo system_info_;
    platform::sim::SimMessages messages_;
};

// Each download writes a file of its own, so the installer that each one starts is a whole body whose
// digest matched, whichever of them renamed it last.
TEST_F(InstallerDownloadTest, TwoDownloadsAtOnceEachStartAWholeVerifiedInstaller) {
    std::mutex started_mutex;
    std::vector<std::string> started_digests;
    processes_.on_spawn([&](const testing::RecordingProcesses::Spawn& spawn) {
        const std::lock_guard turn(files_.turn());
        const auto started = files_.read_file(spawn.program, kBodyBytes);
        const std::lock_guard lock(started_mutex);
        started_digests.push_back(started ? digest_of(*started) : "unreadable");
    });
    struct Case {
        const char* name;
        std::array<std::uint64_t, 2> seeds;
    };
    for (const auto& c : {Case{"equal bodies", {1, 1}}, Case{"different bodies", {1, 2}}}) {
        started_digests.clear();
        const std::string group = new_group();
        std::set<std::string> verified;
        std::array<std::string, 2> digests;
        for (std::size_t i = 0; i < 2; ++i) {
            digests[i] = digest_of(testing::seeded_body(c.seeds[i], kBodyBytes));
            verified.insert(digests[i]);
        }
        std::array<std::expected<DownloadedInstaller, std::string>, 2> results;
        {
            std::vector<std::jthread> downloads;
            for (std::size_t i = 0; i < 2; ++i) {
                downloads.emplace_back([&, i] {
                    results[i] = download_and_start(installer_url(c.seeds[i], group, 2), digests[i]);
                });
            }
        }
        for (const auto& result : results) {
            ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error();
            EXPECT_EQ(result->path, temp_.path() / "Nivolet-update-setup.exe") << c.name;
        }
        ASSERT_EQ(started_digests.size(), 2u) << c.name;
        for (const auto& started : started_digests) EXPECT_TRUE(verified.contains(started)) << c.name;
        const auto kept = testing::file_bytes(temp_.path() / "Nivolet-update-setup.exe");
        ASSERT_TRUE(kept.has_value()) << c.name;
        EXPECT_TRUE(verified.contains(digest_of(*kept))) << c.name;
        EXPECT_EQ(testing::folder_names(temp_.path()), std::vector<std::string>{"Nivolet-update-setup.exe"})
            << c.name;
    }
}

// A download that ended with its program leaves its file behind; the next one removes it once nothing
// has written it for a minute, and nothing that is not such a file.
TEST_F(InstallerDownloadTest, TheNextDownloadRemovesOnlyOldFilesOfEarlierDownloads) {
    const std::vector<std::string> old_leftovers = {"Nivolet-update-0123456789abcdef.partial",
                                                    "Nivolet-update.partial"};
    const std::vector<std::string> kept = {"Nivolet-update-fedcba9876543210.partial", "Nivolet-update.msi",
                                           "Nivolet-update-notes.txt", "other.partial"};
    const auto long_ago = std::filesystem::file_time_type::clock::now() - kLongAgo;
    for (const auto& name : old_leftovers) {
        testing::put_file(temp_.path() / name, "part of an earlier installer");
        std::filesystem::last_write_time(temp_.path() / name, long_ago);
    }
    for (const auto& name : kept) {
        testing::put_file(temp_.path() / name, "not a leftover");
        if (name != kept.front()) std::filesystem::last_write_time(temp_.path() / name, long_ago);
    }

    const auto body = testing::seeded_body(3, kBodyBytes);
    const auto installer = download_and_start(installer_url(3, new_group(), 1), digest_of(body));
    ASSERT_TRUE(installer.has_value()) << installer.error();

    std::vector<std::string> expected = kept;
    expected.push_back("Nivolet-update-setup.exe");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(testing::folder_names(temp_.path()), expected);
    for (const auto& name : kept)
        EXPECT_EQ(testing::file_bytes(temp_.path() / name), "not a leftover") << name;
    EXPECT_EQ(testing::file_bytes(installer->path), body);
}

}  // namespace
}  // namespace nivolet::online
