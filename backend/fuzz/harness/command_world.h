#pragma once

#include <memory>
#include <string>

#include "harness/fuzz_crypto.h"
#include "harness/memory_files.h"
#include "harness/scripted_http.h"
#include "lib/app/dispatcher.h"
#include "lib/online/online_commands.h"
#include "lib/windows/window_tables.h"
#include "platform/sim/failing_files.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_file_manager.h"
#include "platform/sim/sim_icons.h"
#include "platform/sim/sim_known_folders.h"
#include "platform/sim/sim_menus.h"
#include "platform/sim/sim_messages.h"
#include "platform/sim/sim_processes.h"
#include "platform/sim/sim_registry.h"
#include "platform/sim/sim_system_info.h"
#include "shell/fake/fake_shell.h"
#include "support/queued_runtime.h"

namespace nivolet::fuzz {

// The whole command surface as a page meets it: the dispatcher with every command's body, on the in-process
// shell and the simulated desktop and system, files in memory and an HTTP client the input scripts. Work
// the rules hand to threads of their own runs at once, so an input always does the same.
class CommandWorld {
public:
    static constexpr const char* kDataRoot = "/home/user/roaming";
    static constexpr const char* kTempFolder = "/home/user/temp";
    static constexpr const char* kSystemFolder = "/system32";
    static constexpr const char* kProgramPath = "/apps/edit.exe";

    CommandWorld();
    ~CommandWorld();
    CommandWorld(const CommandWorld&) = delete;
    CommandWorld& operator=(const CommandWorld&) = delete;

    // The data folder's file of that name.
    std::filesystem::path data_file(std::string_view name) const;
    // The identifier the next tab menu answers (0 dismisses it).
    void choose_menu_item(std::uint32_t id) { menu_choice_ = id; }

    MemoryFiles disk;
    platform::sim::FailingFiles files{disk};
    platform::sim::SimKnownFolders folders;
    platform::sim::SimClock clock;
    platform::sim::SimDesktop desktop;
    platform::sim::SimProcesses processes;
    platform::sim::SimIcons icons;
    platform::sim::SimMenus menus;
    platform::sim::SimMessages messages;
    platform::sim::SimSystemInfo system_info;
    platform::sim::SimRegistry registry;
    platform::sim::SimFileManager file_manager;
    FuzzCrypto crypto;
    std::shared_ptr<ScriptedHttp> http = std::make_shared<ScriptedHttp>();
    windows::WindowTables tables;
    shell::fake::FakeShell shell;
    testing::QueuedRuntime runtime;
    app::Dispatcher dispatcher{shell, runtime};

private:
    std::unique_ptr<online::OnlineServices> online_;
    std::uint32_t menu_choice_ = 0;
};

}  // namespace nivolet::fuzz
