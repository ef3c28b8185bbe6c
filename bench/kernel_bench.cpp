// Whole kernels (copy, map, sweep, every pass) on HD and UHD frames of three
// kinds, each beside a single-threaded memcpy of the same frame measured in
// the same run. The counter x_memcpy is the kernel's time per frame as a
// multiple of that memcpy:
//   cel   - flat regions in a few colours with aliased discs, bars and
//           one-pixel lines, as in animation frames;
//   flat  - one colour: the map holds no flag;
//   noise - random colours: nearly every cell is flagged.
// Kernels run single-threaded through the simulated host, whose copy and
// scratch world stand in for the real host's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "engine/edge_map.h"
#include "engine/edge_sweep.h"
#include "engine/render_frame.h"
#include "host/dispatch_kernel.h"
#include "host/render_job.h"
#include "hostsim/hostsim.h"

namespace {

using namespace lunsen;

enum Scene { Cel, Flat, Noise };
const char* const kSceneNames[] = {"cel", "flat", "noise"};

PF_Err NoCommands(PF_Cmd, PF_InData*, PF_OutData*, PF_ParamDef**, PF_LayerDef*, void*) { return PF_Err_NONE; }

// An 8-bit frame of the scene; deeper frames are converted from it.
std::vector<PF_Pixel> MakeFrame(Scene scene, int width, int height) {
    std::vector<PF_Pixel> px(static_cast<size_t>(width) * height, PF_Pixel{255, 236, 228, 210});
    std::mt19937 rng(2024);
    auto put = [&](int x, int y, const PF_Pixel& p) {
        if (x >= 0 && y >= 0 && x < width && y < height) px[static_cast<size_t>(y) * width + x] = p;
    };
    if (scene == Noise) {
        for (PF_Pixel& p : px) {
            const uint32_t v = rng();
            p = PF_Pixel{255, static_cast<A_u_char>(v), static_cast<A_u_char>(v >> 8), static_cast<A_u_char>(v >> 16)};
        }
    } else if (scene == Cel) {
        const PF_Pixel inks[] = {{255, 250, 214, 180}, {255, 230, 90, 60},   {255, 60, 140, 220},
                                 {255, 90, 170, 80},   {255, 255, 255, 255}, {255, 120, 80, 150}};
        const PF_Pixel line{255, 25, 20, 30};
        const int scale = height / 108;  // shapes scale with the frame
        for (int shape = 0; shape < 70; ++shape) {
            const PF_Pixel ink = inks[rng() % 6];
            const int cx = static_cast<int>(rng() % width), cy = static_cast<int>(rng() % height);
            const int r = scale * (4 + static_cast<int>(rng() % 25));
            const int kind = shape % 3;
            for (int y = cy - r; y <= cy + r; ++y) {
                for (int x = cx - 2 * r; x <= cx + 2 * r; ++x) {
                    const int dx = x - cx, dy = y - cy;
                    const bool inside = kind == 0   ? dx * dx + dy * dy <= r * r
                                        : kind == 1 ? std::abs(2 * dx - 3 * dy) < r && std::abs(dy) < r
                                                    : std::abs(dx) < r && std::abs(dy) < r / 2;
                    if (inside) put(x, y, ink);
                }
            }
        }
        // Ink lines one pixel wide, straight and slanted (aliased).
        for (int i = 0; i < 120; ++i) {
            const int x0 = static_cast<int>(rng() % width), y0 = static_cast<int>(rng() % height);
            const int len = scale * (10 + static_cast<int>(rng() % 60));
            const int dx = static_cast<int>(rng() % 7) - 3, dy = static_cast<int>(rng() % 7) - 3;
            const int steps = std::max(std::abs(dx), std::abs(dy));
            if (steps == 0) continue;
            for (int t = 0; t < len; ++t) put(x0 + t * dx / steps, y0 + t * dy / steps, line);
        }
    }
    return px;
}

template <class Pixel>
Pixel Convert(const PF_Pixel& p);
template <>
PF_Pixel Convert<PF_Pixel>(const PF_Pixel& p) {
    return p;
}
template <>
PF_Pixel16 Convert<PF_Pixel16>(const PF_Pixel& p) {
    auto c = [](A_u_char v) { return static_cast<A_u_short>(v * 32768 / 255); };
    return PF_Pixel16{c(p.alpha), c(p.red), c(p.green), c(p.blue)};
}
template <>
PF_PixelFloat Convert<PF_PixelFloat>(const PF_Pixel& p) {
    auto c = [](A_u_char v) { return static_cast<float>(v) / 255.0f; };
    return PF_PixelFloat{c(p.alpha), c(p.red), c(p.green), c(p.blue)};
}

template <class Pixel>
constexpr effect::PixelDepth kDepth = effect::PixelDepth::Bits8;
template <>
constexpr effect::PixelDepth kDepth<PF_Pixel16> = effect::PixelDepth::Bits16;
template <>
constexpr effect::PixelDepth kDepth<PF_PixelFloat> = effect::PixelDepth::Float32;

// The share of cells the sweep flags at threshold 10, for reading the times.
double FlaggedShare(const std::vector<PF_Pixel>& frame, int width, int height) {
    const int32_t stride = EdgeMapStride(width);
    std::vector<uint8_t> storage(static_cast<size_t>(stride) * (height + 2), 0);
    EdgeMap map{stride, storage.data() + stride + 4, width, height};
    PF_EffectWorld world{};
    world.data = const_cast<PF_Pixel*>(frame.data());
    world.rowbytes = width * 4;
    world.width = width;
    world.height = height;
    SweepEdgeMap(WorldView<PF_Pixel>(world), 10, map);
    size_t flagged = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) flagged += map.Cell(x, y) & (EdgeRight | EdgeDown) ? 1 : 0;
    return static_cast<double>(flagged) / (static_cast<double>(width) * height);
}

