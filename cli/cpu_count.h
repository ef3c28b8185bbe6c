// How many frames to render at once by default: the processors this process
// may run on (its affinity mask, as taskset sets it), fewer where its
// control group's CPU quota allows less (cgroup v2 cpu.max, as container
// limits set it).
#pragma once
#include <string>

namespace lunsen::cli {

int DefaultJobs();

// The processors a cpu.max line ("QUOTA PERIOD", or "max PERIOD") allows,
// rounded up; 0 for no limit or a line that cannot be read.
int CpusOfQuota(const std::string& cpuMax);

}  // namespace lunsen::cli
