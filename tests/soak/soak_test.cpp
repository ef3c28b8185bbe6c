// A working day in a host, against the plug-in library as a host loads it:
// 10,000 commands of global setup, parameter setup and sequence setup, many
// frames at every depth and through both render paths, parameter changes
// with their user-interface updates, project saves and reloads (flatten and
// re-setup), the About box, the commands the effect ignores, and other effect
// instances coming and going. Frames are small (64 x 48 mostly, some odd
// sizes and padded rows) so the day passes in seconds.
//
// Afterwards the host's books must be clean: no handle, world or layer
// checkout left, no handle locked, every suite released as often as it was
// acquired, every pre-render record deleted, every parameter checkout
// checked in, and no misuse of a host call. Process memory is checked by
// LeakSanitizer in the asan build (ASAN_OPTIONS=detect_leaks=1) and, once,
// by valgrind (docs/fuzzing.md).
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "hostsim/hostsim.h"

namespace {
using hostsim::Host;
using hostsim::World;
using lunsen::effect::PixelDepth;

constexpr int kCommandsPerDay = 10000;

// ---- the plug-in, and a count of every command sent to it ------------------

hostsim::PluginLibrary& Plugin() {
    static hostsim::PluginLibrary library(LUNSEN_PLUGIN_PATH);
    return library;
}

std::atomic<long> commands_sent{0};

PF_Err CountingEntry(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                     void* extra) {
    commands_sent.fetch_add(1, std::memory_order_relaxed);
    return Plugin().entry()(cmd, in_data, out_data, params, output, extra);
}

// ---- the plug-in's folder, with settings stored the day before --------------

class PluginFolder {
public:
    PluginFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lunsen-soak-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir_ = pattern;
        std::ofstream(dir_ / "lunsen.ini", std::ios::binary)
            << "[defaults]\r\nSoftness=60\r\nBias=10\r\n[ui]\r\nColorkeyGroup=1\r\n";
    }
    ~PluginFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string pluginPath() const { return (dir_ / "lunsen.so").string(); }

private:
    std::filesystem::path dir_;
};

// ---- pictures ----------------------------------------------------------------

// Cel-like frames: a flat background, a few flat rectangles and discs, and a
// one-pixel line, in colours drawn from a small palette.
struct Picture {
    int width, height;
    std::vector<std::array<uint8_t, 4>> argb;  // alpha, red, green, blue
};

Picture MakePicture(std::mt19937& rng, int width, int height) {
    const std::array<uint8_t, 4> palette[] = {{255, 250, 250, 245}, {255, 30, 30, 40},   {255, 200, 40, 40},
                                              {255, 40, 160, 60},   {255, 0, 255, 0},    {128, 90, 90, 200},
                                              {0, 0, 0, 0},         {255, 255, 255, 255}};
    auto pick = [&] { return palette[rng() % std::size(palette)]; };
    Picture p{width, height, std::vector<std::array<uint8_t, 4>>(static_cast<size_t>(width) * height, pick())};
    for (int shape = 0; shape < 5; ++shape) {
        const auto colour = pick();
        const int cx = static_cast<int>(rng() % width), cy = static_cast<int>(rng() % height);
        const int rx = 1 + static_cast<int>(rng() % (width / 2 + 1)),
                  ry = 1 + static_cast<int>(rng() % (height / 2 + 1));
        const bool disc = rng() % 2;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int dx = x - cx, dy = y - cy;
                const bool inside = disc ? dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry
                                         : std::abs(dx) <= rx && std::abs(dy) <= ry;
                if (inside) p.argb[static_cast<size_t>(y) * width + x] = colour;
            }
    }
    const auto line = pick();
    for (int x = 0; x < width; ++x) p.argb[static_cast<size_t>((x * 3 / 4) % height) * width + x] = line;
    return p;
}

