/*
 * Tests the update check and the installer download, through the "check_update" and
 * "download_install" commands and directly through download_and_verify_update and start_installer
 * on Linux folders and processes. It covers replies passed on unchanged, failures logged and
 * answered, bounded reply size, flat memory for huge bodies, and digest checks that accept upper
 * case and surrounding white space. It also covers a full disk and, on Linux, the owner-only
 * folder each installer gets. Spawns are recorded rather than run, except with LinuxProcesses in
 * the last test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>
#include <span>
#include <utility>

#include "common/text/bounded_json.h"
#include "lib/online/installer.h"
#include "lib/online/linux/online_fixture.h"
#include "platform/linux/linux_known_folders.h"
#include "platform/linux/linux_processes.h"
#include "support/file_bytes.h"
#include "support/linux/file_size_limit.h"
#include "support/linux/peak_memory.h"
#include "support/linux/scoped_env.h"
#include "support/seeded_bytes.h"
#include "support/sha256_vectors.h"
#include "support/temp_folder.h"

namespace nivolet::online {
namespace {

using ::testing::HasSubstr;
using testing::ScriptedReply;
using ::testing::StartsWith;

// The service route of the update check.
const std::string kCheckPath = "/api/v1/updates/check";

constexpr std::uint64_t kMiB = 1024 * 1024;
// Far larger than any reply the program keeps, and than what it may grow by while it takes one in.
constexpr std::uint64_t kHugeReply = 256 * kMiB;
// How far peak memory may rise above the resident size measured before the call.
constexpr std::uint64_t kMemoryAllowance = 64 * kMiB;

// A large installer the test does not hold.
void installer_bytes(std::uint64_t offset, std::span<char> out) { testing::seeded_bytes(0, offset, out); }

class UpdateTest : public ::testing::Test, protected testing::OnlineFixture {
protected:
    // The query the check must send: app and current come from the fixture's settings and version,
    // and platform is win-x64.
    std::string check_url() const {
        return service.origin() + kCheckPath + "?app=app_0123456789abcdef&platform=win-x64&current=0.1.79";
    }
    std::string digest_of(const std::string& bytes) { return testing::hex_of(*crypto.sha256(bytes)); }
    // online() first, so the services exist and the command is registered before the call.
    shell::Reply install(const std::string& url, const std::string& sha256) {
        online();
        return call("download_install", nlohmann::json{{"url", url}, {"sha256", sha256}});
    }
};

// Bodies that are not objects are answered unchanged too. The log says available=true only for a
// boolean true, and version=? when the version is not a string.
TEST_F(UpdateTest, CheckAnswersTheServicesReplyUnchangedAndLogsIt) {
    struct Case {
        std::string body;
        std::string result_line;
    };
    const Case cases[] = {
        {R"({"version":"0.2.0","update_available":true,"download_url":"https://d.test/i.msi","sha256":"ab",)"
         R"("notes":"줄 하나\n줄 둘","mandatory":false,"extra":[1,{"z":null}]})",
         "check_update result: available=true version=0.2.0"},
        {R"({"update_available":"true","version":2})", "check_update result: available=false version=?"},
        {R"([1,"two",null])", "check_update result: available=false version=?"},
        {"null", "check_update result: available=false version=?"},
    };
    online();
    for (const auto& c : cases) {
        service.route(kCheckPath, ScriptedReply::answer(200, c.body));
        const auto reply = call("check_update");
        ASSERT_TRUE(reply.has_value()) << reply.error();
        EXPECT_EQ(reply->dump(), c.body);
        // The fixed clock puts every line at 09:30:00.000.
        EXPECT_THAT(log_text(), HasSubstr("09:30:00.000 [INFO] " + c.result_line + "\n"));
    }
    // The first line logged records the check and the current version.
    EXPECT_THAT(log_text(), StartsWith("09:30:00.000 [INFO] check_update current=0.1.79\n"));
    const auto seen = service.requests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].query, "app=app_0123456789abcdef&platform=win-x64&current=0.1.79");
    // Unlike telemetry, the check sends no product key.
    EXPECT_EQ(seen[0].header("x-product-key"), std::nullopt);
    EXPECT_EQ(http->sent()[0].timeout, std::chrono::seconds(8));
}

TEST_F(UpdateTest, CheckFailuresAreLoggedAndAnswered) {
    // Set before online() so the dripping case hits its deadline within 700 ms.
    deadlines.update_check = std::chrono::milliseconds(700);
    online();
    struct Case {
        ScriptedReply reply;
        std::string error_start;
    };
    // A 404 answers the URL and status; HTML or empty bodies fail as JSON; 100000 nested arrays
    // exceed kMaxJsonDepth; a body that drips ends in a timeout.
    const Case cases[] = {
        {ScriptedReply::answer(404, "no"), check_url() + ": status code 404"},
        {ScriptedReply::answer(200, "<html>not json</html>", "text/html"), "Failed to read JSON: "},
        {ScriptedReply::answer(200, ""), "Failed to read JSON: "},
        {ScriptedReply::answer(200, std::string(100000, '[') + std::string(100000, ']')),
         "Failed to read JSON: nesting deeper than " + std::to_string(text::kMaxJsonDepth) + " levels"},
        {ScriptedReply::dripping("{\"update_available\":", std::chrono::milliseconds(40)),
         check_url() + ": operation timed out"},
    };
    for (const auto& c : cases) {
        service.route(kCheckPath, c.reply);
        const auto reply = call("check_update");
        ASSERT_FALSE(reply.has_value()) << c.error_start;
        EXPECT_THAT(reply.error(), StartsWith(c.error_start));
        EXPECT_THAT(log_text(), HasSubstr("[ERROR] check_update failed: " + reply.error() + "\n"));
    }
}

// An update reply of a small object followed by far more blanks than any reply: the check fails with the
// client's text once the reply passes its bound, and the program's memory stays where it was.
TEST_F(UpdateTest, AnOversizedUpdateReplyFailsAndTheProgramKeepsItsMemory) {
    const std::string head = R"({"update_available":false})";
    service.route(kCheckPath, ScriptedReply::generated(
                                  kHugeReply,
                                  [head](std::uint64_t offset, std::span<char> out) {
                                      // Byte at offset "at" comes from head while at < head.size()
                                      // and is a blank after, so any chunk of the stream can be
                                      // made on its own.
                                      for (std::size_t i = 0; i < out.size(); ++i) {
                                          const std::uint64_t at = offset + i;
                                          out[i] = at < head.size() ? head[at] : ' ';
                                      }
                                  },
                                  "application/json"));
    online();
    testing::PeakMemory::restart();
    const auto before = testing::PeakMemory::resident_bytes();
    const auto reply = call("check_update");
    const auto peak = testing::PeakMemory::peak_bytes();
    ASSERT_FALSE(reply.has_value());
    // 4194304 bytes is 4 MiB, the bound on a check reply.
    EXPECT_EQ(reply.error(), check_url() + ": reply body larger than 4194304 bytes");
    EXPECT_THAT(log_text(), HasSubstr("[ERROR] check_update failed: " + reply.error() + "\n"));
    if (testing::PeakMemory::counts_only_live_memory()) {
        EXPECT_LT(peak, before + kMemoryAllowance) << "grew by " << (peak - before) / kMiB << " MiB";
    }
}

// The installer goes to its file and into its digest as it arrives.
TEST_F(UpdateTest, ALargeInstallerDownloadsWithFlatMemory) {
    // The expected digest is built in 1 MiB blocks, so the test never holds all 256 MiB.
    const auto digest = crypto.begin_sha256();
    ASSERT_TRUE(digest.has_value());
    std::string block(kMiB, '\0');
    for (std::uint64_t offset = 0; offset < kHugeReply; offset += kMiB) {
        installer_bytes(offset, block);
        ASSERT_TRUE((*digest)->update(block).has_value());
    }
    const std::string expected = testing::hex_of(*(*digest)->finish());
    service.route("/installer", ScriptedReply::generated(kHugeReply, installer_bytes));
    online();

    testing::PeakMemory::restart();
    const auto before = testing::PeakMemory::resident_bytes();
    const auto reply = install(service.origin() + "/installer", expected);
    const auto peak = testing::PeakMemory::peak_bytes();
    ASSERT_TRUE(reply.has_value()) << reply.error();
    if (testing::PeakMemory::counts_only_live_memory()) {
        EXPECT_LT(peak, before + kMemoryAllowance) << "grew by " << (peak - before) / kMiB << " MiB";
    }

    const auto path = temp_dir() / "Nivolet-update-setup.exe";
    // Only the installer remains in the temp folder; no partial file is left beside it.
    EXPECT_EQ(testing::folder_names(temp_dir()), std::vector<std::string>{"Nivolet-update-setup.exe"});
    ASSERT_EQ(std::filesystem::file_size(path), kHugeReply);
    const auto written = crypto.begin_sha256();
    ASSERT_TRUE(written.has_value());
    std::ifstream file(path, std::ios::binary);
    // gcount covers the short last read, so the final partial block is hashed too.
    while (file.read(block.data(), static_cast<std::streamsize>(block.size())) || file.gcount() > 0)
        ASSERT_TRUE((*written)->update(std::string_view(block.data(), file.gcount())).has_value());
    EXPECT_EQ(testing::hex_of(*(*written)->finish()), expected);
    // Started exactly once, as a program in its own right.
    ASSERT_EQ(processes.spawns().size(), 1u);
    EXPECT_EQ(processes.spawns()[0].program, path);
}

// A full disk while the installer is written: the I/O error text, and nothing is left behind or started.
TEST_F(UpdateTest, AFullDiskAnswersTheIoErrorTextAndLeavesNoFile) {
    // A 512 KiB limit on file size, below the 4 MiB body, so writing fails partway.
    constexpr rlim_t kRoomOnDisk = 512 * 1024;
    std::string body(4 * kMiB, '\0');
    installer_bytes(0, body);
    service.route("/installer", ScriptedReply::generated(body.size(), installer_bytes));
    online();
    shell::Reply reply;
    {
        // The limit holds only within this block and is lifted before the checks.
        const testing::FileSizeLimit full_disk(kRoomOnDisk);
        reply = install(service.origin() + "/installer", digest_of(body));
    }
    ASSERT_FALSE(reply.has_value());
    EXPECT_THAT(reply.error(), ::testing::EndsWith(" (os error 27)"));
    // The partly written file is removed.
    EXPECT_TRUE(testing::folder_names(temp_dir()).empty());
    EXPECT_TRUE(processes.spawns().empty());
    EXPECT_TRUE(shell.exit_requests().empty());
}

TEST_F(UpdateTest, AVerifiedInstallerIsWrittenStartedAndTheProgramAskedToEnd) {
    // Starts with the 8 bytes that make the download count as a package, saved as ".msi"; the URL
    // is the same "/installer" for every case.
    const std::string package = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "package body";
    const std::string program = "MZ setup program";
    const std::string seven = "1234567";
    struct Case {
        std::string body;
        std::string sha256;
        std::string file_name;
        bool package;
    };
    // The last case passes the digest wrapped in a blank and a newline.
    const Case cases[] = {
        {package, digest_of(package), "Nivolet-update.msi", true},
        {program, digest_of(program), "Nivolet-update-setup.exe", false},
        {seven, digest_of(seven), "Nivolet-update-setup.exe", false},
        {program, " " + digest_of(program) + "\n", "Nivolet-update-setup.exe", false},
    };
    int started = 0;
    for (auto c : cases) {
        std::string upper = c.sha256;
        for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // Each case runs twice, with the digest as given and in upper case.
        for (const std::string& digest : {c.sha256, upper}) {
            service.route("/installer", ScriptedReply::answer(200, c.body, "application/octet-stream"));
            const auto reply = install(service.origin() + "/installer", digest);
            ASSERT_TRUE(reply.has_value()) << reply.error();
            EXPECT_TRUE(reply->is_null());
            ++started;
            const auto path = temp_dir() / c.file_name;
            EXPECT_EQ(testing::file_bytes(path), c.body);
            ASSERT_EQ(processes.spawns().size(), static_cast<std::size_t>(started));
            const auto spawn = processes.spawns().back();
            if (c.package) {
                // A package is started through msiexec.exe from the system folder with "/i" and
                // its path; a program is spawned itself with no arguments.
                EXPECT_EQ(spawn.program, system_dir() / "msiexec.exe");
                EXPECT_EQ(spawn.arguments, (std::vector<std::string>{"/i", path.string()}));
            } else {
                EXPECT_EQ(spawn.program, path);
                EXPECT_TRUE(spawn.arguments.empty());
            }
            EXPECT_THAT(log_text(), HasSubstr("[INFO] update: installing " + path.string() +
                                              " (msi=" + (c.package ? "true" : "false") + ")\n"));
        }
    }
    // Every start asks the program to end with code 0.
    EXPECT_EQ(shell.exit_requests(), std::vector<int>(started, 0));
    // The installer download has a 180-second timeout.
    EXPECT_EQ(http->sent().back().timeout, std::chrono::seconds(180));
}

TEST_F(UpdateTest, ADigestMismatchWritesNothingAndStartsNothing) {
    const std::string body = "MZ installer";
    const std::string digest = digest_of(body);
    service.route("/installer", ScriptedReply::answer(200, body, "application/octet-stream"));
    // Too short, empty, shifted by one character, not hex, and doubled: each fails with the same
    // text.
    for (const std::string& expected : {digest.substr(0, 63), std::string(), digest.substr(1) + "0",
                                        std::string(64, 'g'), digest + digest}) {
        const auto reply = install(service.origin() + "/installer", expected);
        ASSERT_FALSE(reply.has_value()) << expected;
        EXPECT_EQ(reply.error(), kDigestMismatchText);
    }
    // Nothing written, started or logged.
    EXPECT_TRUE(testing::folder_names(temp_dir()).empty());
    EXPECT_TRUE(processes.spawns().empty());
    EXPECT_TRUE(shell.exit_requests().empty());
    EXPECT_EQ(log_text(), "");
}

TEST_F(UpdateTest, DownloadAndStartFailuresAnswerTheirTextsAndTheProgramRuns) {
    service.route("/gone", ScriptedReply::answer(404, "no"));
    // The download fails on its status, so the digest is never checked.
    const auto missing = install(service.origin() + "/gone", std::string(64, 'a'));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), service.origin() + "/gone: status code 404");

    const std::string body = "MZ installer";
    service.route("/installer", ScriptedReply::answer(200, body, "application/octet-stream"));
    // The installer is still written, but the failed spawn answers its error and the program is
    // not asked to end.
    processes.fail_spawns_with(platform::IoError::os(13));
    const auto refused = install(service.origin() + "/installer", digest_of(body));
    ASSERT_FALSE(refused.has_value());
    EXPECT_THAT(refused.error(), ::testing::EndsWith(" (os error 13)"));
    EXPECT_EQ(testing::file_bytes(temp_dir() / "Nivolet-update-setup.exe"), body);
    EXPECT_TRUE(shell.exit_requests().empty());
}

TEST_F(UpdateTest, MissingArgumentsDownloadNothing) {
    online();
    // Missing sha256 is refused before any request is made.
    const auto reply = call("download_install", nlohmann::json{{"url", service.origin() + "/installer"}});
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(
        reply.error(),
        "invalid args `sha256` for command `download_install`: command download_install missing required key "
        "sha256");
    EXPECT_TRUE(service.requests().empty());
}

// Every user shares $TMPDIR. What another user put there beforehand under the installer's names, a
// program of theirs or a link to a file of the user's, is neither written through nor started.
TEST_F(UpdateTest, OnLinuxTheInstallerIsANewFileInAFolderOfTheUsersOwn) {
    namespace fs = std::filesystem;
    testing::TempFolder shared;
    testing::TempFolder runtime;
    // An executable script under the program's name, open to everyone, which must be neither
    // overwritten nor started.
    const std::string planted_program = "#!/bin/sh\necho planted\n";
    const auto planted = shared.path() / "Nivolet-update-setup.exe";
    testing::put_file(planted, planted_program);
    fs::permissions(planted, fs::perms::all);
    const auto victim = shared.path() / "victim";
    testing::put_file(victim, "the user's own file");
    // A link under the package's name pointing at the user's file, which must not be written
    // through.
    fs::create_symlink(victim, shared.path() / "Nivolet-update.msi");

    platform::linux_binding::LinuxKnownFolders linux_folders;
    OnlinePlatform linux_platform{http,      crypto,      files,    writable_files(), linux_folders,
                                  processes, system_info, messages, settings,         deadlines};
    const std::string program = "MZ setup program";
    const std::string package = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "package body";
    std::set<fs::path> folders_used;
    // The first pass has no XDG_RUNTIME_DIR, so folders go under TMPDIR; the second uses runtime
    // instead.
    for (const std::optional<fs::path>& own_runtime :
         {std::optional<fs::path>{}, std::optional{runtime.path()}}) {
        const testing::ScopedEnv tmpdir("TMPDIR", shared.path().string());
        const testing::ScopedEnv xdg("XDG_RUNTIME_DIR",
                                     own_runtime ? std::optional{own_runtime->string()} : std::nullopt);
        for (const auto& [body, name] :
             {std::pair{program, "Nivolet-update-setup.exe"}, std::pair{package, "Nivolet-update.msi"}}) {
            service.route("/installer", ScriptedReply::answer(200, body, "application/octet-stream"));
            const auto installer =
                download_and_verify_update(linux_platform, service.origin() + "/installer", digest_of(body));
            ASSERT_TRUE(installer.has_value()) << installer.error();
            const auto folder = installer->path.parent_path();
            EXPECT_EQ(installer->path.filename(), name);
            EXPECT_EQ(folder.parent_path(), own_runtime.value_or(shared.path()));
            // Each folder is owner-only.
            EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
            EXPECT_FALSE(fs::is_symlink(installer->path));
            EXPECT_EQ(testing::file_bytes(installer->path), body);
            folders_used.insert(folder);
            if (!installer->package) {
                ASSERT_TRUE(start_installer(linux_platform, *installer).has_value());
                EXPECT_EQ(processes.spawns().back().program, installer->path);
            }
        }
    }
    // Four downloads made four distinct folders.
    EXPECT_EQ(folders_used.size(), 4u);
    EXPECT_EQ(testing::file_bytes(planted), planted_program);
    EXPECT_EQ(fs::status(planted).permissions(), fs::perms::all);
    EXPECT_EQ(testing::file_bytes(victim), "the user's own file");
    EXPECT_TRUE(fs::is_symlink(shared.path() / "Nivolet-update.msi"));
    for (const auto& spawn : processes.spawns()) EXPECT_NE(spawn.program, planted);
}

// What the Linux program does with a Windows installer: the start fails with the I/O error text.
TEST_F(UpdateTest, OnLinuxAWindowsInstallerCannotStartAndTheProgramRuns) {
    // The real LinuxProcesses, so starting actually tries to run the file.
    platform::linux_binding::LinuxKnownFolders linux_folders;
    platform::linux_binding::LinuxProcesses linux_processes;
    OnlinePlatform linux_platform{http,          crypto,          files,       writable_files(),
                                  linux_folders, linux_processes, system_info, messages,
                                  settings,      deadlines};
    const std::string program = "MZ windows program";
    const std::string package = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "package";
    for (const auto& [body, name, package_flag] : {std::tuple{program, "Nivolet-update-setup.exe", false},
                                                   std::tuple{package, "Nivolet-update.msi", true}}) {
        // Written directly into the fixture's temp folder; no download is involved.
        const DownloadedInstaller installer{temp_dir() / name, package_flag};
        testing::put_file(installer.path, body);
        const auto started = start_installer(linux_platform, installer);
        ASSERT_FALSE(started.has_value()) << name;
        // The text ends with an OS error number; any number is accepted.
        EXPECT_THAT(started.error(), ::testing::MatchesRegex(".+ \\(os error [0-9]+\\)")) << name;
    }
}

}  // namespace
}  // namespace nivolet::online
