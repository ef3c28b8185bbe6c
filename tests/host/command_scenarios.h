// The commands of the dispatch table as scenarios against the simulated host:
// each prepares what its command needs (sequence data, the parameter array,
// worlds) and sends it, so that a test can run every command under a fault.
#pragma once
#include <functional>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "hostsim/hostsim.h"

namespace lunsen::test {
using hostsim::Host;
using hostsim::World;

inline PF_ParamDef Def(PF_ParamType type, A_long id) {
    PF_ParamDef def{};
    def.param_type = type;
    def.uu.id = id;
    def.flags = PF_ParamFlag_START_COLLAPSED;
    return def;
}

inline PF_ParamDef SliderDef(A_long id, A_long value, A_long min, A_long max) {
    PF_ParamDef def = Def(PF_Param_SLIDER, id);
    def.u.sd.value = def.u.sd.dephault = value;
    def.u.sd.valid_min = def.u.sd.slider_min = min;
    def.u.sd.valid_max = def.u.sd.slider_max = max;
    return def;
}

// The effect's parameter array without the colour-key group, as a host holds
// it after setup (factory values).
inline void UngroupedParams(Host& host) {
    std::vector<PF_ParamDef>& p = host.params();
    p.resize(1);
    p.push_back(SliderDef(1, 10, 1, 255));
    p.push_back(SliderDef(2, 70, 0, 100));
    p.push_back(SliderDef(7, 0, 0, 100));
    PF_ParamDef enable = Def(PF_Param_CHECKBOX, 3);
    enable.flags |= PF_ParamFlag_SUPERVISE;
    p.push_back(enable);
    PF_ParamDef color = Def(PF_Param_COLOR, 4);
    color.u.cd.value = color.u.cd.dephault = PF_Pixel{255, 255, 255, 255};
    p.push_back(color);
    p.push_back(SliderDef(5, 0, 0, 255));
    p.push_back(Def(PF_Param_CHECKBOX, 6));
    host.inData().num_params = static_cast<A_long>(p.size());
}

inline Host& Prepared(Host& host) {
    // A plug-in path in a folder that does not exist: no INI is read or written.
    host.setPluginPath("/nonexistent-lunsen-test-dir/lunsen.so");
    UngroupedParams(host);
    return host;
}

// An 8 x 8 frame with a stepped edge between two opaque colours, so that a
// render has edges to find and blend.
inline void DrawStep(World& world) {
    for (int y = 0; y < world.height(); ++y) {
        for (int x = 0; x < world.width(); ++x) {
            const bool left = x < 3 + y / 3;
            switch (world.depth()) {
            case effect::PixelDepth::Bits8:
                world.at<PF_Pixel8>(x, y) = left ? PF_Pixel8{255, 200, 30, 30} : PF_Pixel8{255, 20, 40, 220};
                break;
            case effect::PixelDepth::Bits16:
                world.at<PF_Pixel16>(x, y) =
                    left ? PF_Pixel16{32768, 25000, 4000, 4000} : PF_Pixel16{32768, 2500, 5000, 28000};
                break;
            case effect::PixelDepth::Float32:
                world.at<PF_PixelFloat>(x, y) =
                    left ? PF_PixelFloat{1.0f, 0.8f, 0.1f, 0.1f} : PF_PixelFloat{1.0f, 0.1f, 0.15f, 0.9f};
                break;
            }
        }
    }
}

inline PF_Err RenderStep(Host& host, effect::PixelDepth depth, bool smart) {
    World input(depth, 8, 8, 8 * effect::BytesPerPixel(depth) + 16), output(depth, 8, 8);
    DrawStep(input);
    return smart ? host.smartRender(input, output) : host.render(input, output);
}

struct Scenario {
    const char* name;
    PF_Cmd cmd;
    std::function<PF_Err(Host&)> run;  // any preparation, then the command
};

inline void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

// One scenario per command of the dispatch table that a test can drive
// without a user (DO_DIALOG is left to the dialog tests).
inline std::vector<Scenario> CommandScenarios() {
    return {
        {"GlobalSetup", PF_Cmd_GLOBAL_SETUP, [](Host& h) { return h.globalSetup(); }},
        {"About", PF_Cmd_ABOUT, [](Host& h) { return h.about(); }},
        {"ParamsSetup", PF_Cmd_PARAMS_SETUP, [](Host& h) { return h.paramsSetup(); }},
        {"SequenceSetup", PF_Cmd_SEQUENCE_SETUP, [](Host& h) { return h.sequenceSetup(); }},
        {"SequenceFlatten", PF_Cmd_SEQUENCE_FLATTEN,
         [](Host& h) {
             h.inData().sequence_data = h.newHandleWithBytes({1, 0, 0, 0});
             return h.sequenceFlatten();
         }},
        {"SequenceResetup", PF_Cmd_SEQUENCE_RESETUP,
         [](Host& h) {
             h.inData().sequence_data = h.newHandleWithBytes({1, 2, 0, 0});
             return h.sequenceResetup();
         }},
        {"SequenceSetdown", PF_Cmd_SEQUENCE_SETDOWN,
         [](Host& h) {
             h.inData().sequence_data = h.newHandleWithBytes({1, 0, 0, 0});
             return h.sequenceSetdown();
         }},
        {"UpdateParamsUI", PF_Cmd_UPDATE_PARAMS_UI, [](Host& h) { return h.updateParamsUI(); }},
        {"UserChangedParam", PF_Cmd_USER_CHANGED_PARAM, [](Host& h) { return h.userChangedParam(4); }},
        {"Render8", PF_Cmd_RENDER, [](Host& h) { return RenderStep(h, effect::PixelDepth::Bits8, false); }},
        {"Render16", PF_Cmd_RENDER, [](Host& h) { return RenderStep(h, effect::PixelDepth::Bits16, false); }},
        {"SmartPreRender8", PF_Cmd_SMART_PRE_RENDER,
         [](Host& h) { return RenderStep(h, effect::PixelDepth::Bits8, true); }},
        {"SmartRender8", PF_Cmd_SMART_RENDER, [](Host& h) { return RenderStep(h, effect::PixelDepth::Bits8, true); }},
        {"SmartRender16", PF_Cmd_SMART_RENDER, [](Host& h) { return RenderStep(h, effect::PixelDepth::Bits16, true); }},
        {"SmartRenderFloat", PF_Cmd_SMART_RENDER,
         [](Host& h) { return RenderStep(h, effect::PixelDepth::Float32, true); }},
    };
}

inline Scenario FindScenario(PF_Cmd cmd) {
    for (const Scenario& s : CommandScenarios())
        if (s.cmd == cmd) return s;
    throw std::invalid_argument("no scenario for the command");
}

}  // namespace lunsen::test
