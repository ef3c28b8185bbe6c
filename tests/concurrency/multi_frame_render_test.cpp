// Multi-Frame Rendering: After Effects 2022 and later send several frames of
// one effect instance at once, on several threads, to an effect that
// declared threaded rendering at GLOBAL_SETUP. Many frames go through one
// host from eight threads together and must come out exactly as the same
// frames rendered one by one, with the host's books clean. An effect that
// did not declare it, or an older host, is entered one frame at a time.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/settings/settings_test_support.h"

namespace lunsen {
namespace {
using hostsim::Host;
using hostsim::HostProfile;
using hostsim::World;
using Bytes = std::vector<uint8_t>;

constexpr int kThreads = 8;
constexpr int kFrames = 24;

// The plug-in as it is, except that it does not declare threaded rendering.
PF_Err EntryWithoutThreadedRendering(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                     PF_LayerDef* output, void* extra) {
    const PF_Err err = EntryPointFunc(cmd, in_data, out_data, params, output, extra);
    if (cmd == PF_Cmd_GLOBAL_SETUP && out_data) out_data->out_flags2 &= ~PF_OutFlag2_SUPPORTS_THREADED_RENDERING;
    return err;
}

// Frame `f`: a staircase edge whose stair length, position and colours
// change from frame to frame; even frames' dark side is the key colour.
void DrawFrame(World& world, int f) {
    const int stair = 2 + f % 4;
    const int start = 2 + f % 5;
    for (int y = 0; y < world.height(); ++y) {
        for (int x = 0; x < world.width(); ++x) {
            const bool dark = x < start + y / stair;
            const int shade = f % 2 == 0 ? 0 : 3 * f;
            const int r = dark ? 20 + shade : 230 - f, g = dark ? 40 + shade : 220 - f,
                      b = dark ? 60 + shade : 210 - 2 * f;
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

// The frames, of every depth (8-bit only for a host without deep worlds),
// of different sizes and row paddings.
std::vector<std::unique_ptr<World>> MakeFrames(bool deep) {
    constexpr effect::PixelDepth kDepths[] = {effect::PixelDepth::Bits8, effect::PixelDepth::Bits16,
                                              effect::PixelDepth::Float32};
    std::vector<std::unique_ptr<World>> frames;
    for (int f = 0; f < kFrames; ++f) {
        const effect::PixelDepth depth = deep ? kDepths[f % 3] : effect::PixelDepth::Bits8;
        const int width = 11 + (f * 7) % 13, height = 9 + (f * 5) % 11;
        const int rowbytes = width * effect::BytesPerPixel(depth) + (f % 3) * 8;
        frames.push_back(std::make_unique<World>(depth, width, height, rowbytes));
        DrawFrame(*frames.back(), f);
    }
    return frames;
}

struct Rendered {
    PF_Err err = -1;
    Bytes pixels;
};

Rendered RenderOne(Host& host, World& input) {
    World output(input.depth(), input.width(), input.height(), input.width() * input.bytesPerPixel() + 16);
    Rendered r;
    r.err = host.renderFrame(input, output);
    r.pixels = output.pixelBytes();
    return r;
}

std::vector<Rendered> RenderSerially(Host& host, std::vector<std::unique_ptr<World>>& frames) {
    std::vector<Rendered> out;
    for (auto& frame : frames) out.push_back(RenderOne(host, *frame));
    return out;
}

// Thread t renders frames t, t + kThreads, ...; each thread writes only its
// own frames' results.
std::vector<Rendered> RenderOnThreads(Host& host, std::vector<std::unique_ptr<World>>& frames) {
    std::vector<Rendered> out(frames.size());
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (size_t f = t; f < frames.size(); f += kThreads) out[f] = RenderOne(host, *frames[f]);
        });
    }
    for (std::thread& thread : threads) thread.join();
    return out;
}

// One effect instance, its plug-in in a temporary folder.
struct Instance {
    testing::TempDir dir;
    Host host;
    Instance(PF_EntryPointFunc entry, const HostProfile& profile) : host(entry, profile) {
        host.setPluginPath(dir.file("lunsen.aex"));
    }
    bool setUp() {
        return host.globalSetup() == PF_Err_NONE && host.paramsSetup() == PF_Err_NONE &&
               host.sequenceSetup() == PF_Err_NONE;
    }
    void setKey(bool on) {
        host.setSlider(2, 85);
        host.setSlider(7, 40);
        host.setCheckbox(3, on);
        host.setColor(4, 20, 40, 60);
        host.setSlider(5, 12);
    }
};

void ExpectBooksClean(const Host& host) {
    EXPECT_TRUE(host.allSuitesReleased());
    EXPECT_EQ(host.liveWorlds(), 0);
    EXPECT_EQ(host.checkedOutLayers(), 0);
    EXPECT_EQ(host.lockedHandles(), 0);
    EXPECT_EQ(host.liveHandles(), 1) << "only the sequence data is left";
    EXPECT_EQ(host.badCalls(), 0) << ::testing::PrintToString(host.misuseLog());
}

void ExpectSameFrames(const std::vector<Rendered>& got, const std::vector<Rendered>& reference) {
    ASSERT_EQ(got.size(), reference.size());
    for (size_t f = 0; f < got.size(); ++f) {
        EXPECT_EQ(reference[f].err, PF_Err_NONE) << "frame " << f;
        EXPECT_EQ(got[f].err, reference[f].err) << "frame " << f;
        EXPECT_EQ(got[f].pixels, reference[f].pixels) << "frame " << f;
    }
}

// An After Effects version with Multi-Frame Rendering.
struct AfterEffectsVersion {
    A_short major, minor;
    HostProfile profile() const { return hostsim::AfterEffects(major, minor); }
};

void PrintTo(const AfterEffectsVersion& v, std::ostream* os) { *os << "After Effects " << v.major << "." << v.minor; }

class MultiFrameRendering : public ::testing::TestWithParam<AfterEffectsVersion> {};

TEST_P(MultiFrameRendering, EightThreadsRenderTogetherExactlyAsOneDoes) {
    auto frames = MakeFrames(true);
    Instance shared(&EntryPointFunc, GetParam().profile());
    Instance alone(&EntryPointFunc, GetParam().profile());
    ASSERT_TRUE(shared.setUp());
    ASSERT_TRUE(alone.setUp());
    EXPECT_FALSE(shared.host.threadSafetyWarning());

    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "key on" : "key off");
        shared.setKey(key);
        alone.setKey(key);
        const std::vector<Rendered> reference = RenderSerially(alone.host, frames);
        if (!key) {
            // The effect really renders: every frame's stair is smoothed.
            for (size_t f = 0; f < frames.size(); ++f)
                EXPECT_NE(reference[f].pixels, frames[f]->pixelBytes()) << "frame " << f;
        }

