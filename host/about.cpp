// PF_Cmd_ABOUT: name, version and notice; with Shift held, also the release
// stage and build number.
#include "host/about.h"

#include "host/global_setup.h"
#include "host/suite_cache.h"
#include "sdk/pf_suites.h"
#include "os/os.h"
#include "settings/strings.h"

namespace lunsen {

PF_Err About(PF_InData* in_data, PF_OutData* out_data) {
    SuiteCache suites(in_data);
    const auto* ansi = suites.Get<PF_ANSICallbacksSuite1>(kPFANSISuite, kPFANSISuiteVersion1);
    const int major = kVersionMajor, minor = kVersionMinor, bugfix = kVersionBugfix;
    if (os::ShiftKeyPressed()) {
        ansi->sprintf(out_data->return_msg, "%s %d.%d.%d %s (build:%d)\r\r%s", GetString(0), major,
                      minor, bugfix, "Release", static_cast<int>(kVersionBuild), GetString(1));
    } else {
        ansi->sprintf(out_data->return_msg, "%s %d.%d.%d\r\r%s", GetString(0), major, minor,
                      bugfix, GetString(1));
    }
    return PF_Err_NONE;
}

}  // namespace lunsen
