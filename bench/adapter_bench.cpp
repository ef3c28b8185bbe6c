// The open-host adapters' own cost: one 1920x1080 RGBA cel frame (a raw file
// of 1920 * 1080 * 4 bytes, red, green, blue, alpha) through the shared RGBA
// renderer the frei0r filter runs per frame, beside the engine alone on the
// same frame laid out alpha first, at 8 bits, and widened to 16 bits
// (0..65535, rescaled for the engine) and float. Counters per frame:
//   kernel_ms    the engine on the ARGB frame (its copy, map and passes)
//   adapter_ms   the same frame through the adapter
//   share_pct    (adapter - kernel) / kernel: what the adapter adds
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
#include "adapters/memory_services.h"
#include "adapters/rgba_render.h"

namespace {

using namespace lunsen;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920, kHeight = 1080;

// A host sample of type T from an 8-bit one, and the engine's value of it.
template <class T>
struct Samples;
template <>
struct Samples<uint8_t> {
    static constexpr PixelDepth kDepth = PixelDepth::Bits8;
    static uint8_t Host(uint8_t v) { return v; }
    static uint8_t Engine(uint8_t v) { return v; }
};
template <>
struct Samples<uint16_t> {
    static constexpr PixelDepth kDepth = PixelDepth::Bits16;
    static uint16_t Host(uint8_t v) { return static_cast<uint16_t>(v * 257); }
    static uint16_t Engine(uint16_t v) { return adapters::SampleToHost16(v); }
};
template <>
struct Samples<float> {
    static constexpr PixelDepth kDepth = PixelDepth::Float32;
    static float Host(uint8_t v) { return static_cast<float>(v) / 255.0f; }
    static float Engine(float v) { return v; }
};

// The frame at depth T: RGBA host samples for the adapter, ARGB engine
// values for the engine alone.
template <class T>
void AdapterAgainstKernel(benchmark::State& state, const std::vector<uint8_t>& rgba8, KeyMode mode) {
    EffectSettings s = adapters::kDefaultSettings;
    s.keyMode = mode;
    constexpr PixelDepth depth = Samples<T>::kDepth;
    std::vector<T> rgba(rgba8.size()), argb(rgba8.size()), kernelOut(rgba8.size()), adapterOut(rgba8.size());
    for (size_t i = 0; i < rgba8.size(); ++i) rgba[i] = Samples<T>::Host(rgba8[i]);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        argb[i] = Samples<T>::Engine(rgba[i + 3]);
        for (int c = 0; c < 3; ++c) argb[i + 1 + c] = Samples<T>::Engine(rgba[i + c]);
    }
    const int32_t rowbytes = kWidth * BytesPerPixel(depth);
    const FrameView in{depth, argb.data(), rowbytes, kWidth, kHeight};
    const FrameView out{depth, kernelOut.data(), rowbytes, kWidth, kHeight};
    adapters::MemoryServices host;
    adapters::RgbaRenderer renderer;
    std::vector<T> copy(rgba.size());
    double kernel = 0, adapter = 0, memcpyTime = 0;
    // The two take turns going first, so neither always finds the caches as
    // the other left them.
    bool adapterFirst = true;
    const auto timed = [](auto&& run) {
        const auto t0 = Clock::now();
        run();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    for (auto _ : state) {
        const auto runAdapter = [&] {
            if (!renderer.Render(depth, rgba.data(), adapterOut.data(), kWidth, kHeight, s).empty())
                state.SkipWithError("the adapter refused the frame");
        };
        const auto runKernel = [&] {
            if (RenderFrame(in, out, s, host) != kRenderDone) state.SkipWithError("the engine refused the frame");
        };
        double a = 0, k = 0;
        if (adapterFirst) {
            a = timed(runAdapter);
            k = timed(runKernel);
        } else {
            k = timed(runKernel);
            a = timed(runAdapter);
        }
        adapterFirst = !adapterFirst;
        memcpyTime += timed([&] { std::memcpy(copy.data(), rgba.data(), rgba.size() * sizeof(T)); });
        benchmark::DoNotOptimize(copy.data());
        benchmark::DoNotOptimize(adapterOut.data());
        benchmark::DoNotOptimize(kernelOut.data());
        adapter += a;
        kernel += k;
        state.SetIterationTime(a);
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
        void (*run)(benchmark::State&, const std::vector<uint8_t>&, KeyMode);
        KeyMode mode;
    } cases[] = {{"cel1080/plain", AdapterAgainstKernel<uint8_t>, KeyMode::None},
                 {"cel1080/key", AdapterAgainstKernel<uint8_t>, KeyMode::Key},
                 {"cel1080/plain16", AdapterAgainstKernel<uint16_t>, KeyMode::None},
                 {"cel1080/key16", AdapterAgainstKernel<uint16_t>, KeyMode::Key},
                 {"cel1080/plainFloat", AdapterAgainstKernel<float>, KeyMode::None},
                 {"cel1080/keyFloat", AdapterAgainstKernel<float>, KeyMode::Key}};
    for (const auto& c : cases)
        benchmark::RegisterBenchmark(c.name, c.run, rgba, c.mode)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
