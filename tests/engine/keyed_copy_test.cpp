// The keyed copy: the exact 8-bit compare and the 16-bit and float vector
// tests select what the scalar distance test selects, the key test is
// reused only while whole pixels repeat, colour
// channels are never touched, and rows are addressed with each world's own
// rowbytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/color_key.h"
#include "engine/pixel16.h"
#include "engine/pixel_float.h"
#include "pixel_compare.h"

namespace lunsen {
namespace {

// Checks the copy that clears the alpha of keyed pixels by running its fast forms beside the
// scalar KeyedCopy on the same input. Plane owns a small padded picture and hands it out as a
// WorldView; each test fills one, builds a rule with MakeKeyRule, and copies into outputs of
// differing row length. Two tests compare implementations on random pixels, drawn close to the key
// so that both outcomes occur. The remaining three use short hand-written rows with known results.
template <class Pixel>
struct Plane {
    // The pixel buffer is sized from row, so row must stay declared before pixels: members are
    // initialised in declaration order. def points into that buffer, so a copied Plane would still
    // refer to the source's pixels; the tests build each one in place.
    Plane(int32_t w, int32_t h, int32_t padPixels) : width(w), height(h), row(w + padPixels), pixels(row * h) {
        def.data = pixels.data();
        // The pad is counted in whole pixels and rowbytes in bytes: width 37 with pad 3 at 8 bits
        // gives 40 * 4 = 160.
        def.rowbytes = static_cast<A_long>(row * sizeof(Pixel));
        def.width = w;
        def.height = h;
    }
    // Steps by row, not width, so an x from width up to row - 1 reaches the padding.
    Pixel& At(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * row + x]; }
    WorldView<Pixel> View() const { return WorldView<Pixel>(def); }
    int32_t width, height, row;
    std::vector<Pixel> pixels;
    PF_EffectWorld def{};
};

TEST(KeyedCopy8, ExactCompareSelectsWhatTheDistanceSelects) {
    std::mt19937 rng(5);
    for (int round = 0; round < 40; ++round) {
        const A_u_char kr = rng() & 0xff, kg = rng() & 0xff, kb = rng() & 0xff;
        // Three different pads, so a copy that used the input's row step for its output would put
        // pixels in the wrong place.
        Plane<PF_Pixel> in(37, 5, 3), exact(37, 5, 1), general(37, 5, 2);
        for (PF_Pixel& p : in.pixels) {
            switch (rng() % 4) {
            case 0: p = PF_Pixel{static_cast<A_u_char>(rng()), kr, kg, kb}; break;  // the key, any alpha
            case 1: p = PF_Pixel{static_cast<A_u_char>(rng()), static_cast<A_u_char>(kr ^ 1), kg, kb}; break;
            // The sum may wrap from 255 to 0. The pixel still differs from the key, which is all
            // that matters at threshold 0.
            case 2: p = PF_Pixel{static_cast<A_u_char>(rng()), kr, kg, static_cast<A_u_char>(kb + 1)}; break;
            default:
                p = PF_Pixel{static_cast<A_u_char>(rng()), static_cast<A_u_char>(rng()), static_cast<A_u_char>(rng()),
                             static_cast<A_u_char>(rng())};
            }
        }
        const auto key = MakeKeyRule<Pixel8, KeyMode::Key>(kr, kg, kb, 0);
        const auto inverted = MakeKeyRule<Pixel8, KeyMode::Inverted>(kr, kg, kb, 0);
        // The exact compare takes just the key, without a threshold, so it is a match for the
        // general copy only when the rule's threshold is 0.
        KeyedCopyExact8<KeyMode::Key>(in.View(), exact.View(), key.key);
        KeyedCopy(in.View(), general.View(), key);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 37; ++x) {
                ASSERT_EQ(exact.At(x, y), general.At(x, y));
                // Ties both copies to the rule for a single pixel, so they cannot pass by agreeing
                // on the same wrong answer.
                ASSERT_EQ(exact.At(x, y), key.ApplyKey(in.At(x, y)));
            }
        KeyedCopyExact8<KeyMode::Inverted>(in.View(), exact.View(), inverted.key);
        KeyedCopy(in.View(), general.View(), inverted);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 37; ++x) ASSERT_EQ(exact.At(x, y), general.At(x, y));
    }
}

