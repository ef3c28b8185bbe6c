// The vector sweeps (SSE2; 8-bit AVX2 where the processor has it) against
// the one-test-at-a-time sweep: random pictures of
// widths 1..70 (whole groups, every tail length) and heights 1..5, at every
// depth, with few-colour pictures (where groups find only diagonal
// differences, so the gating shows), noise, transparent pixels with stray
// colour bytes, keyed-away areas (noise behind alpha 0, so that whole groups
// are transparent, with an odd visible pixel among them), and for float
// NaNs, infinities, negative and signed-zero channels. The whole map
// storage must be identical, guard cells included, also when the picture is
// swept a band of rows at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>

#include "engine/edge_sweep.h"
#include "engine/simd.h"
#include "picture_map.h"

namespace lunsen::test {
namespace {

#if defined(LUNSEN_SIMD_SSE2)

enum class Kind { FewColours, Noise, Transparent, KeyedAway };

// Channel values drawn from a tiny set, so neighbours are often equal or
// differ by amounts near the thresholds tried.
template <class Pixel>
Pixel RandomPixel(std::mt19937& rng, Kind kind);

template <>
PF_Pixel RandomPixel<PF_Pixel>(std::mt19937& rng, Kind kind) {
    const uint32_t v = rng();
    if (kind == Kind::Noise) {
        return PF_Pixel{static_cast<A_u_char>(v >> 24 < 40 ? 0 : v >> 24), static_cast<A_u_char>(v),
                        static_cast<A_u_char>(v >> 8), static_cast<A_u_char>(v >> 16)};
    }
    static const A_u_char levels[] = {0, 1, 5, 10, 11, 255};
    const A_u_char alpha = kind == Kind::Transparent && (v & 1) ? 0 : levels[(v >> 1) % 6];
    return PF_Pixel{alpha, levels[(v >> 4) % 3], levels[(v >> 8) % 2 + 2], levels[(v >> 12) % 2 * 5]};
}

template <>
PF_Pixel16 RandomPixel<PF_Pixel16>(std::mt19937& rng, Kind kind) {
    const uint32_t v = rng(), w = rng();
    if (kind == Kind::Noise) {
        return PF_Pixel16{static_cast<A_u_short>(v >> 24 < 40 ? 0 : v >> 16), static_cast<A_u_short>(v),
                          static_cast<A_u_short>(w), static_cast<A_u_short>(w >> 16)};
    }
    static const A_u_short levels[] = {0, 1, 1285, 1286, 32768, 65535};
    const A_u_short alpha = kind == Kind::Transparent && (v & 1) ? 0 : levels[(v >> 1) % 6];
    return PF_Pixel16{alpha, levels[(v >> 4) % 3], levels[(v >> 8) % 2 + 2], levels[(v >> 12) % 6]};
}

template <>
PF_PixelFloat RandomPixel<PF_PixelFloat>(std::mt19937& rng, Kind kind) {
    const uint32_t v = rng();
    if (kind == Kind::Noise) {
        std::uniform_real_distribution<float> any(-0.5f, 1.5f);
        PF_PixelFloat p{any(rng), any(rng), any(rng), any(rng)};
        if (v % 7 == 0) p.alpha = 0.0f;
        return p;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    static const float levels[] = {0.0f, -0.0f, 1.0f, 0.5f, 10.0f / 255.0f, 1e-9f, -0.25f, 2.0f};
    auto level = [&](uint32_t bits) {
        if (bits % 23 == 0) return nan;
        if (bits % 29 == 0) return -inf;
        return levels[bits % 8];
    };
    const float alpha = kind == Kind::Transparent && (v & 1) ? ((v & 2) ? 0.0f : -0.0f) : level(v >> 1);
    return PF_PixelFloat{alpha, level(v >> 5), level(v >> 10), level(v >> 15)};
}

// Noise colours, nearly all behind alpha 0 (either zero, in float).
template <class Pixel>
Pixel KeyedAwayPixel(std::mt19937& rng) {
    Pixel p = RandomPixel<Pixel>(rng, Kind::Noise);
    const uint32_t v = rng();
    if (v % 40 != 0) p.alpha = std::is_floating_point_v<decltype(p.alpha)> && (v & 64) ? -0.0f : 0;
    return p;
}

template <class Pixel, class Threshold>
void ExpectSamePaths(const char* depth, const std::vector<Threshold>& thresholds) {
    std::mt19937 rng(90210);
    for (const Kind kind : {Kind::FewColours, Kind::Noise, Kind::Transparent, Kind::KeyedAway}) {
        for (int32_t height = 1; height <= 5; ++height) {
            for (int32_t width = 1; width <= 70; ++width) {
                TestWorld<Pixel> world(width, height, static_cast<int32_t>(rng() % 3));
                for (int32_t y = 0; y < height; ++y) {
                    for (int32_t x = 0; x < width; ++x) {
                        // Runs of repeated pixels, so that whole groups are
                        // uniform and others differ only at one spot.
                        world.At(x, y) = (x > 0 && rng() % 3 == 0) ? world.At(x - 1, y)
                                         : kind == Kind::KeyedAway ? KeyedAwayPixel<Pixel>(rng)
                                                                   : RandomPixel<Pixel>(rng, kind);
                    }
                }
                for (const Threshold t : thresholds) {
                    TestMap reference(width, height), fast(width, height);
                    SweepEdgeMap(world.View(), t, reference.Map(), SweepIsa::Portable);
                    SweepEdgeMap(world.View(), t, fast.Map(), SweepIsa::Sse2);
                    ASSERT_EQ(reference.Storage(), fast.Storage())
                        << depth << " kind " << static_cast<int>(kind) << " width " << width << " height " << height
                        << " threshold " << t;
#if defined(LUNSEN_SIMD_AVX2)
                    if constexpr (std::is_same_v<Pixel, PF_Pixel>) {
                        if (ProcessSweepIsa() == SweepIsa::Avx2) {
                            TestMap wide(width, height);
                            SweepEdgeMapRows(world.View(), t, wide.Map(), 0, height, SweepIsa::Avx2);
                            ASSERT_EQ(reference.Storage(), wide.Storage())
                                << "AVX2 kind " << static_cast<int>(kind) << " width " << width << " height " << height
                                << " threshold " << t;
                        }
                    }
#endif
                    // The public sweep is one of the two.
                    TestMap pub(width, height);
                    SweepEdgeMap(world.View(), t, pub.Map());
                    ASSERT_EQ(reference.Storage(), pub.Storage()) << depth << " public sweep";
                    // Swept a band of rows at a time, bands of random
                    // heights (empty ones too) covering 0 .. H.
                    TestMap banded(width, height);
                    for (int32_t y0 = 0; y0 < height;) {
                        const int32_t y1 = std::min(height, y0 + static_cast<int32_t>(rng() % 3));
                        SweepEdgeMapRows(world.View(), t, banded.Map(), y0, y1);
                        y0 = y1;
                    }
                    ASSERT_EQ(reference.Storage(), banded.Storage()) << depth << " swept in bands";
                }
            }
        }
    }
}

TEST(SweepPaths, EightBitVectorSweepMatchesReference) {
    ExpectSamePaths<PF_Pixel, int32_t>("8-bit", {0, 1, 10, 11, 254, 1020, -1, std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()});
}

TEST(SweepPaths, SixteenBitVectorSweepMatchesReference) {
    ExpectSamePaths<PF_Pixel16, int32_t>("16-bit",
                                         {0, 1, 1285, 1286, 32768, 262140, -1, std::numeric_limits<int32_t>::min(),
                                          std::numeric_limits<int32_t>::max()});
}

TEST(SweepPaths, FloatVectorSweepMatchesReference) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ExpectSamePaths<PF_PixelFloat, float>(
        "float", {0.0f, -0.0f, 10.0f / 255.0f, 1.0f, -1.0f, 1e-9f, std::numeric_limits<float>::infinity(), nan});
}

// Neighbours one step of 5 apart in red do not differ at threshold 5, but
// pixels two steps apart across a diagonal do. Such a difference is found in
// a group's fourth cell and not in its first three, whose diagonal tests run
// only after a right or down flag.
TEST(SweepPaths, DiagonalOnlyDifferencesAreGatedExceptInTheFourthCell) {
    struct Case {
        A_u_char top[5];
        A_u_char bottom[5];
        std::vector<std::string> drawn;
    };
    const Case cases[] = {
        {{0, 5, 5, 5, 5}, {5, 10, 10, 10, 10}, {"00000", "00000"}},  // cell 0: untested
        {{0, 0, 0, 0, 5}, {5, 5, 5, 5, 10}, {"00040", "00000"}},     // cell 3: always tested
    };
    for (const Case& c : cases) {
        TestWorld<PF_Pixel> world(5, 2);
        for (int32_t x = 0; x < 5; ++x) {
            world.At(x, 0) = PF_Pixel{255, c.top[x], 100, 100};
            world.At(x, 1) = PF_Pixel{255, c.bottom[x], 100, 100};
        }
        TestMap reference(5, 2), fast(5, 2);
        SweepEdgeMap(world.View(), 5, reference.Map(), SweepIsa::Portable);
        SweepEdgeMap(world.View(), 5, fast.Map(), SweepIsa::Sse2);
        EXPECT_EQ(reference.Drawn(), c.drawn);
        EXPECT_EQ(fast.Drawn(), c.drawn);
    }
}

#endif

}  // namespace
}  // namespace lunsen::test