        shared.host.gatherRenders(kThreads);
        const std::vector<Rendered> together = RenderOnThreads(shared.host, frames);
        EXPECT_EQ(shared.host.maxConcurrentRenders(), kThreads) << "the host let them in together";
        ExpectSameFrames(together, reference);
    }
    EXPECT_FALSE(shared.host.threadSafetyWarning());
    EXPECT_EQ(shared.host.preRenderDeletions(), 2 * kFrames);
    ExpectBooksClean(shared.host);
    EXPECT_EQ(shared.host.sequenceSetdown(), PF_Err_NONE);
    EXPECT_EQ(shared.host.liveHandles(), 0);
}

// 13.27 is After Effects 2022, the first with Multi-Frame Rendering.
INSTANTIATE_TEST_SUITE_P(Hosts, MultiFrameRendering,
                         ::testing::Values(AfterEffectsVersion{13, 27}, AfterEffectsVersion{13, 28}),
                         [](const ::testing::TestParamInfo<AfterEffectsVersion>& info) {
                             return "AfterEffects" + std::to_string(info.param.major) + "_" +
                                    std::to_string(info.param.minor);
                         });

struct SerialCase {
    const char* name;
    PF_EntryPointFunc entry;
    HostProfile profile;
    bool warning;  // After Effects shows its thread-safety warning
};

TEST(MultiFrameRenderingOff, EachFrameEntersTheEffectAlone) {
    const SerialCase cases[] = {
        {"threaded rendering not declared, After Effects 2023", &EntryWithoutThreadedRendering, hostsim::AfterEffects(),
         true},
        {"threaded rendering not declared, After Effects CS6", &EntryWithoutThreadedRendering,
         hostsim::AfterEffects(13, 2), false},
        {"declared, After Effects CS6", &EntryPointFunc, hostsim::AfterEffects(13, 2), false},
        {"declared, After Effects 2021", &EntryPointFunc, hostsim::AfterEffects(13, 26), false},
        {"declared, Premiere Pro", &EntryPointFunc, hostsim::PremierePro(), false},
    };
    constexpr size_t kCases = std::size(cases);

    struct Run {
        std::vector<std::unique_ptr<World>> frames;
        std::unique_ptr<Instance> shared;
        std::vector<Rendered> reference, together;
    };
    std::vector<Run> runs(kCases);
    for (size_t i = 0; i < kCases; ++i) {
        SCOPED_TRACE(cases[i].name);
        Run& run = runs[i];
        run.frames = MakeFrames(cases[i].profile.deepWorlds);
        run.shared = std::make_unique<Instance>(cases[i].entry, cases[i].profile);
        Instance alone(cases[i].entry, cases[i].profile);
        ASSERT_TRUE(run.shared->setUp());
        ASSERT_TRUE(alone.setUp());
        run.shared->setKey(true);
        alone.setKey(true);
        run.reference = RenderSerially(alone.host, run.frames);
        run.shared->host.gatherRenders(kThreads);
    }

    // A serialised host's gather waits out its timeout once, with the first
    // frame inside; the cases run side by side so that wait is paid once.
    std::vector<std::thread> drivers;
    for (Run& run : runs)
        drivers.emplace_back([&run] { run.together = RenderOnThreads(run.shared->host, run.frames); });
    for (std::thread& driver : drivers) driver.join();

    for (size_t i = 0; i < kCases; ++i) {
        SCOPED_TRACE(cases[i].name);
        const Host& host = runs[i].shared->host;
        EXPECT_EQ(host.maxConcurrentRenders(), 1);
        EXPECT_EQ(host.threadSafetyWarning(), cases[i].warning);
        ExpectSameFrames(runs[i].together, runs[i].reference);
        ExpectBooksClean(host);
    }
}

}  // namespace
}  // namespace lunsen