void Draw(const Picture& p, World& w) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const auto& c = p.argb[static_cast<size_t>(y) * p.width + x];
            switch (w.depth()) {
            case PixelDepth::Bits8: w.at<PF_Pixel8>(x, y) = PF_Pixel8{c[0], c[1], c[2], c[3]}; break;
            case PixelDepth::Bits16: {
                auto s = [](uint8_t v) { return static_cast<A_u_short>(v * 32768 / 255); };
                w.at<PF_Pixel16>(x, y) = PF_Pixel16{s(c[0]), s(c[1]), s(c[2]), s(c[3])};
                break;
            }
            case PixelDepth::Float32: {
                auto f = [](uint8_t v) { return static_cast<float>(v) / 255.0f; };
                w.at<PF_PixelFloat>(x, y) = PF_PixelFloat{f(c[0]), f(c[1]), f(c[2]), f(c[3])};
                break;
            }
            }
        }
}

// A frame the host hands over: input and output worlds of one depth, each
// with its own row padding.
struct FrameWorlds {
    FrameWorlds(const Picture& p, PixelDepth depth, int in_pad, int out_pad)
        : input(depth, p.width, p.height, p.width * lunsen::effect::BytesPerPixel(depth) + in_pad),
          output(depth, p.width, p.height, p.width * lunsen::effect::BytesPerPixel(depth) + out_pad) {
        Draw(p, input);
        before = input.bytes();
    }
    World input;
    World output;
    std::vector<uint8_t> before;
};

uint64_t Hash(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

// ---- one effect instance through the day -------------------------------------

struct Tally {
    int smartFrames = 0;
    int classicFrames = 0;
};

class Instance {
public:
    Instance(const std::string& plugin_path, const hostsim::HostProfile& profile) : host_(CountingEntry, profile) {
        host_.setPluginPath(plugin_path);
        EXPECT_EQ(host_.globalSetup(), PF_Err_NONE);
        EXPECT_EQ(host_.paramsSetup(), PF_Err_NONE);
        EXPECT_EQ(host_.sequenceSetup(), PF_Err_NONE);
        // The stored defaults reached the parameters.
        EXPECT_EQ(host_.params()[host_.paramIndexById(2)].u.sd.value, 60);
    }

    Host& host() { return host_; }
    Tally& tally() { return tally_; }

    PF_Err Frame(FrameWorlds& frame, bool smart) {
        ++(smart ? tally_.smartFrames : tally_.classicFrames);
        return smart ? host_.smartRender(frame.input, frame.output) : host_.render(frame.input, frame.output);
    }

    // A change the user makes in the effect controls, with the commands a
    // host sends for it.
    void ChangeParameter(std::mt19937& rng) {
        switch (rng() % 6) {
        case 0: host_.setSlider(1, 1 + static_cast<A_long>(rng() % 255)); break;
        case 1: host_.setSlider(2, static_cast<A_long>(rng() % 101)); break;
        case 2: host_.setSlider(7, static_cast<A_long>(rng() % 101)); break;
        case 3:
            host_.setColor(4, static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()));
            break;
        case 4: host_.setSlider(5, static_cast<A_long>(rng() % 256)); break;
        case 5: {
            host_.setCheckbox(rng() % 2 ? 3 : 6, rng() % 2);
            EXPECT_EQ(host_.userChangedParam(host_.paramIndexById(3)), PF_Err_NONE);
            break;
        }
        }
        EXPECT_EQ(host_.updateParamsUI(), PF_Err_NONE);
    }

    // The parameter values as a key for "this frame was rendered before".
    std::vector<A_long> Values() {
        std::vector<A_long> v;
        for (const PF_ParamDef& p : host_.params()) {
            switch (p.param_type) {
            case PF_Param_SLIDER: v.push_back(p.u.sd.value); break;
            case PF_Param_CHECKBOX: v.push_back(p.u.bd.value); break;
            case PF_Param_COLOR:
                v.push_back(p.u.cd.value.red << 16 | p.u.cd.value.green << 8 | p.u.cd.value.blue);
                break;
            default: break;
            }
        }
        return v;
    }

    // The host closes the instance; its books must be clean.
    void Close() {
        EXPECT_EQ(host_.sequenceSetdown(), PF_Err_NONE);
        EXPECT_EQ(host_.liveHandles(), 0) << "handles leaked";
        EXPECT_EQ(host_.lockedHandles(), 0);
        EXPECT_EQ(host_.liveWorlds(), 0) << "scratch worlds leaked";
        EXPECT_EQ(host_.checkedOutLayers(), 0);
        EXPECT_TRUE(host_.allSuitesReleased());
        EXPECT_EQ(host_.badCalls(), 0) << testing::PrintToString(host_.misuseLog());
        EXPECT_EQ(host_.preRenderDeletions(), tally_.smartFrames);
        EXPECT_EQ(host_.paramCheckins(), host_.paramCheckouts());
    }

private:
    Host host_;
    Tally tally_;
};

