// The SP basic suite: suites served by name and version; the observer, where
// there is one, counts and logs each acquire and release and may refuse.
#include <cstdlib>
#include <cstring>

#include "hostrt/host_call.h"

namespace hostrt {
namespace {

// Fills the table of C functions through which a plug-in asks for further suites by name and
// version, and borrows plain memory. An acquire passes two gates, the profile's filter and then an
// exact table lookup, and an observer hears of the outcome even when nothing was found. Acquire
// and release go through GuardedCall, so they need a current host and run under its lock. The
// block functions use the C heap directly and work without a host.
SPErr AcquireSuite(const char* name, A_long version, const void** suite) {
    if (suite) *suite = nullptr;
    if (!name || !suite) return kSuiteRefusedError;
    return GuardedCall<SPErr>(kSuiteRefusedError, kSuiteRefusedError, [&](Host::Impl& impl) -> SPErr {
        const bool served = ProfileServesSuite(impl.profile, name);
        const void* table = served ? FindSuiteTable(name, version) : nullptr;
        SPErr err = kSPNoError;
        if (impl.observer) err = impl.observer->SuiteAcquired(name, version, served, table);
        if (!table) return kSuiteRefusedError;
        *suite = table;
        return err;
    });
}

SPErr ReleaseSuite(const char* name, A_long version) {
    if (!name) return kSuiteRefusedError;
    // The tables are static and shared, so a release frees nothing; without an observer it simply
    // succeeds.
    return GuardedCall<SPErr>(kSuiteRefusedError, kSuiteRefusedError, [&](Host::Impl& impl) -> SPErr {
        return impl.observer ? impl.observer->SuiteReleased(name, version) : kSPNoError;
    });
}

SPBoolean IsEqual(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0 ? 1 : 0; }

// A size of 0 becomes 1 byte, so a null block means that the allocation failed, not that the
// request was empty.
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
    // The size is raised to at least 1 because realloc with 0 may free the block. On failure the
    // old block stays valid and new_block is left unwritten.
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

// Versions match exactly, with no fallback to a near one. The world suite has a separate table for
// each of its two versions, while both param-utils versions share one.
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

// The prefix test looks only at position 0, so a name starting with "AEGP " is refused but one
// with those letters further in is not.
bool ProfileServesSuite(const HostProfile& profile, const std::string& name) {
    if (profile.afterEffectsSuites) return true;
    // "Unsupported Features" (Premiere Pro): AEGP support, "PF World
    // Transform Suite", "PF AE Channel Suite".
    return name.rfind("AEGP ", 0) != 0 && name != kPFWorldTransformSuite && name != "PF AE Channel Suite";
}

}  // namespace hostrt
