/*
 * Checks that on Linux a download clears out folders that earlier downloads left, but only once
 * nothing has written them for a while and only when they look like its own. TMPDIR points at a
 * temporary folder and XDG_RUNTIME_DIR is unset, so every download folder lands where the test can
 * count them. The test makes three leftovers: a download killed in a child program, a digest
 * mismatch, and a verified installer that is never started. It then shows that a fresh download
 * keeps them while they are recent. Finally it backdates them together with decoy folders and
 * checks that the next download removes exactly the leftovers. The helpers find folders by name
 * shape, read the size of the partial file, and set an entry's times back without following links.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <set>
#include <thread>

#include "lib/online/installer.h"
#include "lib/online/linux/online_fixture.h"
#include "platform/linux/linux_known_folders.h"
#include "platform/linux/x11_test_desktop.h"
#include "support/file_bytes.h"
#include "support/linux/scoped_env.h"
#include "support/sha256_vectors.h"
#include "support/temp_folder.h"

// On Linux every download has a new folder of the user's own, so what a download leaves there (the file
// of a killed download, the empty folder after a digest mismatch, the installer that could not start)
// is removed by a later download once nothing has written it for a minute; nothing else is.
namespace nivolet::online {
namespace {

namespace fs = std::filesystem;
using platform::linux_binding::testing::ChildProcess;
using testing::ScriptedReply;

// How long killed_download waits for the child to write part of the installer before giving up.
constexpr auto kPartLimit = std::chrono::seconds(30);
// Pause between two scans of the base folder while waiting for the child's partial file.
constexpr auto kPoll = std::chrono::milliseconds(20);
// How long to wait for the killed child to be reaped.
constexpr auto kExitLimit = std::chrono::seconds(10);
// Two minutes, more than the minute of idleness the file's comment sets, so backdated entries
// count as stale.
constexpr auto kLongAgo = std::chrono::minutes(2);

// Takes names as long as "nivolet-XXXXXX" (14 characters) that start with "nivolet-" and have no
// further dash from index 8 on. For example "nivolet-Ab12Cd" passes, while "nivolet-test-1", also
// 14 characters, fails on the dash at index 12.
bool is_download_folder_name(const std::string& name) {
    return name.size() == std::string("nivolet-XXXXXX").size() && name.starts_with("nivolet-") &&
           name.find('-', 8) == std::string::npos;
}

// Symlinks are left out even when their name fits, so the planted "nivolet-Ln0002" link never
// appears in the sets compared below.
std::set<fs::path> download_folders(const fs::path& base) {
    std::set<fs::path> found;
    for (const auto& name : testing::folder_names(base)) {
        if (is_download_folder_name(name) && !fs::is_symlink(base / name)) found.insert(base / name);
    }
    return found;
}

// The size of the one file in the folder that ends in ".partial"; none while there is none.
std::optional<std::uintmax_t> partial_size(const fs::path& folder) {
    // Answers the first ".partial" entry found; once the download is done or gone, the folder has
    // none and this answers nullopt.
    for (const auto& name : testing::folder_names(folder)) {
        if (name.ends_with(".partial")) return fs::file_size(folder / name);
    }
    return std::nullopt;
}

// As if nothing had touched the entry for a while; a link itself, never what it points to.
void backdate(const fs::path& path) {
    // to_time_t drops the sub-second part, so the nanoseconds field is simply 0.
    const auto then = std::chrono::system_clock::now() - kLongAgo;
    const timespec at{std::chrono::system_clock::to_time_t(then), 0};
    // The first element is the access time and the second the modification time; both get the same
    // instant.
    const timespec times[2] = {at, at};
    // AT_SYMLINK_NOFOLLOW sets a link's own times, so backdating "nivolet-Ln0002" leaves the
    // folder it points to as it was. A failed ASSERT returns only from this helper.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Goes one level deep: each direct entry, then the folder itself; anything nested further keeps
// its current times.
void backdate_folder(const fs::path& folder) {
    for (const auto& name : testing::folder_names(folder)) backdate(folder / name);
    backdate(folder);
}

// "/endless" drips its bytes in 10 ms steps, so the child has written part of a file while still
// downloading when it is killed. "/installer" answers kProgram whole. linux_folders replaces the
// fixture's simulated folders so that the environment decides where downloads go.
class InstallerLeftoversTest : public ::testing::Test, protected testing::OnlineFixture {
protected:
    InstallerLeftoversTest() {
        service.route("/endless", ScriptedReply::dripping("MZ", std::chrono::milliseconds(10)));
        service.route("/installer",
                      ScriptedReply::answer(200, std::string(kProgram), "application/octet-stream"));
    }

    // Builds the fixture's platform set but with linux_folders, and calls
    // download_and_verify_update directly. No dispatcher is involved and no installer is started.
    std::expected<DownloadedInstaller, std::string> download(const std::string& digest) {
        const OnlinePlatform linux_platform{http,      crypto,      files,    writable_files(), linux_folders,
                                            processes, system_info, messages, settings,         deadlines};
        return download_and_verify_update(linux_platform, service.origin() + "/installer", digest);
    }
    // The hex SHA-256 of kProgram, the digest that lets a download of "/installer" verify.
    std::string digest() { return testing::hex_of(*crypto.sha256(kProgram)); }

    // Runs a download in a program of its own and kills that program once part of the installer is
    // written; answers the folder it leaves.
    fs::path killed_download(const fs::path& base) {
        // Snapshot taken first, so only a folder that the child creates can be picked.
        const auto before = download_folders(base);
        // The child gets the endless URL, the service's authority file so it can reach the
        // loopback HTTPS service, and a digest.
        auto probe = ChildProcess::start({NIVOLET_INSTALLER_DOWNLOAD_PROBE, service.origin() + "/endless",
                                          service.authority_file().string(), digest()},
                                         {});
        const auto limit = std::chrono::steady_clock::now() + kPartLimit;
        std::optional<fs::path> folder;
        // Scans every kPoll until a new folder holds a non-empty ".partial" file or kPartLimit
        // passes; if two new folders qualify in one scan, the last one wins.
        while (!folder && std::chrono::steady_clock::now() < limit) {
            for (const auto& made : download_folders(base)) {
                if (!before.contains(made) && partial_size(made).value_or(0) > 0) folder = made;
            }
            if (!folder) std::this_thread::sleep_for(kPoll);
        }
        ::kill(probe.pid(), SIGKILL);
        EXPECT_TRUE(probe.wait_for_exit(kExitLimit));
        // Thrown only after the child was reaped, so no process outlives the failure.
        if (!folder) throw std::runtime_error("the download wrote nothing");
        return *folder;
    }

    // The bytes "/installer" serves and that a verified download must write.
    static constexpr std::string_view kProgram = "MZ setup program";
    platform::linux_binding::LinuxKnownFolders linux_folders;
};

TEST_F(InstallerLeftoversTest, OnLinuxTheNextDownloadRemovesWhatEarlierDownloadsLeft) {
    testing::TempFolder shared;
    // All downloads now make their folders under shared, because XDG_RUNTIME_DIR is removed for
    // the test's duration.
    const testing::ScopedEnv tmpdir("TMPDIR", shared.path().string());
    const testing::ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);

    const fs::path killed = killed_download(shared.path());
    // Leaves the folder of a failed verification, as the mismatch assertions below confirm.
    const auto mismatch = download(std::string(64, '0'));
    ASSERT_FALSE(mismatch.has_value());
    ASSERT_EQ(mismatch.error(), kDigestMismatchText);
    // Verified but never passed to start_installer, so its folder is the third leftover.
    const auto not_started = download(digest());
    ASSERT_TRUE(not_started.has_value()) << not_started.error();
    const auto left = download_folders(shared.path());
    // The killed, mismatched and not-started folders; the mismatch has no result path, so it is
    // known only through the count.
    ASSERT_EQ(left.size(), 3u);
    ASSERT_TRUE(left.contains(killed));
    ASSERT_TRUE(left.contains(not_started->path.parent_path()));

    // Written moments ago: these may still be downloads that run.
    const auto recent = download(digest());
    ASSERT_TRUE(recent.has_value()) << recent.error();
    for (const auto& folder : left) EXPECT_TRUE(fs::exists(folder)) << folder;

    // Folders that are not what a download of this user left, with nothing written for as long.
    const fs::path victim = shared.path() / "victim";
    testing::put_file(victim, "the user's own file");
    const auto plant = [&](const std::string& name, fs::perms perms) {
        const fs::path folder = shared.path() / name;
        fs::create_directory(folder);
        fs::permissions(folder, perms);
        return folder;
    };
    // Group and others may read and enter this folder, unlike the owner-only folders that
    // downloads make.
    const fs::path open_to_others =
        plant("nivolet-Open01", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    testing::put_file(open_to_others / "Nivolet-update-setup.exe", "kept");
    // Holds a link named like the installer; removing it must not reach victim through the link.
    const fs::path holding_link = plant("nivolet-Link01", fs::perms::owner_all);
    fs::create_symlink(victim, holding_link / "Nivolet-update-setup.exe");
    // Holds a subfolder as well as being owner-only.
    const fs::path holding_folder = plant("nivolet-Sub001", fs::perms::owner_all);
    fs::create_directory(holding_folder / "inner");
    // Its name does not fit the download pattern; it is reached only through the "nivolet-Ln0002"
    // link made next.
    const fs::path link_target = plant("elsewhere", fs::perms::owner_all);
    testing::put_file(link_target / "Nivolet-update-setup.exe", "kept");
    fs::create_directory_symlink(link_target, shared.path() / "nivolet-Ln0002");
    // Fails is_download_folder_name because of its second dash, so it is checked by its file below
    // rather than in the folder set.
    const fs::path other_naming = plant("nivolet-test-1", fs::perms::owner_all);
    testing::put_file(other_naming / "Nivolet-update-setup.exe", "kept");
    // Backdated like the leftovers, so only their shape, not their age, can keep them.
    for (const auto& folder : {open_to_others, holding_link, holding_folder, link_target, other_naming})
        backdate_folder(folder);
    // backdate sets the link's own times, not those of link_target.
    backdate(shared.path() / "nivolet-Ln0002");
    // Only the three leftovers turn stale; recent's folder keeps its fresh times.
    for (const auto& folder : left) backdate_folder(folder);

    const auto next = download(digest());
    ASSERT_TRUE(next.has_value()) << next.error();
    // The two fresh folders and the three pattern-matching decoys remain, while all three
    // leftovers are gone. The link and other_naming are filtered out by download_folders, so their
    // survival is checked by the lines after.
    EXPECT_EQ(download_folders(shared.path()),
              (std::set<fs::path>{recent->path.parent_path(), next->path.parent_path(), open_to_others,
                                  holding_link, holding_folder}));
    // Cleaning up did not disturb the download that did it.
    EXPECT_EQ(testing::file_bytes(next->path), kProgram);
    EXPECT_EQ(testing::file_bytes(open_to_others / "Nivolet-update-setup.exe"), "kept");
    EXPECT_TRUE(fs::is_symlink(holding_link / "Nivolet-update-setup.exe"));
    EXPECT_EQ(testing::file_bytes(victim), "the user's own file");
    EXPECT_TRUE(fs::exists(holding_folder / "inner"));
    EXPECT_TRUE(fs::is_symlink(shared.path() / "nivolet-Ln0002"));
    EXPECT_EQ(testing::file_bytes(link_target / "Nivolet-update-setup.exe"), "kept");
    EXPECT_EQ(testing::file_bytes(other_naming / "Nivolet-update-setup.exe"), "kept");
}

}  // namespace
}  // namespace nivolet::online