TEST(Soak, AWorkingDayLeavesNothingBehind) {
    PluginFolder folder;
    std::mt19937 rng(20240611);
    commands_sent = 0;

    // The day's footage: a few pictures, mostly 64 x 48, some odd sizes.
    std::vector<Picture> pictures;
    for (int i = 0; i < 6; ++i) pictures.push_back(MakePicture(rng, 64, 48));
    for (auto [w, h] : {std::pair{1, 1}, std::pair{5, 3}, std::pair{1, 40}, std::pair{33, 1}, std::pair{17, 29}})
        pictures.push_back(MakePicture(rng, w, h));
    const PixelDepth depths[] = {PixelDepth::Bits8, PixelDepth::Bits16, PixelDepth::Float32};

    auto main = std::make_unique<Instance>(folder.pluginPath(), hostsim::AfterEffects());
    // What each (picture, depth, path, values) rendered to the first time.
    std::map<std::tuple<size_t, int, bool, std::vector<A_long>>, uint64_t> seen;
    int repeats = 0, instances = 1;

    while (commands_sent < kCommandsPerDay) {
        const unsigned roll = rng() % 1000;  // per mille
        if (roll < 740) {
            const size_t pic = rng() % 8 < 6 ? rng() % 6 : 6 + rng() % 5;
            const bool smart = roll < 600;
            // The classic path knows 8- and 16-bit frames only.
            const PixelDepth depth = depths[rng() % (smart ? 3 : 2)];
            FrameWorlds frame(pictures[pic], depth, 4 * static_cast<int>(rng() % 5), 4 * static_cast<int>(rng() % 5));
            ASSERT_EQ(main->Frame(frame, smart), PF_Err_NONE)
                << "frame " << pic << " at depth " << lunsen::effect::BitsPerChannel(depth);
            ASSERT_EQ(frame.input.bytes(), frame.before) << "the input layer was written";
            // The same frame with the same values renders the same all day.
            const auto key = std::make_tuple(pic, static_cast<int>(depth), smart, main->Values());
            const uint64_t h = Hash(frame.output.pixelBytes());
            if (auto [it, inserted] = seen.emplace(key, h); !inserted) {
                ++repeats;
                ASSERT_EQ(it->second, h) << "a frame rendered differently the second time";
            }
        } else if (roll < 830) {
            main->ChangeParameter(rng);
        } else if (roll < 870) {
            ASSERT_EQ(main->host().sequenceFlatten(), PF_Err_NONE);  // the project is saved
        } else if (roll < 885) {
            // The project is closed and opened again: flat data back in.
            ASSERT_EQ(main->host().sequenceFlatten(), PF_Err_NONE);
            ASSERT_EQ(main->host().sequenceResetup(), PF_Err_NONE);
        } else if (roll < 900) {
            ASSERT_EQ(main->host().about(), PF_Err_NONE);
        } else if (roll < 975) {
            // Commands the effect does not handle, and the dynamic flags.
            const PF_Cmd ignored[] = {PF_Cmd_QUERY_DYNAMIC_FLAGS, 2, 3, 10, 12, 15, 16, 17, 19, 20, 21, 22, 25};
            main->host().resetOutData();
            ASSERT_EQ(main->host().call(ignored[rng() % std::size(ignored)]), PF_Err_NONE);
        } else if (roll < 994) {
            // The artist applies the effect to another layer for a while, in
            // After Effects or in Premiere Pro.
            const bool premiere = rng() % 2;
            Instance other(folder.pluginPath(), premiere ? hostsim::PremierePro() : hostsim::AfterEffects());
            ++instances;
            for (int i = 0; i < 3; ++i) {
                // Premiere Pro renders 8-bit frames with PF_Cmd_RENDER only.
                const bool smart = !premiere && i != 1;
                FrameWorlds frame(pictures[rng() % pictures.size()],
                                  premiere ? depths[0] : depths[rng() % (smart ? 3 : 2)], 0, 8);
                ASSERT_EQ(other.Frame(frame, smart), PF_Err_NONE);
                other.ChangeParameter(rng);
            }
            ASSERT_EQ(other.host().sequenceFlatten(), PF_Err_NONE);
            other.Close();
        } else {
            // The main instance's layer is deleted and the effect applied again.
            main->Close();
            main = std::make_unique<Instance>(folder.pluginPath(), hostsim::AfterEffects());
            ++instances;
        }
    }
    main->Close();
    RecordProperty("commands", static_cast<int>(commands_sent.load()));
    RecordProperty("repeated_frames", repeats);
    RecordProperty("instances", instances);
    EXPECT_GE(commands_sent.load(), kCommandsPerDay);
    EXPECT_GT(repeats, 100) << "too few repeated frames to show that frames stay the same";
    EXPECT_GT(instances, 5);
}

