// The three depths make the same decisions: an 8-bit cel picture whose
// colours are far apart (or equal) lands on the same edges, runs and
// patterns at 16 bits and in float, so the renders agree up to rounding.
// Each blend rounds to the depth's own steps and a pixel can take several
// blends, so the 16-bit and float results may stray from the 8-bit one by a
// few 8-bit levels; a different decision would move a pixel by tens.
// Colours are compared premultiplied, as they show.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "kernel_rig.h"

namespace lunsen::test {
namespace {

constexpr double kTolerance = 4.0;  // 8-bit levels

double Level(A_u_char v) { return v; }
double Level(A_u_short v) { return v * 255.0 / 32768.0; }
double Level(float v) { return v * 255.0; }

template <class Pixel>
double LargestStray(const std::vector<PF_Pixel>& eight, const std::vector<Pixel>& deep, int* where) {
    double worst = 0;
    for (size_t i = 0; i < eight.size(); ++i) {
        // Colours compare as they show, weighted by their alpha: a faint
        // pixel's straight colour follows its alpha's rounding, and a fully
        // transparent pixel's colour shows nowhere (an 8-bit blend at weight 0
        // may hand it the source's colour bytes, where a float ramp has ended).
        const double a8 = Level(eight[i].alpha) / 255.0, ad = Level(deep[i].alpha) / 255.0;
        auto shown = [&](double deepLevel, double eightLevel) { return std::fabs(deepLevel * ad - eightLevel * a8); };
        const double d[4] = {
            std::fabs(Level(deep[i].alpha) - Level(eight[i].alpha)), shown(Level(deep[i].red), Level(eight[i].red)),
            shown(Level(deep[i].green), Level(eight[i].green)), shown(Level(deep[i].blue), Level(eight[i].blue))};
        for (double v : d) {
            if (v > worst) {
                worst = v;
                *where = static_cast<int>(i);
            }
        }
    }
    return worst;
}

TEST(CrossDepth, DeeperRendersAgreeWithEightBitUpToRounding) {
    hostsim::Host host(NoCommands);
    std::mt19937 rng(77);
    // Opaque colours, pairwise far apart; transparency would make alpha-weighted
    // colour shares sensitive to rounding beyond a few levels.
    const std::vector<PF_Pixel> palette{{255, 240, 235, 220}, {255, 20, 20, 20},  {255, 200, 40, 40},
                                        {255, 40, 60, 210},   {255, 90, 200, 90}, {255, 250, 250, 40}};
    for (int round = 0; round < 12; ++round) {
        const int w = 20 + static_cast<int>(rng() % 60), h = 10 + static_cast<int>(rng() % 40);
        const std::vector<PF_Pixel> layer = CelPicture(w, h, palette, rng);
        const ParamSnapshot v = Params(round % 3 == 0 ? 100 : 70, (round * 23) % 101, 10);
        for (KeyMode mode : {KeyMode::None, KeyMode::Key}) {
            const ParamSnapshot pv = WithKey(v, palette[round % palette.size()], 0);
            hostsim::World in8(effect::PixelDepth::Bits8, w, h), out8(effect::PixelDepth::Bits8, w, h);
            FillPixels(in8, layer);
            ASSERT_EQ(RunKernel<PF_Pixel>(host, pv, mode, in8, out8), PF_Err_NONE);
            const std::vector<PF_Pixel> eight = ReadPixels<PF_Pixel>(out8);

            std::vector<PF_Pixel16> layer16;
            std::vector<PF_PixelFloat> layerF;
            for (const PF_Pixel& p : layer) {
                layer16.push_back(DepthTraits<PF_Pixel16>::From8(p));
                layerF.push_back(DepthTraits<PF_PixelFloat>::From8(p));
            }
            hostsim::World in16(effect::PixelDepth::Bits16, w, h), out16(effect::PixelDepth::Bits16, w, h);
            hostsim::World inF(effect::PixelDepth::Float32, w, h), outF(effect::PixelDepth::Float32, w, h);
            FillPixels(in16, layer16);
            FillPixels(inF, layerF);
            ASSERT_EQ(RunKernel<PF_Pixel16>(host, pv, mode, in16, out16), PF_Err_NONE);
            ASSERT_EQ(RunKernel<PF_PixelFloat>(host, pv, mode, inF, outF), PF_Err_NONE);
            int at16 = 0, atF = 0;
            EXPECT_LE(LargestStray(eight, ReadPixels<PF_Pixel16>(out16), &at16), kTolerance)
                << "16-bit, round " << round << " at " << at16 % w << "," << at16 / w;
            EXPECT_LE(LargestStray(eight, ReadPixels<PF_PixelFloat>(outF), &atF), kTolerance)
                << "float, round " << round << " mode " << static_cast<int>(mode) << " at " << atF % w << ","
                << atF / w;
        }
    }
}

}  // namespace
}  // namespace lunsen::test
