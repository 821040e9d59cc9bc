#pragma once

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

namespace nivolet::testing {

// The process's resident memory as the kernel counts it, and its peak since the test last began the count.
class PeakMemory {
public:
    // Starts the peak afresh from the memory resident now.
    static void restart() {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.close();
        if (!clear) throw std::runtime_error("the peak resident memory cannot be reset");
    }
    static std::uint64_t peak_bytes() { return status_kib("VmHWM:") * 1024; }
    static std::uint64_t resident_bytes() { return status_kib("VmRSS:") * 1024; }
    // AddressSanitizer holds freed memory back for a while (its quarantine) to catch late uses, so under it
    // a peak also counts memory long let go and says nothing of what the code keeps.
    static constexpr bool counts_only_live_memory() {
#if defined(__SANITIZE_ADDRESS__)
        return false;
#else
        return true;
#endif
    }

private:
    static std::uint64_t status_kib(const std::string& field) {
        std::ifstream status("/proc/self/status");
        std::string name;
        while (status >> name) {
            if (name == field) {
                std::uint64_t kib = 0;
                status >> kib;
                return kib;
            }
            status.ignore(4096, '\n');
        }
        throw std::runtime_error("no " + field + " in /proc/self/status");
    }
};

}  // namespace nivolet::testing
