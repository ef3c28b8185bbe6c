// The fast sweep against a plain one, on random pictures of every small size
// and at every depth, and the same picture at the three depths against each
// other. The plain sweep computes all four tests of every cell, then clears
// the diagonal flags the group of four never tests: those of a group's
// first, second or third cell when no right or down flag was found up to the
// next cell of the group.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "picture_map.h"

namespace lunsen::test {
namespace {

template <class Pixel, class Differs>
std::vector<std::string> PlainSweep(const TestWorld<Pixel>& world, Differs differs) {
    const int32_t width = world.Width();
    const int32_t height = world.Height();
    std::vector<std::vector<uint8_t>> flags(height, std::vector<uint8_t>(width, 0));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const bool right = x + 1 < width;
            const bool down = y + 1 < height;
            uint8_t f = 0;
            if (right && differs(world.At(x, y), world.At(x + 1, y))) f |= EdgeRight;
            if (down && differs(world.At(x, y), world.At(x, y + 1))) f |= EdgeDown;
            if (right && down) {
                if (differs(world.At(x, y), world.At(x + 1, y + 1))) f |= EdgeDiagDown;
                if (differs(world.At(x + 1, y), world.At(x, y + 1))) f |= EdgeDiagUp;
            }
            flags[y][x] = f;
        }
    }
    const int32_t groupEnd = width > 0 ? (width - 1) / 4 * 4 : 0;
    std::vector<std::vector<uint8_t>> gated = flags;
    for (int32_t y = 0; y + 1 < height; ++y) {
        for (int32_t x = 0; x < groupEnd; ++x) {
            const int32_t k = x % 4;
            if (k == 3) continue;
            bool open = false;
            for (int32_t c = x - k; c <= x + 1; ++c) open = open || (flags[y][c] & (EdgeRight | EdgeDown));
            if (!open) gated[y][x] &= ~(EdgeDiagDown | EdgeDiagUp);
        }
    }
    std::vector<std::string> rows;
    for (const auto& row : gated) {
        std::string s;
        for (uint8_t f : row) s += "0123456789abcdef"[f];
        rows.push_back(s);
    }
    return rows;
}

// Random pixels whose channels lie a few steps of the threshold apart, so
// that alike and different pairs, and lone differing diagonals, all occur.
struct NearThreshold {
    std::mt19937 random;

    template <class T>
    T Pick(std::initializer_list<T> values) {
        return values.begin()[std::uniform_int_distribution<size_t>(0, values.size() - 1)(random)];
    }
    PF_Pixel Pixel8() {
        return PF_Pixel{Pick<A_u_char>({0, 250, 255, 255, 255}), Pick<A_u_char>({100, 104, 108, 112, 116}),
                        Pick<A_u_char>({50, 53}), Pick<A_u_char>({7, 7, 9})};
    }
    PF_Pixel16 Pixel16() {
        return PF_Pixel16{Pick<A_u_short>({0, 32000, 32768, 32768}), Pick<A_u_short>({1000, 1500, 2000, 2286}),
                          Pick<A_u_short>({9000, 9285}), Pick<A_u_short>({0, 1, 32768})};
    }
    PF_PixelFloat PixelFloat() {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return PF_PixelFloat{
            Pick<float>({0.0f, -0.0f, 1.0f, 1.0f, 1e-9f, 0.98f}), Pick<float>({0.5f, 0.52f, 0.54f, 0.56f, -0.02f}),
            Pick<float>({0.25f, 0.26f, nan, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f}), Pick<float>({1.0f, 1.02f, 2.0f})};
    }
};

template <class Pixel, class Threshold, class Make, class Differs>
void CompareWithPlainSweep(Threshold threshold, Make make, Differs differs) {
    for (int32_t width = 1; width <= 14; ++width) {
        for (int32_t height = 1; height <= 4; ++height) {
            for (int32_t pad : {0, 3}) {
                TestWorld<Pixel> world(width, height, pad);
                for (int32_t y = 0; y < height; ++y) {
                    for (int32_t x = 0; x < width; ++x) world.At(x, y) = make();
                }
                TestMap map(width, height);
                SweepEdgeMap(world.View(), threshold, map.Map());
                EXPECT_EQ(map.Drawn(), PlainSweep(world, differs)) << width << "x" << height << " pad " << pad;
            }
        }
    }
}

TEST(SweepAgainstPlainSweep, EightBit) {
    NearThreshold gen{std::mt19937(8)};
    for (int round = 0; round < 20; ++round) {
        CompareWithPlainSweep<PF_Pixel>(
            int32_t{10}, [&] { return gen.Pixel8(); },
            [](const PF_Pixel& a, const PF_Pixel& b) { return PixelsDiffer(a, b, 10); });
    }
}

TEST(SweepAgainstPlainSweep, SixteenBit) {
    NearThreshold gen{std::mt19937(16)};
    for (int round = 0; round < 20; ++round) {
        CompareWithPlainSweep<PF_Pixel16>(
            int32_t{1285}, [&] { return gen.Pixel16(); },
            [](const PF_Pixel16& a, const PF_Pixel16& b) { return PixelsDiffer16(a, b, 1285); });
    }
}

TEST(SweepAgainstPlainSweep, Float) {
    NearThreshold gen{std::mt19937(32)};
    const float t = 10.0f / 255.0f;
    for (int round = 0; round < 20; ++round) {
        CompareWithPlainSweep<PF_PixelFloat>(
            t, [&] { return gen.PixelFloat(); },
            [t](const PF_PixelFloat& a, const PF_PixelFloat& b) { return PixelsDifferFloat(a, b, t); });
    }
}

// Colours whose differences lie far from threshold 10 on every scale, so the
// conversions' rounding cannot move a pair across it. Transparent pixels keep
// random colour bytes.
PF_Pixel FarApart(std::mt19937& random) {
    auto pick = [&](std::initializer_list<A_u_char> values) {
        return values.begin()[std::uniform_int_distribution<size_t>(0, values.size() - 1)(random)];
    };
    return PF_Pixel{pick({0, 128, 255, 255}), pick({0, 60, 255}), pick({0, 120}), pick({60, 255})};
}

TEST(SweepAcrossDepths, SamePictureSameMap) {
    std::mt19937 random(3);
    for (int32_t width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 31}) {
        for (int32_t height : {1, 2, 3, 7}) {
            TestWorld<PF_Pixel> eight(width, height, 1);
            TestWorld<PF_Pixel16> sixteen(width, height, 2);
            TestWorld<PF_PixelFloat> real(width, height);
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    eight.At(x, y) = FarApart(random);
                    sixteen.At(x, y) = To16(eight.At(x, y));
                    real.At(x, y) = ToFloat(eight.At(x, y));
                }
            }
            TestMap map8(width, height);
            TestMap map16(width, height);
            TestMap mapFloat(width, height);
            SweepEdgeMap(eight.View(), 10, map8.Map());
            SweepEdgeMap(sixteen.View(), 10 * 32768 / 255, map16.Map());
            SweepEdgeMap(real.View(), 10.0f / 255.0f, mapFloat.Map());
            EXPECT_EQ(map16.Storage(), map8.Storage()) << width << "x" << height;
            EXPECT_EQ(mapFloat.Storage(), map8.Storage()) << width << "x" << height;
            EXPECT_EQ(map8.Drawn(),
                      PlainSweep(eight, [](const PF_Pixel& a, const PF_Pixel& b) { return PixelsDiffer(a, b, 10); }))
                << width << "x" << height;
        }
    }
}

}  // namespace
}  // namespace lunsen::test
