#pragma once

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/system.h"

// How busy the machine is: processor load since the previous reading, memory load, uptime.
namespace nivolet::system {

inline constexpr double kNotMeasured = -1.0;

struct SystemLoad {
    double cpu = kNotMeasured;  // percent busy since the previous successful reading, 0..100
    double mem = kNotMeasured;  // memory load in percent, a whole number
    std::uint64_t uptime = 0;   // whole seconds since the system started
};

// {"cpu", "mem", "uptime"} in that order; the two percentages always carry a fraction (42.0, -1.0).
nlohmann::ordered_json to_json(const SystemLoad& load);

// The busy share of processor time between two readings of the system times, or -1 when no time has
// passed. Kernel time includes idle time; a counter that went backwards counts as unchanged.
double cpu_percent_between(const platform::SystemTimes& previous, const platform::SystemTimes& current);

// The previous reading of the system times, shared by every caller.
class CpuSample {
public:
    // Stores `current` and answers the load since the stored reading (-1 when there was none).
    double exchange(const platform::SystemTimes& current);

private:
    std::mutex mutex_;
    std::optional<platform::SystemTimes> previous_;
};

// The process's one sample, present (empty) from the start.
CpuSample& process_cpu_sample();

// One reading: never fails; what cannot be measured is -1. A failed reading of the system times leaves
// the sample as it was.
SystemLoad system_load(platform::SystemInfoApi& system_info, CpuSample& sample);

}  // namespace nivolet::system
