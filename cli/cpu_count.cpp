/*
 * Starts from the hardware's processor count, replaces it with the affinity mask's where that can
 * be read, and lowers it to the tightest control group quota.
 */
#include "cli/cpu_count.h"

#include <sched.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace lunsen::cli {

namespace {

// The tightest cpu.max limit on this process's cgroup and its ancestors; 0
// for none.
int CgroupCpus() {
    std::ifstream groups("/proc/self/cgroup");
    std::string line, path;
    while (std::getline(groups, line))
        if (line.rfind("0::", 0) == 0) path = line.substr(3);
    if (path.empty()) return 0;
    int cpus = 0;
    const std::filesystem::path root("/sys/fs/cgroup");
    // The leading slash is dropped because joining an absolute path would replace the root. The
    // walk goes up to the root since an ancestor's limit binds too; levels without a readable
    // cpu.max are skipped.
    for (std::filesystem::path dir = root / path.substr(1);; dir = dir.parent_path()) {
        std::ifstream file(dir / "cpu.max");
        std::string cpuMax;
        if (file && std::getline(file, cpuMax))
            if (const int limit = CpusOfQuota(cpuMax); limit > 0) cpus = cpus ? std::min(cpus, limit) : limit;
        if (dir == root || !dir.has_relative_path()) break;
    }
    return cpus;
}

}  // namespace

int CpusOfQuota(const std::string& cpuMax) {
    std::istringstream in(cpuMax);
    std::string quota;
    long long period = 0;
    if (!(in >> quota >> period) || quota == "max" || period <= 0) return 0;
    long long q = 0;
    try {
        q = std::stoll(quota);
    } catch (const std::exception&) {
        return 0;
    }
    if (q <= 0) return 0;
    // For example, "150000 100000" gives 249999 / 100000 = 2. The cap keeps the result within int.
    return static_cast<int>(std::min<long long>((q + period - 1) / period, 1 << 20));
}

int DefaultJobs() {
    int cpus = static_cast<int>(std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) cpus = CPU_COUNT(&set);
    if (const int quota = CgroupCpus(); quota > 0) cpus = std::min(cpus, quota);
    // hardware_concurrency may return 0 when the count is unknown.
    return std::max(cpus, 1);
}

}  // namespace lunsen::cli
