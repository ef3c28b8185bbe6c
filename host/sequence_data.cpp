// The per-instance sequence data: a 4-byte host handle holding SequenceFlag.
// Its flat form, saved in projects, is the same 4 bytes.
#include "host/sequence_data.h"

#include <cstring>

#include "hostbase/suite_cache.h"
#include "sdk/pf_suites.h"

namespace lunsen {
namespace {

constexpr SequenceFlag kFlagValue = 1;

const PF_HandleSuite1* HandleSuite(SuiteCache& suites) {
    return suites.Get<PF_HandleSuite1>(kPFHandleSuite, kPFHandleSuiteVersion1);
}

// A lock held for one scope, so every path out unlocks.
class HandleLock {
public:
    HandleLock(const PF_HandleSuite1* suite, PF_Handle handle)
        : suite_(suite), handle_(handle), data_(handle ? suite->host_lock_handle(handle) : nullptr) {}
    ~HandleLock() {
        if (data_) suite_->host_unlock_handle(handle_);
    }
    HandleLock(const HandleLock&) = delete;
    HandleLock& operator=(const HandleLock&) = delete;

    explicit operator bool() const { return data_ != nullptr; }
    SequenceFlag Read() const {
        SequenceFlag v;
        std::memcpy(&v, data_, sizeof v);
        return v;
    }
    void Write(SequenceFlag v) { std::memcpy(data_, &v, sizeof v); }

private:
    const PF_HandleSuite1* suite_;
    PF_Handle handle_;
    void* data_;
};

// A new 4-byte handle holding `value`, or the error: 4 when none can be
// allocated, 512 when it cannot be locked (it is then disposed of again).
PF_Err NewFlagHandle(const PF_HandleSuite1* suite, SequenceFlag value, PF_Handle* out) {
    PF_Handle handle = suite->host_new_handle(sizeof(SequenceFlag));
    if (!handle) return PF_Err_OUT_OF_MEMORY;
    {
        HandleLock lock(suite, handle);
        if (!lock) {
            suite->host_dispose_handle(handle);
            return PF_Err_INTERNAL_STRUCT_DAMAGED;
        }
        lock.Write(value);
    }
    *out = handle;
    return PF_Err_NONE;
}

PF_Err SetupWith(SuiteCache& suites, PF_OutData* out_data) {
    PF_Handle handle = nullptr;
    if (PF_Err err = NewFlagHandle(HandleSuite(suites), kFlagValue, &handle)) return err;
    out_data->sequence_data = handle;
    return PF_Err_NONE;
}

bool HostIsRenderEngine(SuiteCache& suites, const PF_InData* in_data) {
    if (in_data->appl_id != PF_APPL_ID_AFTER_EFFECTS) return false;
    const auto* app = suites.Get<PFAppSuite4>(kPFAppSuite, kPFAppSuiteVersion4);
    PF_Boolean render_engine = 0;
    app->PF_IsRenderEngine(&render_engine);
    return render_engine != 0;
}

}  // namespace

PF_Err SequenceSetup(PF_InData* in_data, PF_OutData* out_data) {
    SuiteCache suites(in_data);
    return SetupWith(suites, out_data);
}

PF_Err SequenceResetup(PF_InData* in_data, PF_OutData* out_data) {
    SuiteCache suites(in_data);
    if (PF_Err err = SetupWith(suites, out_data)) return err;
    if (!in_data->sequence_data) return PF_Err_NONE;

    const PF_HandleSuite1* handles = HandleSuite(suites);
    PF_Err err = PF_Err_NONE;
    {
        HandleLock stored(handles, in_data->sequence_data);
        if (!stored) {
            err = PF_Err_INTERNAL_STRUCT_DAMAGED;
        } else if (const SequenceFlag value = stored.Read(); (value & 0xff) == 1) {
            // Saved data whose low byte is not 1 is not taken over; the fresh 1 stays.
            HandleLock fresh(handles, out_data->sequence_data);
            if (fresh)
                fresh.Write(value);
            else
                err = PF_Err_INTERNAL_STRUCT_DAMAGED;
        }
    }
    if (err) {
        // A failed re-setup hands the host no data, so the fresh handle would
        // be nobody's.
        handles->host_dispose_handle(out_data->sequence_data);
        out_data->sequence_data = nullptr;
    }
    return err;
}

// The flat copy replaces the instance's handle in out_data; the old handle is
// disposed of once the copy is in place, so an instance's life leaks nothing.
PF_Err SequenceFlatten(PF_InData* in_data, PF_OutData* out_data) {
    SuiteCache suites(in_data);
    PF_Handle current = in_data->sequence_data;
    if (!current) return PF_Err_INTERNAL_STRUCT_DAMAGED;

    const PF_HandleSuite1* handles = HandleSuite(suites);
    PF_Handle flat = nullptr;
    {
        HandleLock lock(handles, current);
        if (!lock) return PF_Err_INTERNAL_STRUCT_DAMAGED;
        // The render engine saves what it loaded, unchanged.
        if (!HostIsRenderEngine(suites, in_data)) lock.Write(kFlagValue);
        if (PF_Err err = NewFlagHandle(handles, lock.Read(), &flat)) return err;
        out_data->sequence_data = flat;
    }
    handles->host_dispose_handle(current);
    return PF_Err_NONE;
}

// The copy holds what a flatten would save (the render engine saves what it
// loaded, any other host 1), so a project comes out the same whichever of the
// two commands the host sends; the instance's handle is only read.
PF_Err GetFlattenedSequenceData(PF_InData* in_data, PF_OutData* out_data) {
    SuiteCache suites(in_data);
    PF_Handle current = in_data->sequence_data;
    if (!current) return PF_Err_INTERNAL_STRUCT_DAMAGED;

    const PF_HandleSuite1* handles = HandleSuite(suites);
    HandleLock lock(handles, current);
    if (!lock) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    const SequenceFlag saved = HostIsRenderEngine(suites, in_data) ? lock.Read() : kFlagValue;
    PF_Handle flat = nullptr;
    if (PF_Err err = NewFlagHandle(handles, saved, &flat)) return err;
    out_data->sequence_data = flat;
    return PF_Err_NONE;
}

PF_Err SequenceSetdown(PF_InData* in_data) {
    if (!in_data->sequence_data) return PF_Err_NONE;
    SuiteCache suites(in_data);
    HandleSuite(suites)->host_dispose_handle(in_data->sequence_data);
    return PF_Err_NONE;
}

bool HostIsRenderEngine(PF_InData* in_data) {
    if (in_data->appl_id != PF_APPL_ID_AFTER_EFFECTS) return false;
    SuiteCache suites(in_data);
    return HostIsRenderEngine(suites, in_data);
}

}  // namespace lunsen
