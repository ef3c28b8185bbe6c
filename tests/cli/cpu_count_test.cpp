// The default number of frames at once follows the processors this process
// may use.
#include <gtest/gtest.h>
#include <sched.h>

#include "cli/cpu_count.h"

namespace cli_test {
namespace {

TEST(CpuCount, QuotaLinesRoundUp) {
    EXPECT_EQ(lunsen::cli::CpusOfQuota("max 100000"), 0);
    EXPECT_EQ(lunsen::cli::CpusOfQuota("100000 100000"), 1);
    EXPECT_EQ(lunsen::cli::CpusOfQuota("150000 100000"), 2);
    EXPECT_EQ(lunsen::cli::CpusOfQuota("50000 100000\n"), 1);
    EXPECT_EQ(lunsen::cli::CpusOfQuota("400000 100000"), 4);
    EXPECT_EQ(lunsen::cli::CpusOfQuota(""), 0);
    EXPECT_EQ(lunsen::cli::CpusOfQuota("x 100000"), 0);
    EXPECT_EQ(lunsen::cli::CpusOfQuota("100000 0"), 0);
}

// As under `taskset -c N`: one allowed processor, one job.
TEST(CpuCount, FollowsTheAffinityMask) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    int first = 0;
    while (!CPU_ISSET(first, &saved)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int jobs = lunsen::cli::DefaultJobs();
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(jobs, 1);
}

}  // namespace
}  // namespace cli_test
