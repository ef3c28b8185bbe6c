// Pictures and reference renders for the render-path tests.
#pragma once
#include <vector>

#include "engine/render_frame.h"
#include "hostsim/hostsim.h"
#include "tests/engine/kernel_rig.h"
#include "tests/settings/settings_test_support.h"

namespace lunsen::testing {

// A staircase edge between two colours, which every kernel smooths.
inline void DrawStaircase(hostsim::World& world) {
    for (int y = 0; y < world.height(); ++y) {
        for (int x = 0; x < world.width(); ++x) {
            const bool dark = x < 3 + y / 3;
            const int r = dark ? 20 : 230, g = dark ? 40 : 220, b = dark ? 60 : 210;
            switch (world.depth()) {
            case effect::PixelDepth::Bits8:
                world.at<PF_Pixel8>(x, y) =
                    PF_Pixel8{255, static_cast<A_u_char>(r), static_cast<A_u_char>(g), static_cast<A_u_char>(b)};
                break;
            case effect::PixelDepth::Bits16: {
                auto w = [](int v) { return static_cast<A_u_short>(v * 32768 / 255); };
                world.at<PF_Pixel16>(x, y) = PF_Pixel16{32768, w(r), w(g), w(b)};
                break;
            }
            case effect::PixelDepth::Float32:
                world.at<PF_PixelFloat>(x, y) = PF_PixelFloat{1.0f, r / 255.0f, g / 255.0f, b / 255.0f};
                break;
            }
        }
    }
}

// What the kernel of this format and key mode makes of `input`, called
// directly, outside any render command.
inline std::vector<uint8_t> KernelOutput(hostsim::Host& host, hostsim::World& input, PF_PixelFormat format,
                                         KeyMode mode, const ParamSnapshot& values) {
    hostsim::World output(input.depth(), input.width(), input.height());
    const RenderJob job{values, &host.inData(), format, input.def(), output.def()};
    if (test::RenderAs(format, job, mode) != PF_Err_NONE) return {};
    return output.pixelBytes();
}

// A grouped host (the factory setting) after PARAMS_SETUP.
struct RenderHost : HostWithIni {
    RenderHost() {
        if (host.paramsSetup() != PF_Err_NONE) std::abort();
    }
};

}  // namespace lunsen::testing
