// The library's one export: routes each host command to its handler inside
// one exception guard, so no exception ever reaches the host.
#include <exception>

#include "host/about.h"
#include "host/export.h"
#include "host/global_setup.h"
#include "host/render_entry.h"
#include "host/sequence_data.h"
#include "hostbase/host_error.h"
#include "settings/dialog/options_command.h"
#include "settings/params_setup.h"

namespace lunsen {
namespace {

// Handlers report failure by returning a code or by throwing; EntryPointFunc turns either into the
// PF_Err the host sees. Only the classic render takes output, and only the two smart render
// commands take extra.
PF_Err RouteCommand(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                    void* extra) {
    switch (cmd) {
    case PF_Cmd_ABOUT: return About(in_data, out_data);
    case PF_Cmd_GLOBAL_SETUP: return GlobalSetup(in_data, out_data);
    case PF_Cmd_PARAMS_SETUP: return ParamsSetup(in_data, out_data);
    case PF_Cmd_SEQUENCE_SETUP: return SequenceSetup(in_data, out_data);
    case PF_Cmd_SEQUENCE_RESETUP: return SequenceResetup(in_data, out_data);
    case PF_Cmd_SEQUENCE_FLATTEN: return SequenceFlatten(in_data, out_data);
    case PF_Cmd_SEQUENCE_SETDOWN: return SequenceSetdown(in_data);
    // No result is taken from the dialog here, so a failure reaches the host only if it is thrown.
    case PF_Cmd_DO_DIALOG: DoOptionsDialog(in_data, params); return PF_Err_NONE;
    case PF_Cmd_RENDER: return ClassicRender(in_data, params, output);
    case PF_Cmd_USER_CHANGED_PARAM:
    case PF_Cmd_UPDATE_PARAMS_UI: return UpdateColorKeyUI(in_data, params);
    case PF_Cmd_QUERY_DYNAMIC_FLAGS: return QueryDynamicFlags();
    case PF_Cmd_SMART_PRE_RENDER: return SmartPreRender(in_data, extra);
    case PF_Cmd_SMART_RENDER: return SmartRender(in_data, out_data, extra);
    case PF_Cmd_GET_FLATTENED_SEQUENCE_DATA: return GetFlattenedSequenceData(in_data, out_data);
    // Commands without a handler count as success, so the host sees no error for them.
    default: return PF_Err_NONE;
    }
}

}  // namespace
}  // namespace lunsen

extern "C" LUNSEN_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                               PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
    try {
        return lunsen::RouteCommand(cmd, in_data, out_data, params, output, extra);
    } catch (const lunsen::HostError& e) {
        // This handler comes first so that the thrown code survives: a refused suite reaches the
        // host as 516, just as if a handler had returned it.
        return e.code;
    } catch (const std::exception&) {
        // Standard exceptions carry no host code, so they share one. A std::bad_alloc that gets
        // this far is therefore reported as damaged state, not as out of memory.
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    } catch (...) {
        // Nothing may cross into the host; an unknown throw is a damaged state.
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
}
