// How host suites are held: a per-command cache that acquires each suite once
// and releases everything when the command ends, a holder of exactly one
// suite, and a reporting acquire/release pair that leaves a message instead
// of throwing.
#pragma once
#include <array>
#include <string>

#include "hostbase/host_error.h"
#include "sdk/pf_in_out.h"

namespace lunsen {

struct SuiteId {
    const char* name;
    A_long version;
};

// Every suite the cache can hold, in the order it releases them.
inline constexpr int kSuiteCacheEntries = 110;
extern const std::array<SuiteId, kSuiteCacheEntries> kSuiteReleaseOrder;

class SuiteCache {
public:
    // Throws HostError{516} when the host gave no basic suite.
    explicit SuiteCache(const PF_InData* in_data);
    ~SuiteCache();
    SuiteCache(const SuiteCache&) = delete;
    SuiteCache& operator=(const SuiteCache&) = delete;

    // The suite, acquired on first use; throws HostError{516} when refused.
    const void* Get(const char* name, A_long version);

    template <class Suite>
    const Suite* Get(const char* name, A_long version) {
        return static_cast<const Suite*>(Get(name, version));
    }

    SPBasicSuite* basic() const { return basic_; }

private:
    SPBasicSuite* basic_;
    std::array<const void*, kSuiteCacheEntries> suites_{};
};

// One suite, acquired on construction (throws HostError{516} when refused)
// and released on destruction.
class ScopedSuite {
public:
    ScopedSuite(SPBasicSuite* basic, const char* name, A_long version);
    ~ScopedSuite();
    ScopedSuite(const ScopedSuite&) = delete;
    ScopedSuite& operator=(const ScopedSuite&) = delete;

    template <class Suite>
    const Suite* get() const {
        return static_cast<const Suite*>(suite);
    }

    SPBasicSuite* basic;
    const void* suite = nullptr;
    std::string name;
    A_long version;
};

// Acquire without throwing; on failure report "Couldn't load suite." through
// out_data and return 516.
PF_Err ReportingAcquire(const PF_InData* in_data, PF_OutData* out_data, const char* name, A_long version,
                        const void** suite);

// Release without throwing; without a basic suite report "Couldn't release
// suite." and return 516.
PF_Err ReportingRelease(const PF_InData* in_data, PF_OutData* out_data, const char* name, A_long version);

}  // namespace lunsen
