#pragma once

#include <sys/resource.h>

#include <csignal>
#include <stdexcept>

namespace nivolet::testing {

// Caps the size of every file the process writes, as a full disk would: a write that crosses the cap is
// cut short and the next one fails with EFBIG (the signal that would end the process is ignored for the
// while). The old cap and signal handling come back at the end.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (::getrlimit(RLIMIT_FSIZE, &old_) != 0) throw std::runtime_error("getrlimit failed");
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit cap{bytes, old_.rlim_max};
        if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) throw std::runtime_error("setrlimit failed");
    }
    ~FileSizeLimit() {
        (void)::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*old_handler_)(int) = SIG_DFL;
};

}  // namespace nivolet::testing
