#pragma once

#include <map>
#include <mutex>
#include <string>

#include "shell/shell.h"

namespace nivolet::shell::fake {

// An in-process shell for tests: windows by label with the native handles a test gives them.
class FakeShell : public Shell {
public:
    FakeShell& add_window(const std::string& label, platform::Hwnd native_handle);

    std::expected<platform::Hwnd, std::string> native_handle(const std::string& label) override;

private:
    std::mutex mutex_;
    std::map<std::string, platform::Hwnd> windows_;
};

}  // namespace nivolet::shell::fake
