// PF_Cmd_ABOUT: name, version and notice; with Shift held, also the release
// stage and build number. All of it comes from the one version of the build.
#include "host/about.h"

#include "hostbase/plugin_identity.h"
#include "hostbase/suite_cache.h"
#include "os/os.h"
#include "sdk/pf_suites.h"
#include "settings/strings.h"
#include "version/lunsen_version.h"

namespace lunsen {

PF_Err About(PF_InData* in_data, PF_OutData* out_data) {
    SuiteCache suites(in_data);
    const auto* ansi = suites.Get<PF_ANSICallbacksSuite1>(kPFANSISuite, kPFANSISuiteVersion1);
    const int major = kVersionMajor, minor = kVersionMinor, bugfix = kVersionBugfix;
    if (os::ShiftKeyPressed()) {
        ansi->sprintf(out_data->return_msg, "%s %d.%d.%d %s (build:%d)\r\r%s", GetString(StringId::kEffectName), major,
                      minor, bugfix, version::StageName(), static_cast<int>(kVersionBuild),
                      GetString(StringId::kLegalNotice));
    } else {
        ansi->sprintf(out_data->return_msg, "%s %d.%d.%d\r\r%s", GetString(StringId::kEffectName), major, minor, bugfix,
                      GetString(StringId::kLegalNotice));
    }
    return PF_Err_NONE;
}

}  // namespace lunsen
