// The nine kernels against the plain reference, bit for bit, on random
// cel-like and noisy frames of many sizes, at several softness and bias
// values and key thresholds.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/pipeline.h"
#include "engine/pixel16.h"
#include "engine/pixel8.h"
#include "engine/pixel_float.h"
#include "kernel_rig.h"
#include "pass_rig.h"
#include "reference_kernel.h"

namespace lunsen::test {
namespace {

// Draws random frames, renders each one through the engine and through a plain reference, and
// demands equal pixels. The typed suite runs its tests once for each of the three host pixel
// types, and TraitsOf gives the engine pixel class that the reference templates need for that
// type. Two tests call the kernels through host worlds in all three key modes, which with the
// three types makes the nine kernels. The last test drives the passes directly on a small map. The
// random generators have fixed seeds, so an extra draw anywhere changes the frames that follow it.
template <class Pixel>
struct TraitsOf;
template <>
struct TraitsOf<PF_Pixel> {
    using Px = Pixel8;
};
template <>
struct TraitsOf<PF_Pixel16> {
    using Px = Pixel16;
};
template <>
struct TraitsOf<PF_PixelFloat> {
    using Px = PixelFloat;
};

template <class Pixel, KeyMode K>
std::vector<Pixel> Reference(int w, int h, const std::vector<Pixel>& layer, const ParamSnapshot& v) {
    using Px = typename TraitsOf<Pixel>::Px;
    const auto key = MakeKeyRule<Px, K>(v.KeycolorR, v.KeycolorG, v.KeycolorB, v.ColorkeyThreshold);
    return ReferenceKernel<Px, K>(w, h, layer, v.Softness, v.Bias, v.ColorThreshold, key).Output();
}

// The key mode is a template argument of the reference but a loop variable in the tests, so this
// switch picks the instantiation. A value other than Key or Inverted gets the unkeyed reference.
template <class Pixel>
std::vector<Pixel> Reference(KeyMode mode, int w, int h, const std::vector<Pixel>& layer, const ParamSnapshot& v) {
    switch (mode) {
    case KeyMode::Key: return Reference<Pixel, KeyMode::Key>(w, h, layer, v);
    case KeyMode::Inverted: return Reference<Pixel, KeyMode::Inverted>(w, h, layer, v);
    default: return Reference<Pixel, KeyMode::None>(w, h, layer, v);
    }
}

template <class Pixel>
class AgainstReference : public testing::Test {};
using PixelTypes = testing::Types<PF_Pixel, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(AgainstReference, PixelTypes);

TYPED_TEST(AgainstReference, EveryKernelMatchesBitForBit) {
    using Pixel = TypeParam;
    using D = DepthTraits<Pixel>;
    hostsim::Host host(NoCommands);
    std::mt19937 rng(31337);
    const std::pair<int, int> sizes[] = {{1, 1},  {1, 9},   {9, 1},   {2, 3},   {5, 2},   {6, 6},
                                         {11, 7}, {16, 16}, {23, 19}, {40, 31}, {64, 64}, {97, 53}};
    const int32_t softness[] = {70, 100, 35, 1, 49, 150};
    int rendered = 0;
    for (auto [w, h] : sizes) {
        for (int round = 0; round < 6; ++round) {
            const PF_Pixel keyColour{255, static_cast<A_u_char>(rng()), static_cast<A_u_char>(rng()),
                                     static_cast<A_u_char>(rng())};
            // The key colour is itself a palette entry, so keyed pixels can turn up in the picture
            // whatever colour was drawn. Entries with alpha 0 and 160 bring in transparent and
            // half-transparent pixels.
            std::vector<Pixel> palette{D::From8(PF_Pixel{255, 240, 235, 220}), D::From8(keyColour),
                                       D::From8(PF_Pixel{255, 20, 20, 20}), D::From8(PF_Pixel{0, 9, 9, 9}),
                                       D::From8(PF_Pixel{160, 200, 40, 40})};
            palette.push_back(RandomPixel<Pixel>(rng));
            std::vector<Pixel> layer = CelPicture(w, h, palette, rng);
            if (round == 5) {
                for (Pixel& p : layer) p = palette[rng() % palette.size()];  // dense two-tone noise
            }
            // Each round indexes softness, so that array must hold as many values as there are
            // rounds. The bias runs through 0, 37, 74, 10, 47 and 84: round 3 gives 111 % 101 =
            // 10. Even rounds key with threshold 25, odd ones with 0.
            ParamSnapshot v = WithKey(Params(softness[round], (round * 37) % 101, round == 3 ? 40 : 10), keyColour,
                                      round % 2 ? 0 : 25);
            for (KeyMode mode : {KeyMode::None, KeyMode::Key, KeyMode::Inverted}) {
                // Both worlds are made anew for each mode, so no pixels carry over from the
                // previous kernel. The output is given 8 bytes per row beyond its pixels: 97 * 4 +
                // 8 = 396 for the widest 8-bit frame.
                hostsim::World in(D::kDepth, w, h), out(D::kDepth, w, h, w * static_cast<int>(sizeof(Pixel)) + 8);
                FillPixels(in, layer);
                ASSERT_EQ(RunKernel<Pixel>(host, v, mode, in, out), PF_Err_NONE);
                ASSERT_EQ(ReadPixels<Pixel>(out), Reference<Pixel>(mode, w, h, layer, v))
                    << w << "x" << h << " round " << round << " mode " << static_cast<int>(mode);
                ++rendered;
            }
        }
    }
    // Guards against a loop that silently runs fewer cases: 12 sizes, 6 rounds and 3 modes make
    // 216 renders.
    EXPECT_EQ(rendered, 12 * 6 * 3);
}

// Tall frames whose boundaries run down many rows: steep edges (vertical
// runs of up to 60 rows), 45-degree staircases and one-pixel lines, so that
// run measures, ramps and diagonal walkers reach far below the row being
// visited, past the rows the kernel has swept (and keyed) so far.
template <class Pixel>
std::vector<Pixel> SteepPicture(int w, int h, const std::vector<Pixel>& palette, std::mt19937& rng) {
    std::vector<Pixel> px(static_cast<size_t>(w) * h, palette[0]);
    for (int shape = 0; shape < 6; ++shape) {
        // Entry 0 is the background, so ink is drawn from the others; the palette needs at least
        // two entries or the modulo divides by zero.
        const Pixel ink = palette[1 + rng() % (palette.size() - 1)];
        // An edge may start outside the frame and lean into it: for w = 9, x0 lies between -4 and
        // 13.
        const int x0 = static_cast<int>(rng() % (2 * w)) - w / 2;
        const int y0 = static_cast<int>(rng() % h), y1 = std::min(h, y0 + 20 + static_cast<int>(rng() % h));
        // Shapes 0 and 3 move one column per row, the 45-degree case; the others hold a column for
        // 2 to 61 rows.
        const int rowsPerColumn = shape % 3 == 0 ? 1 : 2 + static_cast<int>(rng() % 60);
        const bool line = shape % 3 == 2;
        const int slant = rng() % 2 ? 1 : -1;  // edges leaning either way
        for (int y = y0; y < y1; ++y) {
            const int edge = x0 + slant * ((y - y0) / rowsPerColumn);
            // A line fills only the edge column, any other shape everything left of the edge.
            // Clamping to 0 and w leaves the loop empty where the edge is off the frame.
            for (int x = std::max(0, line ? edge : 0); x < std::min(w, line ? edge + 1 : edge); ++x)
                px[static_cast<size_t>(y) * w + x] = ink;
        }
    }
    return px;
}

TYPED_TEST(AgainstReference, TallFramesMatchWhereRunsReachFarDown) {
    using Pixel = TypeParam;
    using D = DepthTraits<Pixel>;
    hostsim::Host host(NoCommands);
    std::mt19937 rng(8086);
    const std::pair<int, int> sizes[] = {{9, 200}, {33, 150}, {64, 97}, {20, 301}};
    for (auto [w, h] : sizes) {
        for (int round = 0; round < 8; ++round) {
            const PF_Pixel keyColour{255, 240, 235, 220};
            // The key colour comes first and so becomes SteepPicture's background, which puts
            // keyed pixels around the shapes.
            const std::vector<Pixel> palette{D::From8(keyColour), D::From8(PF_Pixel{255, 20, 20, 20}),
                                             D::From8(PF_Pixel{255, 60, 140, 220}), D::From8(PF_Pixel{0, 9, 9, 9})};
            const std::vector<Pixel> layer = SteepPicture(w, h, palette, rng);
            // Four settings, each used in two of the eight rounds: softness 70, 100 and 150
            // without bias, then 70 with bias 40.
            const ParamSnapshot v = WithKey(Params(round % 4 == 1   ? 100
                                                   : round % 4 == 2 ? 150
                                                                    : 70,
                                                   round % 4 == 3 ? 40 : 0),
                                            keyColour, 0);
            for (KeyMode mode : {KeyMode::None, KeyMode::Key, KeyMode::Inverted}) {
                hostsim::World in(D::kDepth, w, h), out(D::kDepth, w, h);
                FillPixels(in, layer);
                ASSERT_EQ(RunKernel<Pixel>(host, v, mode, in, out), PF_Err_NONE);
                ASSERT_EQ(ReadPixels<Pixel>(out), Reference<Pixel>(mode, w, h, layer, v))
                    << w << "x" << h << " round " << round << " mode " << static_cast<int>(mode);
            }
        }
    }
}

// The passes over a map in storage of exactly the kernel's size (no host
// padding behind it), so that under AddressSanitizer a read past the guard
// cells would show; the result still matches the reference.
TYPED_TEST(AgainstReference, PassesStayInsideTheMapStorage) {
    using Pixel = TypeParam;
    using Px = typename TraitsOf<Pixel>::Px;
    std::mt19937 rng(4242);
    const std::map<char, PF_Pixel> palette{
        {'a', {255, 240, 235, 220}}, {'b', {255, 20, 20, 20}}, {'c', {0, 9, 9, 9}}, {'d', {160, 200, 40, 40}}};
    for (int w = 1; w <= 13; ++w) {
        for (int h = 1; h <= 9; h += 2) {
            std::vector<std::string> rows(h, std::string(w, 'a'));
            // Half the cells on average choose among all four letters and half between a and b
            // only, so a and b each take about 3/8 of the frame, c and d 1/8 each.
            for (std::string& row : rows)
                for (char& c : row) c = "abcd"[rng() % (rng() % 2 ? 4 : 2)];
            PassRig<Px> rig(rows, palette, 70, 0, 10);
            VisitFlaggedCells(rig.frame());
            const std::vector<Pixel> layer = Draw<Pixel>(rows, palette);
            // The extra parentheses keep the comma in the template arguments from splitting the
            // macro's arguments. EXPECT lets the remaining sizes run after a mismatch.
            EXPECT_EQ(rig.Output(), (ReferenceKernel<Px, KeyMode::None>(w, h, layer, 70, 0, 10, {}).Output()))
                << w << "x" << h;
        }
    }
}

}  // namespace
}  // namespace lunsen::test
