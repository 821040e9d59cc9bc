/*
 * Turns platform counters into one load snapshot: processor percent from the change between two
 * readings of the system times, memory percent and uptime in seconds. The previous reading lives
 * in a mutex-guarded CpuSample. The first reading after start has nothing to compare against and
 * reports -1; each later one measures from the reading before it.
 */
#include "lib/system/system_load.h"

#include <algorithm>

namespace nivolet::system {
namespace {

constexpr std::uint64_t kMillisecondsPerSecond = 1000;
constexpr double kFullLoad = 100.0;

std::uint64_t advance(std::uint64_t before, std::uint64_t after) {
    // Saturating difference: before 500, after 400 gives 0, not a wrapped huge value.
    return after > before ? after - before : 0;
}

}  // namespace

nlohmann::ordered_json to_json(const SystemLoad& load) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["cpu"] = load.cpu;
    json["mem"] = load.mem;
    json["uptime"] = load.uptime;
    return json;
}

double cpu_percent_between(const platform::SystemTimes& previous, const platform::SystemTimes& current) {
    const std::uint64_t total =
        advance(previous.kernel, current.kernel) + advance(previous.user, current.user);
    // A zero total also keeps the division below from dividing by zero.
    if (total == 0) return kNotMeasured;
    const double idle = static_cast<double>(advance(previous.idle, current.idle));
    // Kernel time already includes idle, so kernel plus user is all elapsed time: a total advance
    // of 200 with idle 50 gives (1 - 0.25) * 100 = 75.
    const double busy = (1.0 - idle / static_cast<double>(total)) * kFullLoad;
    return std::clamp(busy, 0.0, kFullLoad);
}

double CpuSample::exchange(const platform::SystemTimes& current) {
    const std::lock_guard lock(mutex_);
    // Read and replace happen under one lock, so two concurrent callers each measure against a
    // different earlier reading.
    const double cpu = previous_ ? cpu_percent_between(*previous_, current) : kNotMeasured;
    previous_ = current;
    return cpu;
}

CpuSample& process_cpu_sample() {
    static CpuSample sample;
    return sample;
}

SystemLoad system_load(platform::SystemInfoApi& system_info, CpuSample& sample) {
    SystemLoad load;
    if (const auto times = system_info.get_system_times()) load.cpu = sample.exchange(*times);
    if (const auto memory = system_info.global_memory_status_ex_memory_load()) {
        load.mem = static_cast<double>(*memory);
    }
    // Integer division truncates: 5999 ms reads as 5 seconds.
    load.uptime = system_info.get_tick_count64() / kMillisecondsPerSecond;
    return load;
}

}  // namespace nivolet::system
