// Downloads an installer as the Linux program does, with its real bindings, into a new folder of the
// user's own under $TMPDIR: "installer_download_probe URL AUTHORITY_PEM SHA256"; ends with 0 once the
// verified installer is kept, 1 otherwise. The tests kill it part way, as a program killed while it
// downloads.
#include <iostream>
#include <memory>

#include "lib/online/installer.h"
#include "platform/http_client.h"
#include "platform/linux/curl_http_transport.h"
#include "platform/linux/linux_files.h"
#include "platform/linux/linux_known_folders.h"
#include "platform/linux/linux_messages.h"
#include "platform/linux/linux_processes.h"
#include "platform/linux/linux_system_info.h"
#include "platform/linux/linux_writable_files.h"
#include "platform/linux/openssl_crypto.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

}  // namespace

int main(int argc, char** argv) {
    using namespace nivolet::platform::linux_binding;
    if (argc != 4) {
        std::cerr << "usage: installer_download_probe URL AUTHORITY_PEM SHA256\n";
        return kUsage;
    }
    OpensslCrypto crypto;
    LinuxFiles files;
    LinuxWritableFiles writable_files;
    LinuxKnownFolders folders;
    LinuxProcesses processes;
    LinuxSystemInfo system_info;
    LinuxMessages messages;
    const nivolet::online::OnlinePlatform platform{std::make_shared<nivolet::platform::RedirectingHttpClient>(
                                                       std::make_shared<CurlHttpTransport>(argv[2])),
                                                   crypto,
                                                   files,
                                                   writable_files,
                                                   folders,
                                                   processes,
                                                   system_info,
                                                   messages,
                                                   {},
                                                   nivolet::online::Deadlines{}};
    return nivolet::online::download_and_verify_update(platform, argv[1], argv[3]) ? 0 : kFailed;
}
