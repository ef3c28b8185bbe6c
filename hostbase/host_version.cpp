/*
 * Sorts the effect API version the host reports into a numeric level, and tells whether the host
 * is an older After Effects.
 */
#include "hostbase/host_version.h"

namespace lunsen {

// Minors not listed under 12 or 13 give 9999, like majors above 13: 12.13 gives 30, 13.2 gives 60,
// 13.3 gives 9999.
A_long HostLevel(const PF_InData* in_data) {
    const int major = in_data->version.major;
    const int minor = in_data->version.minor;
    if (major == 13) {
        if (minor == 2) return 60;
        if (minor == 1) return 55;
        if (minor == 0) return 50;
        return 9999;
    }
    if (major == 12) {
        if (minor == 14) return 40;
        if (minor == 13 || minor == 12) return 30;
        if (minor == 11) return 10;
        if (minor >= 0 && minor <= 10) return 0;
        return 9999;
    }
    return major < 12 ? 0 : 9999;
}

bool IsLegacyAfterEffects(const PF_InData* in_data) {
    if (in_data->appl_id != PF_APPL_ID_AFTER_EFFECTS) return false;
    const int major = in_data->version.major;
    const int minor = in_data->version.minor;
    return major < 12 || (major == 12 && minor <= 11);
}

}  // namespace lunsen
