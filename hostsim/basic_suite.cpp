// The SP basic suite: suites served by name and version, with every acquire and
// release counted and logged, and the refusals the tests ask for.
#include <cstdlib>
#include <cstring>

#include "hostsim/host_call.h"

namespace hostsim {
namespace {

std::string SuiteKey(const std::string& name, A_long version) {
    return name + "/" + std::to_string(version);
}

// The checks run in a fixed order: the request is logged, the suite is looked up, and only then is
// a planned fault applied. Refused requests therefore appear in requestLog but not in acquireLog
// or the counts.
SPErr AcquireSuite(const char* name, A_long version, const void** suite) {
    // Cleared first, so a refusal leaves the caller with null and not with an old pointer.
    if (suite) *suite = nullptr;
    if (!name || !suite) return kSuiteRefusedError;
    return GuardedCall<SPErr>(kSuiteRefusedError, kSuiteRefusedError, [&](Host::Impl& impl) -> SPErr {
        const std::string key = SuiteKey(name, version);
        if (impl.keepLogs) impl.requestLog.push_back(key);
        SuiteFault fault = SuiteFault::None;
        if (auto it = impl.suiteFaults.find({name, version}); it != impl.suiteFaults.end())
            fault = it->second;
        const void* table = ProfileServesSuite(impl.profile, name) ? FindSuiteTable(name, version) : nullptr;
        if (!table && impl.acceptAnySuite && ProfileServesSuite(impl.profile, name)) table = AnySuiteTable();
        if (!table) return kSuiteRefusedError;
        // Counted only once a table was found: a fault set for a suite that would be refused
        // anyway does not count as taken.
        if (fault != SuiteFault::None) ++impl.faultsTaken;
        if (fault == SuiteFault::Refuse) return kSuiteRefusedError;
        // A pointer handed out counts as an acquisition even when the call
        // also reports an error.
        if (impl.keepLogs) impl.acquireLog.push_back(key);
        ++impl.suiteCounts[{name, version}].acquired;
        *suite = table;
        return fault == SuiteFault::ErrorButPointer ? kSuiteRefusedError : kSPNoError;
    });
}

// The release is counted and logged before it is judged, so a surplus one stays in the books. With
// 1 acquired, the second release makes 2 against 1 and is reported as misuse.
SPErr ReleaseSuite(const char* name, A_long version) {
    if (!name) return kSuiteRefusedError;
    return GuardedCall<SPErr>(kSuiteRefusedError, kSuiteRefusedError, [&](Host::Impl& impl) -> SPErr {
        const std::string key = SuiteKey(name, version);
        // Indexing creates a zero entry for a suite that was never acquired, so its first release
        // already reads 1 against 0 and is refused.
        SuiteCount& count = impl.suiteCounts[{name, version}];
        ++count.released;
        if (impl.keepLogs) impl.releaseLog.push_back(key);
        if (count.released > count.acquired) {
            impl.Misuse("ReleaseSuite: " + key + " released more often than acquired");
            return kSuiteRefusedError;
        }
        return kSPNoError;
    });
}

SPBoolean IsEqual(const char* a, const char* b) {
    // A null on either side gives 0, even when both are null.
    return a && b && std::strcmp(a, b) == 0 ? 1 : 0;
}

// A size of 0 still asks for one byte, because malloc(0) may return null, which would look like a
// failure here.
SPErr AllocateBlock(size_t size, void** block) {
    if (!block) return kSuiteRefusedError;
    *block = std::malloc(size > 0 ? size : 1);
    return *block ? kSPNoError : kSuiteRefusedError;
}

SPErr FreeBlock(void* block) {
    std::free(block);
    return kSPNoError;
}

SPErr ReallocateBlock(void* block, size_t size, void** new_block) {
    if (!new_block) return kSuiteRefusedError;
    // Kept in a local until it is known to have worked: when realloc fails the old block is still
    // valid and the caller still owns it, and *new_block is left unwritten. A null block makes
    // this a plain allocation.
    void* moved = std::realloc(block, size > 0 ? size : 1);
    if (!moved) return kSuiteRefusedError;
    *new_block = moved;
    return kSPNoError;
}

SPErr Undefined() { return kSuiteRefusedError; }

}  // namespace

void FillBasicSuite(SPBasicSuite& basic) {
    basic.AcquireSuite = AcquireSuite;
    basic.ReleaseSuite = ReleaseSuite;
    basic.IsEqual = IsEqual;
    basic.AllocateBlock = AllocateBlock;
    basic.FreeBlock = FreeBlock;
    basic.ReallocateBlock = ReallocateBlock;
    basic.Undefined = Undefined;
}

// Name and version must both match exactly. "PF Param Utils Suite" is listed for versions 1 and 3
// with one shared table, so a request for version 2 returns null.
const void* FindSuiteTable(const std::string& name, A_long version) {
    struct Served {
        const char* name;
        A_long version;
        const void* table;
    };
    static const Served kServed[] = {
        {kPFANSISuite, kPFANSISuiteVersion1, &kAnsiSuite1},
        {kPFHandleSuite, kPFHandleSuiteVersion1, &kHandleSuite1},
        {kPFWorldTransformSuite, kPFWorldTransformSuiteVersion1, &kWorldTransformSuite1},
        {kPFWorldSuite, kPFWorldSuiteVersion1, &kWorldSuite1},
        {kPFWorldSuite, kPFWorldSuiteVersion2, &kWorldSuite2},
        {kPFParamUtilsSuite, kPFParamUtilsSuiteVersion1, &kParamUtilsSuite},
        {kPFParamUtilsSuite, kPFParamUtilsSuiteVersion3, &kParamUtilsSuite},
        {kPFAppSuite, kPFAppSuiteVersion4, &kAppSuite4},
    };
    for (const Served& s : kServed)
        if (s.version == version && name == s.name) return s.table;
    return nullptr;
}

// The "AEGP " test matches a prefix, trailing space included, while the other two names must match
// in full. A name that is merely unknown passes here and fails later in FindSuiteTable.
bool ProfileServesSuite(const HostProfile& profile, const std::string& name) {
    if (profile.afterEffectsSuites) return true;
    // "Unsupported Features" (Premiere Pro): AEGP support, "PF World
    // Transform Suite", "PF AE Channel Suite".
    return name.rfind("AEGP ", 0) != 0 && name != kPFWorldTransformSuite &&
           name != "PF AE Channel Suite";
}

// Callers that go through this table must test an entry before calling it. The array is static, so
// the pointer stays valid for the whole run.
const void* AnySuiteTable() {
    // Large enough for any function table; every entry null.
    static const void* const kEmpty[64] = {};
    return kEmpty;
}

}  // namespace hostsim
