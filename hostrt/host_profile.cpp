#include "hostrt/host_profile.h"

namespace hostrt {

bool HostProfile::MultiFrameRendering() const {
    // "Multi-Frame Rendering in AE": After Effects 2022 and above, whose
    // effect API version is 13.27 (AE 22.0).
    return applId == PF_APPL_ID_AFTER_EFFECTS && (version.major > 13 || (version.major == 13 && version.minor >= 27));
}

HostProfile AfterEffects(A_short major, A_short minor) {
    HostProfile p;
    p.name = "After Effects";
    p.applId = PF_APPL_ID_AFTER_EFFECTS;
    p.version = PF_SpecVersion{major, minor};
    // "SmartFX": an effect that sets SUPPORTS_SMART_RENDER gets the smart
    // pair instead of FRAME_SETUP / RENDER / FRAME_SETDOWN, is told how much
    // of its output is needed (any rectangle, or none), and sees only the
    // inputs it checked out, sized to their checkout's result rectangle.
    p.smartRender = true;
    // "PF_EffectWorld / PF_LayerDef": 8, 16 and 32 bits per channel.
    p.deepWorlds = true;
    p.pixelData16 = true;
    p.afterEffectsSuites = true;
    p.extentHint = true;
    // AE_Effect.h, PF_Cmd_GET_FLATTENED_SEQUENCE_DATA: new in 13.5 (AE CC 2015).
    p.getFlattenedSequenceData = major > 13 || (major == 13 && minor >= 5);
    // "Multi-Frame Rendering in AE": UI commands on the main thread, render
    // commands on several threads at once; see MultiFrameRendering().
    p.oneCommandAtATime = false;
    return p;
}

HostProfile PremierePro() {
    HostProfile p;
    p.name = "Premiere Pro";
    // "Premiere Pro & Other Hosts": appl_id 'PrMr'; Premiere Pro CC through
    // CC 2019 report version 13.4 (the newest row of the guide's table).
    p.applId = PF_APPL_ID_PREMIERE;
    p.version = PF_SpecVersion{13, 4};
    // "Unsupported Features": SmartFX, After Effects' high bit depth support,
    // "PF World Transform Suite", "PF AE Channel Suite", AEGP suites,
    // PF_GET_PIXEL_DATA16 and extent_hint. "Bigger Differences": an effect
    // without Premiere's own pixel formats gets 8-bit ARGB and PF_Cmd_RENDER.
    p.smartRender = false;
    p.deepWorlds = false;
    p.pixelData16 = false;
    p.afterEffectsSuites = false;
    p.extentHint = false;
    p.getFlattenedSequenceData = false;
    // "Basic Host Differences", Render Order: every command to an instance
    // passes one critical section; Premiere renders in parallel through
    // several instances instead.
    p.oneCommandAtATime = true;
    return p;
}

}  // namespace hostrt
