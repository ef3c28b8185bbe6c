/*
 * Acquires suites from the host's basic suite and gives them back, in three ways. SuiteCache looks
 * a request up in the table below, keeps the pointer in the slot of the same index, and releases
 * the filled slots when it is destroyed. ScopedSuite and the reporting pair go to the basic suite
 * directly, so they are not limited to the table. The two classes throw on failure, while the pair
 * returns a code and leaves the release to its caller.
 */
#include "hostbase/suite_cache.h"

#include <cstring>

namespace lunsen {

// A row's position is also its slot in SuiteCache::suites_, so moving a row changes the release
// order. The row count and kSuiteCacheEntries must change together: too many rows do not compile,
// and missing ones leave entries with a null name.
const std::array<SuiteId, kSuiteCacheEntries> kSuiteReleaseOrder{{
    {"AEGP Marker Suite", 1},
    {"AEGP Marker Suite", 2},
    {"AEGP Layer Suite", 8},
    {"AEGP Layer Suite", 10},
    {"AEGP Stream Suite", 9},
    {"AEGP Stream Suite", 8},
    {"AEGP Stream Suite", 7},
    {"AEGP Stream Suite", 4},
    {"AEGP Dynamic Stream Suite", 2},
    {"AEGP Dynamic Stream Suite", 3},
    {"AEGP Dynamic Stream Suite", 5},
    {"AEGP Keyframe Suite", 4},
    {"AEGP Keyframe Suite", 3},
    {"AEGP Keyframe Suite", 1},
    {"AEGP Comp Suite", 9},
    {"AEGP Comp Suite", 11},
    {"AEGP Comp Suite", 14},
    {"AEGP Comp Suite", 15},
    {"AEGP Comp Suite", 18},
    {"AEGP Comp Suite", 19},
    {"AEGP Canvas Suite", 10},
    {"AEGP Canvas Suite", 11},
    {"AEGP Camera Suite", 2},
    {"AEGP Register Suite", 6},
    {"AEGP Item Suite", 13},
    {"AEGP Item Suite", 11},
    {"AEGP Item Suite", 10},
    {"AEGP Item Suite", 7},
    {"AEGP Item Suite", 3},
    {"AEGP PF Interface Suite", 1},
    {"PF Path Query Suite", 1},
    {"AEGP Memory Suite", 1},
    {"PF Path Data Suite", 1},
    {"PF Param Utils Suite", 3},
    {"PF AE App Suite", 6},
    {"PF AE Adv App Suite", 2},
    {"AEGP Light Suite", 1},
    {"AEGP Light Suite", 2},
    {"AEGP Effect Suite", 1},
    {"AEGP Effect Suite", 2},
    {"AEGP Effect Suite", 3},
    {"AEGP Layer Mask Suite", 5},
    {"AEGP Mask Outline Suite", 2},
    {"AEGP Mask Outline Suite", 3},
    {"AEGP Mask Outline Suite", 5},
    {"AEGP Command Suite", 1},
    {"AEGP Utility Suite", 7},
    {"AEGP Render Suite", 1},
    {"AEGP Render Suite", 2},
    {"AEGP Render Suite", 3},
    {"PF ANSI Suite", 1},
    {"PF Handle Suite", 2},
    {"PF Fill Matte Suite", 2},
    {"PF World Transform Suite", 1},
    {"AEGP QueryXform Suite", 4},
    {"AEGP Composite Suite", 4},
    {"PF World Suite", 1},
    {"AEGP IO In Suite", 5},
    {"AEGP IO Out Suite", 7},
    {"AEGP Render Queue Suite", 1},
    {"AEGP Render Queue Item Suite", 3},
    {"AEGP Output Module Suite", 4},
    {"AEGP File Import Manager Suite", 3},
    {"PF Sampling8 Suite", 1},
    {"PF Sampling16 Suite", 1},
    {"PF Iterate8 Suite", 1},
    {"PF iterate16 Suite", 1},
    {"PF iterateFloat Suite", 1},
    {"AEGP Collection Suite", 2},
    {"AEGP Text Document Suite", 1},
    {"AEGP Sound Data Suite", 1},
    {"AEGP Text Layer Suite", 1},
    {"AEGP Artisan Util Suite", 1},
    {"AEGP World Suite", 2},
    {"AEGP World Suite", 3},
    {"AEGP Render Options Suite", 1},
    {"AEGP Tracker Suite", 1},
    {"AEGP Tracker Utility Suite", 1},
    {"AE Plugin Helper Suite2", 2},
    {"AEGP Layer Suite", 11},
    {"AEGP Layer Suite", 12},
    {"AEGP Layer Suite", 13},
    {"PF AE Adv Item Suite", 1},
    {"AEGP Layer Suite", 5},
    {"AEGP Layer Mask Suite", 2},
    {"AEGP Layer Mask Suite", 6},
    {"AEGP Layer Mask Suite", 7},
    {"AEGP Comp Suite", 4},
    {"AEGP Collection Suite", 1},
    {"PF AE Adv App Suite", 1},
    {"AEGP Utility Suite", 3},
    {"AEGP Render Options Suite", 2},
    {"AEGP Proj Suite", 8},
    {"AEGP Proj Suite", 9},
    {"AEGP Footage Suite", 11},
    {"AEGP Render Queue Item Suite", 4},
    {"AEGP Utility Suite", 10},
    {"AEGP Persistent Data Suite", 3},
    {"PF Color Settings Suite", 3},
    {"PF Color Settings Suite", 1},
    {"PF ColorParamSuite", 1},
    {"PF SamplingFloat Suite", 1},
    {"AEGP Utility Suite", 11},
    {"PF Effect Custom UI Suite", 1},
    {"PF Effect Custom UI Overlay Theme Suite", 1},
    {"DRAWBOT Draw Suite", 1},
    {"DRAWBOT Supplier Suite", 1},
    {"DRAWBOT Surface Suite", 1},
    {"DRAWBOT Path Suite", 1},
    {"SP Suites Suite", 2},
}};

namespace {

// Name and version must both match, because one name can stand in several rows: "AEGP Layer Suite"
// 10 gives 3, while version 9 gives -1.
int FindEntry(const char* name, A_long version) {
    for (int i = 0; i < kSuiteCacheEntries; ++i) {
        if (kSuiteReleaseOrder[i].version == version && std::strcmp(kSuiteReleaseOrder[i].name, name) == 0) return i;
    }
    return -1;
}

// The flag is or-ed in, so flags set earlier survive. Without the host's sprintf the flag is still
// set and return_msg stays as it was.
void ReportFailure(PF_OutData* out_data, const PF_InData* in_data, const char* message) {
    out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
    if (in_data->utils && in_data->utils->ansi.sprintf)
        in_data->utils->ansi.sprintf(out_data->return_msg, "%s", message);
}

}  // namespace

SuiteCache::SuiteCache(const PF_InData* in_data) : basic_(in_data->pica_basicP) {
    // A throw here means the destructor never runs, so the destructor can use basic_ without a
    // check.
    if (!basic_) ThrowHostError(PF_Err_BAD_CALLBACK_PARAM);
}

SuiteCache::~SuiteCache() {
    // Release follows the table, not the order of use: "AEGP Marker Suite" 1 in row 0 goes before
    // "AEGP Layer Suite" 8 in row 2, even if acquired later.
    for (int i = 0; i < kSuiteCacheEntries; ++i) {
        if (suites_[i]) basic_->ReleaseSuite(kSuiteReleaseOrder[i].name, kSuiteReleaseOrder[i].version);
    }
}

// The pointer is borrowed: the cache releases the suite when it is destroyed, so callers neither
// release it nor keep it longer.
const void* SuiteCache::Get(const char* name, A_long version) {
    const int entry = FindEntry(name, version);
    // Only suites of the release list can be held; asking for another is a
    // programming error reported like a refused suite.
    if (entry < 0) ThrowHostError(PF_Err_BAD_CALLBACK_PARAM);
    // A repeated request makes no second acquire, which keeps the destructor's single release per
    // slot in balance.
    if (suites_[entry]) return suites_[entry];
    const void* suite = nullptr;
    if (basic_->AcquireSuite(name, version, &suite) != kSPNoError || !suite) ThrowHostError(PF_Err_BAD_CALLBACK_PARAM);
    // Filled only after success, so a refused suite leaves the slot empty and a later call asks
    // the host again.
    suites_[entry] = suite;
    return suite;
}

// The name is copied into a string, so the release does not depend on the caller's text still
// existing.
ScopedSuite::ScopedSuite(SPBasicSuite* basic_suite, const char* suite_name, A_long suite_version)
    : basic(basic_suite), name(suite_name), version(suite_version) {
    if (!basic) ThrowHostError(PF_Err_BAD_CALLBACK_PARAM);
    const void* acquired = nullptr;
    if (basic->AcquireSuite(name.c_str(), version, &acquired) != kSPNoError || !acquired)
        ThrowHostError(PF_Err_BAD_CALLBACK_PARAM);
    suite = acquired;
}

ScopedSuite::~ScopedSuite() {
    if (suite) {
        basic->ReleaseSuite(name.c_str(), version);
        suite = nullptr;
    }
}

// Success is judged by the pointer, which is cleared first so that an untouched one counts as
// failure. Each success needs a matching ReportingRelease.
PF_Err ReportingAcquire(const PF_InData* in_data, PF_OutData* out_data, const char* name, A_long version,
                        const void** suite) {
    *suite = nullptr;
    if (in_data->pica_basicP) in_data->pica_basicP->AcquireSuite(name, version, suite);
    if (!in_data->pica_basicP || !*suite) {
        ReportFailure(out_data, in_data, "Couldn't load suite.");
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    return PF_Err_NONE;
}

// The result tells only whether there was a basic suite to release through; the status of
// ReleaseSuite is not passed on.
PF_Err ReportingRelease(const PF_InData* in_data, PF_OutData* out_data, const char* name, A_long version) {
    if (in_data->pica_basicP) {
        in_data->pica_basicP->ReleaseSuite(name, version);
        return PF_Err_NONE;
    }
    ReportFailure(out_data, in_data, "Couldn't release suite.");
    return PF_Err_BAD_CALLBACK_PARAM;
}

}  // namespace lunsen