// A random sample near the key's channel value k (so distances fall on both
// sides of the threshold) or anywhere in the depth's range; float adds
// values outside 0..1, negative zero, infinities and NaN.
uint16_t Near(uint16_t k, std::mt19937& rng) {
    if (rng() % 3 == 0) return static_cast<uint16_t>(rng());
    // The cast to a signed type comes before subtracting 300; in unsigned arithmetic a small draw
    // would wrap to a huge number. Offsets run from -300 to 300, and the clamp keeps the result
    // within 0 to 32768.
    return static_cast<uint16_t>(std::clamp<int32_t>(k + static_cast<int32_t>(rng() % 601) - 300, 0, 32768));
}
float Near(float k, std::mt19937& rng) {
    switch (rng() % 8) {
    case 0: return std::uniform_real_distribution<float>(-2.0f, 2.0f)(rng);
    case 1: {
        const float special[] = {-0.0f, 0.0f, std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), std::nanf("")};
        return special[rng() % 5];
    }
    // Six draws in eight land here, within about 0.009 of the key channel, the same 300 steps of
    // 1/32768 as in the 16-bit version.
    default: return k + static_cast<float>(static_cast<int32_t>(rng() % 601) - 300) / 32768.0f;
    }
}

template <class Px, KeyMode K>
void ExpectVectorCopyIsTheScalarOne(std::mt19937& rng) {
    using Pixel = typename Px::Pixel;
    // Widths of 1 to 23 give rows shorter than a vector block as well as rows that leave a
    // remainder after the last one.
    const int32_t w = 1 + static_cast<int32_t>(rng() % 23), h = 3;
    // A quarter of the rules are forced to threshold 0, and the rest draw 0 to 11, so exact keys
    // are tested often.
    const auto rule = MakeKeyRule<Px, K>(rng() & 0xff, rng() & 0xff, rng() & 0xff, rng() % 4 == 0 ? 0 : rng() % 12);
    Plane<Pixel> in(w, h, 3), vector(w, h, 1), scalar(w, h, 2);
    for (size_t i = 0; i < in.pixels.size(); ++i) {
        Pixel& p = in.pixels[i];
        const uint32_t repeat = rng() % 6;
        // Four draws in six repeat an earlier pixel: three the previous one, one the pixel two
        // back, which builds alternating pairs. The first two pixels are always fresh, so i - 2
        // stays in range.
        if (i >= 2 && repeat < 4) {  // runs and repeated pairs, whose decision is reused
            p = in.pixels[i - (repeat < 3 ? 1 : 2)];
            continue;
        }
        p.red = Near(rule.key.colour.red, rng);
        p.green = Near(rule.key.colour.green, rng);
        p.blue = Near(rule.key.colour.blue, rng);
        // The empty initialiser gives zero in the channel's own type, which picks the matching
        // overload and centres alpha on 0.
        p.alpha = Near(decltype(p.alpha){}, rng);
    }
    CopyWithKey(in.View(), vector.View(), rule);
    KeyedCopy(in.View(), scalar.View(), rule);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            ASSERT_EQ(std::memcmp(&vector.At(x, y), &scalar.At(x, y), sizeof(Pixel)), 0)
                << "width " << w << " at " << x << "," << y << " threshold " << rule.key.threshold;
}

TEST(KeyedCopy, EveryDepthAndLayoutSelectsWhatTheScalarTestSelects) {
    std::mt19937 rng(11);
    // One generator runs through all rounds and instantiations, so each call sees new pictures
    // while the fixed seed keeps a failure repeatable.
    for (int round = 0; round < 200; ++round) {
        ExpectVectorCopyIsTheScalarOne<Pixel16, KeyMode::Key>(rng);
        ExpectVectorCopyIsTheScalarOne<Pixel16, KeyMode::Inverted>(rng);
        ExpectVectorCopyIsTheScalarOne<RgbaPixel16Traits, KeyMode::Key>(rng);
        ExpectVectorCopyIsTheScalarOne<RgbaPixel16Traits, KeyMode::Inverted>(rng);
        ExpectVectorCopyIsTheScalarOne<PixelFloat, KeyMode::Key>(rng);
        ExpectVectorCopyIsTheScalarOne<PixelFloat, KeyMode::Inverted>(rng);
        ExpectVectorCopyIsTheScalarOne<RgbaPixelFloatTraits, KeyMode::Key>(rng);
        ExpectVectorCopyIsTheScalarOne<RgbaPixelFloatTraits, KeyMode::Inverted>(rng);
    }
}

