// A standard-library exception escaping a handler (here: a failed allocation)
// becomes 512 at the entry point, and no allocation failure anywhere in a
// command lets an exception out or leaves a wrong code. The plug-in's own
// allocations are made to fail by replacing the global operator new for this
// test program; the simulated host's bookkeeping is spared.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "command_scenarios.h"
#include "hostbase/suite_cache.h"
#include "hostsim/hostsim.h"

extern "C" PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                 PF_LayerDef* output, void* extra);

namespace {

// Allocation failure injection, per thread: while `armed`, the plug-in's
// allocations are counted and the one numbered `failAt` (0-based) throws.
struct AllocationFaults {
    bool armed = false;
    long failAt = -1;
    long count = 0;
    PF_Cmd targetCmd = -1;
};
thread_local AllocationFaults faults;

void* Allocate(std::size_t size) {
    if (faults.armed && !hostsim::InHostCallback()) {
        if (faults.count++ == faults.failAt) throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

// Gives back what Allocate took. Not inlined: where the replaced delete is
// inlined into a caller, GCC would see free() on memory from operator new
// and warn (-Wmismatched-new-delete), although here the two match.
[[gnu::noinline]] void Release(void* p) noexcept { std::free(p); }

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

namespace {

using hostsim::Host;
using lunsen::test::Prepared;
using lunsen::test::Scenario;

// The plug-in's entry point with allocation failures armed for the target
// command only.
PF_Err ArmedEntry(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                  void* extra) {
    const bool arm = cmd == faults.targetCmd;
    faults.armed = arm;
    faults.count = 0;
    const PF_Err err = EntryPointFunc(cmd, in_data, out_data, params, output, extra);
    faults.armed = false;
    return err;
}

// Runs a scenario with the n-th plug-in allocation of its command failing
// (n = -1: none); returns the result and how many allocations the command made.
PF_Err RunWithFailure(const Scenario& s, long n, long* allocations) {
    faults.targetCmd = s.cmd;
    faults.failAt = n;
    Host host(ArmedEntry);
    const PF_Err err = s.run(Prepared(host));
    if (allocations) *allocations = faults.count;
    faults = AllocationFaults{};
    return err;
}

class AllocationFailure : public testing::TestWithParam<Scenario> {};

TEST_P(AllocationFailure, EveryFailedAllocationEndsInAHostCode) {
    long allocations = 0;
    const PF_Err normal = RunWithFailure(GetParam(), -1, &allocations);
    if (allocations == 0) GTEST_SKIP() << "the command allocates nothing";
    // Enough failure points to cover the handlers; the engine's per-pixel
    // work allocates nothing of its own.
    const long points = std::min(allocations, 400L);
    for (long n = 0; n < points; ++n) {
        const PF_Err err = RunWithFailure(GetParam(), n, nullptr);
        EXPECT_TRUE(err == PF_Err_INTERNAL_STRUCT_DAMAGED || err == PF_Err_OUT_OF_MEMORY || err == normal)
            << "allocation " << n << " of " << allocations << " failed: result " << err;
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, AllocationFailure, testing::ValuesIn(lunsen::test::CommandScenarios()),
                         [](const testing::TestParamInfo<Scenario>& info) { return info.param.name; });

TEST(AllocationFailure, TheInjectionReachesTheSpineButSparesTheHost) {
    Host host(ArmedEntry);
    bool threw = false;
    faults = AllocationFaults{true, 0, 0, -1};
    try {
        lunsen::ScopedSuite suite(host.inData().pica_basicP, kPFParamUtilsSuite, 3);
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    faults = AllocationFaults{};
    EXPECT_TRUE(threw) << "the suite's name is held in a std::string";
    EXPECT_TRUE(host.allSuitesReleased());

    // The host's own allocations inside its callbacks do not fail.
    faults = AllocationFaults{true, 0, 0, -1};
    const void* suite = nullptr;
    const SPErr err = host.inData().pica_basicP->AcquireSuite(kPFHandleSuite, 2, &suite);
    faults = AllocationFaults{};
    EXPECT_EQ(err, kSPNoError);
    EXPECT_NE(suite, nullptr);
}

TEST(AllocationFailure, ABadAllocFromAHandlerBecomes512) {
    // The key controls' update holds its suite by name in a ScopedSuite, so
    // its first allocation is in the spine; failing it must give 512.
    long allocations = 0;
    const Scenario update = lunsen::test::FindScenario(PF_Cmd_UPDATE_PARAMS_UI);
    ASSERT_EQ(RunWithFailure(update, -1, &allocations), PF_Err_NONE);
    if (allocations == 0) GTEST_SKIP() << "the key controls' update allocates nothing yet";
    EXPECT_EQ(RunWithFailure(update, 0, nullptr), PF_Err_INTERNAL_STRUCT_DAMAGED);
}

}  // namespace
