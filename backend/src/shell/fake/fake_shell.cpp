#include "shell/fake/fake_shell.h"

namespace nivolet::shell::fake {

FakeShell& FakeShell::add_window(const std::string& label, platform::Hwnd native_handle) {
    const std::lock_guard lock(mutex_);
    windows_[label] = native_handle;
    return *this;
}

std::expected<platform::Hwnd, std::string> FakeShell::native_handle(const std::string& label) {
    const std::lock_guard lock(mutex_);
    const auto found = windows_.find(label);
    if (found == windows_.end()) return std::unexpected("window not found");
    return found->second;
}

}  // namespace nivolet::shell::fake