template <class Pixel>
void Kernel(benchmark::State& state, Scene scene, KeyMode mode, int32_t softness) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    hostsim::Host host(NoCommands);
    hostsim::World input(kDepth<Pixel>, width, height), output(kDepth<Pixel>, width, height);
    const std::vector<PF_Pixel> frame = MakeFrame(scene, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            input.at<Pixel>(x, y) = Convert<Pixel>(frame[static_cast<size_t>(y) * width + x]);

    RenderJob job = FactoryRenderJob(&host.inData());
    job.pixelFormat = input.pixelFormat();
    job.input = input.def();
    job.output = output.def();
    job.values.Softness = softness;
    if (mode != KeyMode::None) {
        job.values.ColorkeyEnable = 1;  // key the ground colour away (inverted: keep only it)
        job.values.ColorkeyInvert = mode == KeyMode::Inverted ? 1 : 0;
        job.values.KeycolorR = 236;
        job.values.KeycolorG = 228;
        job.values.KeycolorB = 210;
        job.values.ColorkeyThreshold = 0;
    }

    // Each iteration also copies the frame with memcpy, timed on its own, so
    // the ratio holds while the machine's load changes during the run.
    const size_t bytes = static_cast<size_t>(width) * height * sizeof(Pixel);
    std::vector<uint8_t> from(bytes, 1), to(bytes, 0);
    double kernelSeconds = 0, memcpySeconds = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto start = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
        memcpySeconds += std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        const PF_Err err = DispatchKernel(job);
        benchmark::ClobberMemory();
        kernelSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (err != PF_Err_NONE) state.SkipWithError("kernel failed");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["x_memcpy"] = kernelSeconds / memcpySeconds;
    state.counters["memcpy_ms"] = memcpySeconds / n * 1e3;
    state.counters["flagged_pct"] = 100.0 * FlaggedShare(frame, width, height);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void Memcpy(benchmark::State& state, size_t pixelBytes) {
    const size_t bytes = static_cast<size_t>(state.range(0)) * state.range(1) * pixelBytes;
    std::vector<uint8_t> from(bytes, 1), to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
}

int Register() {
    struct Entry {
        const char* name;
        void (*run)(benchmark::State&, Scene, KeyMode, int32_t);
        KeyMode mode;
    };
    const Entry kernels[] = {
        {"plain8", Kernel<PF_Pixel>, KeyMode::None},
        {"key8", Kernel<PF_Pixel>, KeyMode::Key},
        {"inverted8", Kernel<PF_Pixel>, KeyMode::Inverted},
        {"plain16", Kernel<PF_Pixel16>, KeyMode::None},
        {"key16", Kernel<PF_Pixel16>, KeyMode::Key},
        {"inverted16", Kernel<PF_Pixel16>, KeyMode::Inverted},
        {"plainFloat", Kernel<PF_PixelFloat>, KeyMode::None},
        {"keyFloat", Kernel<PF_PixelFloat>, KeyMode::Key},
        {"invertedFloat", Kernel<PF_PixelFloat>, KeyMode::Inverted},
    };
    for (const size_t pixelBytes : {4, 8, 16}) {
        benchmark::RegisterBenchmark(("memcpy/" + std::to_string(pixelBytes * 8) + "bpp").c_str(), Memcpy, pixelBytes)
            ->Apply(Sizes);
    }
    for (const Entry& k : kernels) {
        for (Scene scene : {Cel, Flat, Noise}) {
            benchmark::RegisterBenchmark((std::string(k.name) + "/" + kSceneNames[scene]).c_str(), k.run, scene, k.mode,
                                         70)
                ->Apply(Sizes)
                ->UseManualTime();
        }
    }
    // The copy alone (Softness 0 returns right after it), for reading the rest.
    benchmark::RegisterBenchmark("plain8/copy_only", Kernel<PF_Pixel>, Cel, KeyMode::None, 0)
        ->Apply(Sizes)
        ->UseManualTime();
    return 0;
}

const int kRegistered = Register();

}  // namespace

BENCHMARK_MAIN();
