// The keyed copy: the exact 8-bit compare selects what the distance test
// selects, the key test is reused only while whole pixels repeat, colour
// channels are never touched, and rows are addressed with each world's own
// rowbytes.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/color_key.h"
#include "engine/pixel16.h"
#include "engine/pixel_float.h"
#include "pixel_compare.h"

namespace lunsen {
namespace {

template <class Pixel>
struct Plane {
    Plane(int32_t w, int32_t h, int32_t padPixels) : width(w), height(h), row(w + padPixels), pixels(row * h) {
        def.data = pixels.data();
        def.rowbytes = static_cast<A_long>(row * sizeof(Pixel));
        def.width = w;
        def.height = h;
    }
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
        Plane<PF_Pixel> in(37, 5, 3), exact(37, 5, 1), general(37, 5, 2);
        for (PF_Pixel& p : in.pixels) {
            switch (rng() % 4) {
            case 0: p = PF_Pixel{static_cast<A_u_char>(rng()), kr, kg, kb}; break;  // the key, any alpha
            case 1: p = PF_Pixel{static_cast<A_u_char>(rng()), static_cast<A_u_char>(kr ^ 1), kg, kb}; break;
            case 2: p = PF_Pixel{static_cast<A_u_char>(rng()), kr, kg, static_cast<A_u_char>(kb + 1)}; break;
            default:
                p = PF_Pixel{static_cast<A_u_char>(rng()), static_cast<A_u_char>(rng()), static_cast<A_u_char>(rng()),
                             static_cast<A_u_char>(rng())};
            }
        }
        const auto key = MakeKeyRule<Pixel8, KeyMode::Key>(kr, kg, kb, 0);
        const auto inverted = MakeKeyRule<Pixel8, KeyMode::Inverted>(kr, kg, kb, 0);
        KeyedCopyExact8<KeyMode::Key>(in.View(), exact.View(), key.key);
        KeyedCopy(in.View(), general.View(), key);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 37; ++x) {
                ASSERT_EQ(exact.At(x, y), general.At(x, y));
                ASSERT_EQ(exact.At(x, y), key.ApplyKey(in.At(x, y)));
            }
        KeyedCopyExact8<KeyMode::Inverted>(in.View(), exact.View(), inverted.key);
        KeyedCopy(in.View(), general.View(), inverted);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 37; ++x) ASSERT_EQ(exact.At(x, y), general.At(x, y));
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
    const PF_Pixel16 key{32768, 32768, 0, 0}, near{32768, 32767, 0, 0};
    const PF_Pixel16 row[6] = {key, key, near, near, key, PF_Pixel16{7, 32768, 0, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x) in.At(x, y) = row[x];
    in.At(0, 1) = near;  // a new row starts afresh
    CopyWithKey(in.View(), out.View(), MakeKeyRule<Pixel16, KeyMode::Key>(255, 0, 0, 0));
    const bool removed0[6] = {true, true, false, false, true, true};
    const bool removed1[6] = {false, true, false, false, true, true};
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(out.At(x, 0).alpha == 0, removed0[x]) << x;
        EXPECT_EQ(out.At(x, 1).alpha == 0, removed1[x]) << x;
        EXPECT_EQ(out.At(x, 0).red, in.At(x, 0).red);
    }
}

TEST(KeyedCopyFloat, BitwiseRepeatsAndEdgeValues) {
    Plane<PF_PixelFloat> in(5, 1, 1), out(5, 1, 3);
    in.At(0, 0) = PF_PixelFloat{1.0f, 1.0f, 0.0f, 0.0f};
    in.At(1, 0) = PF_PixelFloat{1.0f, 1.0f, -0.0f, 0.0f};  // another bit pattern, still the key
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