// Several render threads of one host on one instance, as a host renders
// frames of a composition at once: every frame as the serial render gives
// it, and the instance's books clean at the end.
TEST(Soak, FramesOnFourThreadsOfOneInstance) {
    PluginFolder folder;
    std::mt19937 rng(7);
    std::vector<Picture> pictures;
    for (int i = 0; i < 4; ++i) pictures.push_back(MakePicture(rng, 64, 48));
    Instance instance(folder.pluginPath(), hostsim::AfterEffects());
    instance.host().setCheckbox(3, true);
    instance.host().setColor(4, 255, 255, 255);
    ASSERT_EQ(instance.host().userChangedParam(instance.host().paramIndexById(3)), PF_Err_NONE);

    const PixelDepth depths[] = {PixelDepth::Bits8, PixelDepth::Bits16, PixelDepth::Float32};
    std::map<std::pair<size_t, int>, std::vector<uint8_t>> serial;
    for (size_t p = 0; p < pictures.size(); ++p)
        for (int d = 0; d < 3; ++d) {
            FrameWorlds frame(pictures[p], depths[d], 0, 0);
            ASSERT_EQ(instance.host().smartRender(frame.input, frame.output), PF_Err_NONE);
            serial[{p, d}] = frame.output.pixelBytes();
        }

    constexpr int kThreads = 4;
    constexpr int kFramesPerThread = 60;
    std::atomic<int> wrong{0}, smart_frames{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kFramesPerThread; ++i) {
                const size_t p = static_cast<size_t>(t + i) % pictures.size();
                const int d = (t + 2 * i) % 3;
                FrameWorlds frame(pictures[p], depths[d], 4 * (i % 3), 4 * (t % 2));
                // Smart and classic renders of a keyed frame give the same
                // pixels (the classic path knows no float frames).
                const bool classic = i % 4 == 3 && d != 2;
                if (!classic) ++smart_frames;
                const PF_Err err = classic ? instance.host().render(frame.input, frame.output)
                                           : instance.host().smartRender(frame.input, frame.output);
                if (err != PF_Err_NONE || frame.output.pixelBytes() != serial.at({p, d})) ++wrong;
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
    instance.tally().smartFrames += static_cast<int>(serial.size()) + smart_frames.load();
    instance.Close();
}

}  // namespace
