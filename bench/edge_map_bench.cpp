// The edge-flag sweep alone, at HD and UHD, on three kinds of frame at each
// depth, beside a plain copy of the same frame for scale:
//   flat  - one colour: every group of four ends with its word at zero;
//   cel   - flat regions with hard aliased edges, as in animation frames;
//   noise - random colours: every test runs and every word is stored.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/edge_map.h"
#include "engine/edge_sweep.h"
#include "engine/world_view.h"

namespace {

using namespace lunsen;

enum Scene { Flat, Cel, Noise };

// The generator restarts from the same seed on each call, so a scene of a given size is the same
// picture at every depth and in every run. The height must be at least 6, because a cel shape's
// size is drawn modulo height / 6.
std::vector<PF_Pixel> MakeFrame(Scene scene, int32_t width, int32_t height) {
    std::vector<PF_Pixel> frame(static_cast<size_t>(width) * height, PF_Pixel{255, 200, 180, 120});
    std::mt19937 random(7);
    if (scene == Noise) {
        for (PF_Pixel& p : frame) {
            // One draw supplies red, green and blue from its three low bytes; alpha stays 255.
            const uint32_t v = random();
            p = PF_Pixel{255, static_cast<A_u_char>(v), static_cast<A_u_char>(v >> 8), static_cast<A_u_char>(v >> 16)};
        }
    } else if (scene == Cel) {
        // Discs and slanted bars in a handful of flat colours, no antialiasing.
        const PF_Pixel inks[] = {
            {255, 20, 20, 30}, {255, 230, 90, 60}, {255, 60, 140, 220}, {255, 250, 240, 200}, {0, 0, 0, 0}};
        for (int shape = 0; shape < 60; ++shape) {
            // Later shapes paint over earlier ones, and the fifth ink has alpha 0, so cel frames
            // have edges in alpha too.
            const PF_Pixel ink = inks[random() % 5];
            const int32_t cx = static_cast<int32_t>(random() % width);
            const int32_t cy = static_cast<int32_t>(random() % height);
            const int32_t r = 20 + static_cast<int32_t>(random() % (height / 6));
            const bool disc = shape % 2 == 0;
            // Both loops are clamped to the frame, so a shape centred near a border is cut off
            // there instead of being written outside the vector.
            for (int32_t y = std::max(0, cy - r); y < std::min(height, cy + r); ++y) {
                // The box is 2r to each side because a bar leans that far: with r = 20 and dy =
                // -20 the test |2dx + 60| < 20 holds for dx from -39 to -21. A disc needs only r.
                for (int32_t x = std::max(0, cx - 2 * r); x < std::min(width, cx + 2 * r); ++x) {
                    const int32_t dx = x - cx;
                    const int32_t dy = y - cy;
                    const bool inside = disc ? dx * dx + dy * dy < r * r : std::abs(2 * dx - 3 * dy) < r;
                    if (inside) frame[static_cast<size_t>(y) * width + x] = ink;
                }
            }
        }
    }
    return frame;
}

// Maps 0..255 onto 0..32768 in int arithmetic, rounding down: 255 gives exactly 32768 and 10 gives
// 1285.
PF_Pixel16 Deep(const PF_Pixel& p) {
    auto c = [](A_u_char v) { return static_cast<A_u_short>(v * 32768 / 255); };
    return PF_Pixel16{c(p.alpha), c(p.red), c(p.green), c(p.blue)};
}
PF_PixelFloat Real(const PF_Pixel& p) {
    auto c = [](A_u_char v) { return static_cast<float>(v) / 255.0f; };
    return PF_PixelFloat{c(p.alpha), c(p.red), c(p.green), c(p.blue)};
}

// Every depth starts from the same 8-bit frame, so the runs differ in sample type and not in
// picture.
template <class Pixel>
std::vector<Pixel> AtDepth(const std::vector<PF_Pixel>& frame) {
    if constexpr (std::is_same_v<Pixel, PF_Pixel>) {
        return frame;
    } else {
        std::vector<Pixel> out;
        out.reserve(frame.size());
        for (const PF_Pixel& p : frame) {
            if constexpr (std::is_same_v<Pixel, PF_Pixel16>)
                out.push_back(Deep(p));
            else
                out.push_back(Real(p));
        }
        return out;
    }
}

// A difference of 10 on the 8-bit scale, converted as Deep and Real convert samples: 1285 at 16
// bits, about 0.039 in float. The return type follows the depth, int32_t for the integer ones and
// float for the last.
template <class Pixel>
auto Threshold() {
    if constexpr (std::is_same_v<Pixel, PF_Pixel>)
        return int32_t{10};
    else if constexpr (std::is_same_v<Pixel, PF_Pixel16>)
        return int32_t{10 * 32768 / 255};
    else
        return 10.0f / 255.0f;
}

template <class Pixel>
void Sweep(benchmark::State& state, Scene scene) {
    const int32_t width = static_cast<int32_t>(state.range(0));
    const int32_t height = static_cast<int32_t>(state.range(1));
    std::vector<Pixel> pixels = AtDepth<Pixel>(MakeFrame(scene, width, height));
    // The world only points into `pixels`, which must outlive it; rows are packed, so rowbytes is
    // the width times the pixel size.
    PF_EffectWorld world{};
    world.data = pixels.data();
    world.rowbytes = static_cast<A_long>(width * sizeof(Pixel));
    world.width = width;
    world.height = height;

    const int32_t stride = EdgeMapStride(width);
    // The map is filled again with the same flags each time, so it need not
    // be cleared between iterations.
    std::vector<uint8_t> storage(static_cast<size_t>(stride) * (height + 2), 0);
    // The storage has two rows more than the frame. Starting one stride and four bytes in leaves a
    // spare row above and below the map and four bytes ahead of its first cell.
    const EdgeMap map{stride, storage.data() + stride + 4, width, height};
    for (auto _ : state) {
        SweepEdgeMap(WorldView<Pixel>(world), Threshold<Pixel>(), map);
        benchmark::DoNotOptimize(storage.data());
        benchmark::ClobberMemory();
    }
    // Bytes count the pixels read, not the flags written, so the figure compares directly with
    // Copy at the same depth. Mpx/s leaves pixel size out: one HD frame adds 2.0736.
    state.SetBytesProcessed(state.iterations() * int64_t{width} * height * int64_t{sizeof(Pixel)});
    state.counters["Mpx/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * width * height / 1e6, benchmark::Counter::kIsRate);
}

// The yardstick: copying the same frame once.
template <class Pixel>
void Copy(benchmark::State& state) {
    // Both vectors are filled before the timed loop, so first-touch page costs stay out of the
    // measurement.
    const size_t bytes = static_cast<size_t>(state.range(0)) * state.range(1) * sizeof(Pixel);
    std::vector<uint8_t> from(bytes, 1);
    std::vector<uint8_t> to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
}

BENCHMARK_TEMPLATE(Copy, PF_Pixel)->Apply(Sizes);
BENCHMARK_TEMPLATE(Copy, PF_Pixel16)->Apply(Sizes);
BENCHMARK_TEMPLATE(Copy, PF_PixelFloat)->Apply(Sizes);
// These fix the pixel type and give the captures plain names, reported as Sweep8/flat/1920/1080
// for example.
void Sweep8(benchmark::State& state, Scene scene) { Sweep<PF_Pixel>(state, scene); }
void Sweep16(benchmark::State& state, Scene scene) { Sweep<PF_Pixel16>(state, scene); }
void SweepFloat(benchmark::State& state, Scene scene) { Sweep<PF_PixelFloat>(state, scene); }

BENCHMARK_CAPTURE(Sweep8, flat, Flat)->Apply(Sizes);
BENCHMARK_CAPTURE(Sweep8, cel, Cel)->Apply(Sizes);
BENCHMARK_CAPTURE(Sweep8, noise, Noise)->Apply(Sizes);
BENCHMARK_CAPTURE(Sweep16, flat, Flat)->Apply(Sizes);
BENCHMARK_CAPTURE(Sweep16, cel, Cel)->Apply(Sizes);
BENCHMARK_CAPTURE(Sweep16, noise, Noise)->Apply(Sizes);
BENCHMARK_CAPTURE(SweepFloat, flat, Flat)->Apply(Sizes);
BENCHMARK_CAPTURE(SweepFloat, cel, Cel)->Apply(Sizes);
BENCHMARK_CAPTURE(SweepFloat, noise, Noise)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
