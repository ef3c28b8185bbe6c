// What a host does for effects, beyond the records it shares with every host:
// which commands it sends for a frame, which worlds, suites and callbacks it
// hands out, and how many threads it lets into one effect instance. Each fact
// comes from the host's public SDK guide (the After Effects C++ SDK Guide);
// host_profile.cpp names the page beside it.
#pragma once
#include <string>

#include "sdk/pf_entry.h"

namespace hostrt {

struct HostProfile {
    std::string name;  // "After Effects", "Premiere Pro"
    A_long applId = PF_APPL_ID_AFTER_EFFECTS;
    PF_SpecVersion version{13, 28};

    // A frame is rendered with the smart pair (true) or with PF_Cmd_RENDER.
    bool smartRender = true;
    // Worlds of 16 bits and float; without them every world is 8-bit.
    bool deepWorlds = true;
    // in_data->utils->get_pixel_data16 answers.
    bool pixelData16 = true;
    // "PF World Transform Suite" and the After Effects-only suites are served.
    bool afterEffectsSuites = true;
    // in_data->extent_hint is filled in.
    bool extentHint = true;
    // PF_Cmd_GET_FLATTENED_SEQUENCE_DATA is sent to an effect that supports it.
    bool getFlattenedSequenceData = true;
    // Every command to one instance passes one critical section.
    bool oneCommandAtATime = false;

    // Multi-Frame Rendering: several frames of one instance render at once,
    // on several threads, for an effect that declares it can.
    bool MultiFrameRendering() const;
};

// After Effects at the given effect API version; 13.28 is After Effects 2023
// and later, 13.27 is 2022, the first with Multi-Frame Rendering; 13.2 is CS6.
HostProfile AfterEffects(A_short major = 13, A_short minor = 28);
// Premiere Pro CC through CC 2019 and later (effect API 13.4).
HostProfile PremierePro();

}  // namespace hostrt