TEST(KeyedCopy8, RedKeyRemovesRedKeepsBlueAndColours) {
    Plane<PF_Pixel> in(4, 1, 0), out(4, 1, 0);
    in.At(0, 0) = PF_Pixel{255, 255, 0, 0};
    in.At(1, 0) = PF_Pixel{128, 255, 0, 0};  // half transparent key colour: removed
    in.At(2, 0) = PF_Pixel{255, 0, 0, 255};
    in.At(3, 0) = PF_Pixel{0, 0, 200, 0};  // transparent, another colour: unchanged
    CopyWithKey(in.View(), out.View(), MakeKeyRule<Pixel8, KeyMode::Key>(255, 0, 0, 0));
    EXPECT_EQ(out.At(0, 0), (PF_Pixel{0, 255, 0, 0}));
    EXPECT_EQ(out.At(1, 0), (PF_Pixel{0, 255, 0, 0}));
    EXPECT_EQ(out.At(2, 0), (PF_Pixel{255, 0, 0, 255}));
    EXPECT_EQ(out.At(3, 0), (PF_Pixel{0, 0, 200, 0}));
}

// Pixels equal in colour but not in alpha are distinct values: the test
// runs again for each, so a decision never leaks across a change.
TEST(KeyedCopy16, ReusesTheDecisionOnlyWhileWholePixelsRepeat) {
    Plane<PF_Pixel16> in(6, 2, 2), out(6, 2, 0);
    // 255 scales to 32768 at this depth, so near is one step off in red. At threshold 0 its
    // distance of 1 keeps it.
    const PF_Pixel16 key{32768, 32768, 0, 0}, near{32768, 32767, 0, 0};
    // The last pixel has the key's colour with alpha 7: it differs from its neighbour as a whole
    // pixel, yet must be removed too.
    const PF_Pixel16 row[6] = {key, key, near, near, key, PF_Pixel16{7, 32768, 0, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x) in.At(x, y) = row[x];
    in.At(0, 1) = near;  // a new row starts afresh
    CopyWithKey(in.View(), out.View(), MakeKeyRule<Pixel16, KeyMode::Key>(255, 0, 0, 0));
    const bool removed0[6] = {true, true, false, false, true, true};
    const bool removed1[6] = {false, true, false, false, true, true};
    for (int x = 0; x < 6; ++x) {
        // Alpha 0 can stand for removed because no source pixel in these rows has alpha 0.
        EXPECT_EQ(out.At(x, 0).alpha == 0, removed0[x]) << x;
        EXPECT_EQ(out.At(x, 1).alpha == 0, removed1[x]) << x;
        EXPECT_EQ(out.At(x, 0).red, in.At(x, 0).red);
    }
}

TEST(KeyedCopyFloat, BitwiseRepeatsAndEdgeValues) {
    Plane<PF_PixelFloat> in(5, 1, 1), out(5, 1, 3);
    in.At(0, 0) = PF_PixelFloat{1.0f, 1.0f, 0.0f, 0.0f};
    // Equal to the first pixel by value but not by bits, so a bitwise repeat check tests it again
    // and must reach the same answer.
    in.At(1, 0) = PF_PixelFloat{1.0f, 1.0f, -0.0f, 0.0f};  // another bit pattern, still the key
    // The largest float below 1.0. Its distance is tiny but above 0, so an exact key keeps it, and
    // its red must come through unrounded.
    in.At(2, 0) = PF_PixelFloat{1.0f, 0.99999994f, 0.0f, 0.0f};
    in.At(3, 0) = PF_PixelFloat{1.0f, std::nanf(""), 0.0f, 0.0f};  // NaN counts as the key
    in.At(4, 0) = PF_PixelFloat{0.5f, 0.0f, 0.0f, 1.0f};
    CopyWithKey(in.View(), out.View(), MakeKeyRule<PixelFloat, KeyMode::Key>(255, 0, 0, 0));
    EXPECT_EQ(out.At(0, 0).alpha, 0.0f);
    EXPECT_EQ(out.At(1, 0).alpha, 0.0f);
    EXPECT_EQ(out.At(2, 0).alpha, 1.0f);
    EXPECT_EQ(out.At(3, 0).alpha, 0.0f);
    EXPECT_EQ(out.At(4, 0).alpha, 0.5f);
    EXPECT_EQ(out.At(2, 0).red, 0.99999994f);
}

}  // namespace
}  // namespace lunsen
