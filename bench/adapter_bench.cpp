// The open-host adapters' own cost: one 1920x1080 RGBA cel frame (a raw file
// of 1920 * 1080 * 4 bytes, red, green, blue, alpha) through the shared RGBA
// renderer the frei0r filter runs per frame (reorder in, engine, reorder
// out), beside the engine alone on the same frame already in its own order.
// Counters per frame:
//   kernel_ms    the engine on the ARGB frame (its copy, map and passes)
//   adapter_ms   the same frame through the adapter
//   share_pct    (adapter - kernel) / kernel: what the reordering adds
//   memcpy_ms    one memcpy of the frame, the floor of any pass over it
//
//   adapter_bench FRAME.rgba [--benchmark_* flags]   (bench/frei0r_bench.sh makes the frame)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "adapters/effect_controls.h"
#include "adapters/memory_host.h"
#include "adapters/rgba_render.h"

namespace {

using namespace lunsen;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920, kHeight = 1080;

void AdapterAgainstKernel(benchmark::State& state, const std::vector<uint8_t>& rgba, KeyMode mode) {
    EffectSettings s = adapters::kDefaultSettings;
    s.keyMode = mode;
    std::vector<uint8_t> argb(rgba.size()), kernelOut(rgba.size()), adapterOut(rgba.size());
    for (size_t i = 0; i < rgba.size(); i += 4) {
        argb[i] = rgba[i + 3], argb[i + 1] = rgba[i], argb[i + 2] = rgba[i + 1], argb[i + 3] = rgba[i + 2];
    }
    const FrameView in{PixelDepth::Bits8, argb.data(), kWidth * 4, kWidth, kHeight};
    const FrameView out{PixelDepth::Bits8, kernelOut.data(), kWidth * 4, kWidth, kHeight};
    adapters::MemoryHost host;
    adapters::RgbaRenderer renderer;
    std::vector<uint8_t> copy(rgba.size());
    double kernel = 0, adapter = 0, memcpyTime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!renderer.Render(PixelDepth::Bits8, rgba.data(), adapterOut.data(), kWidth, kHeight, s).empty())
            state.SkipWithError("the adapter refused the frame");
        const auto t1 = Clock::now();
        if (RenderFrame(in, out, s, host) != kRenderDone) state.SkipWithError("the engine refused the frame");
        const auto t2 = Clock::now();
        std::memcpy(copy.data(), rgba.data(), rgba.size());
        const auto t3 = Clock::now();
        benchmark::DoNotOptimize(copy.data());
        memcpyTime += std::chrono::duration<double>(t3 - t2).count();
        benchmark::DoNotOptimize(adapterOut.data());
        benchmark::DoNotOptimize(kernelOut.data());
        adapter += std::chrono::duration<double>(t1 - t0).count();
        kernel += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["kernel_ms"] = kernel / n * 1e3;
    state.counters["adapter_ms"] = adapter / n * 1e3;
    state.counters["memcpy_ms"] = memcpyTime / n * 1e3;
    state.counters["share_pct"] = (adapter - kernel) / kernel * 100.0;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: adapter_bench FRAME.rgba (1920x1080 RGBA, 8 bits)\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::vector<uint8_t> rgba((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (rgba.size() != static_cast<size_t>(kWidth) * kHeight * 4) {
        std::fprintf(stderr, "adapter_bench: %s is not a 1920x1080 RGBA frame\n", argv[1]);
        return 2;
    }
    const struct {
        const char* name;
        KeyMode mode;
    } modes[] = {{"cel1080/plain", KeyMode::None}, {"cel1080/key", KeyMode::Key}};
    for (const auto& m : modes)
        benchmark::RegisterBenchmark(m.name, AdapterAgainstKernel, rgba, m.mode)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
