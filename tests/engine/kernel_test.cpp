// The nine kernels through the simulated host: what they write and never
// write, the keyed kernel against the plain kernel on the keyed layer, the
// suites and the scratch world they take and give back, and every failure.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

#include "kernel_rig.h"

namespace lunsen::test {
namespace {

// Renders small synthetic pictures at three pixel depths and three key modes against a simulated
// After Effects host, then checks the pixels and the host's bookkeeping. A typical test fills an
// input world, calls RunKernel and compares the output with the known input, a second render, or
// the result of IsKeyTest and KeyedLayer. The fixture's host lives for one test, so its suite
// counters start at zero and add up over that test's loops. The failure tests make the host refuse
// a suite or fail a callback before the render, then check the error code, the output and what was
// released.
constexpr const char* kTransform = "PF World Transform Suite";
constexpr const char* kWorldSuite = "PF World Suite";

// The key rule written out independently of the engine, on each depth's scale.
bool IsKeyTest(const PF_Pixel& p, const ParamSnapshot& v) {
    // The distance is the sum of the three channel differences and the threshold is inclusive.
    // With key (200, 40, 40) and threshold 3, the pixel (201, 40, 41) has distance 2 and is a key
    // pixel. Alpha plays no part.
    const int d = std::abs(p.red - (v.KeycolorR & 0xff)) + std::abs(p.green - (v.KeycolorG & 0xff)) +
                  std::abs(p.blue - (v.KeycolorB & 0xff));
    return d <= v.ColorkeyThreshold;
}
bool IsKeyTest(const PF_Pixel16& p, const ParamSnapshot& v) {
    // Key channels and threshold are scaled separately, each rounding down: 200 becomes 25700 and
    // a threshold of 3 becomes 385. Scaling the distance afterwards instead would round
    // differently and move pixels at the edge of the threshold.
    auto s = [](int32_t c) { return (c & 0xff) * 32768 / 255; };
    const int d =
        std::abs(p.red - s(v.KeycolorR)) + std::abs(p.green - s(v.KeycolorG)) + std::abs(p.blue - s(v.KeycolorB));
    return d <= v.ColorkeyThreshold * 32768 / 255;
}
bool IsKeyTest(const PF_PixelFloat& p, const ParamSnapshot& v) {
    auto s = [](int32_t c) { return static_cast<float>(c & 0xff) / 255.0f; };
    // The differences are taken off the threshold one at a time, red, green, then blue. Float
    // rounding depends on that order, so summing them first could decide a borderline pixel
    // differently.
    float rest = static_cast<float>(v.ColorkeyThreshold) / 255.0f - std::fabs(p.red - s(v.KeycolorR));
    rest -= std::fabs(p.green - s(v.KeycolorG));
    rest -= std::fabs(p.blue - s(v.KeycolorB));
    // Written as a negated comparison so that a NaN channel counts as the key: rest becomes NaN,
    // rest < 0 is false, and the result is true. Writing rest >= 0 would turn that case round.
    return !(rest < 0.0f);
}

// One overload per depth lets KeyedLayer stay a single template. The colour channels keep their
// values, which the tests rely on when they compare whole pixels.
void ClearAlpha(PF_Pixel& p) { p.alpha = 0; }
void ClearAlpha(PF_Pixel16& p) { p.alpha = 0; }
void ClearAlpha(PF_PixelFloat& p) { p.alpha = 0.0f; }

// L': the layer with every removed pixel's alpha set to 0.
template <class Pixel>
std::vector<Pixel> KeyedLayer(std::vector<Pixel> pixels, const ParamSnapshot& v, KeyMode mode) {
    // The vector is taken by value, so the caller's layer stays as it was and can still be
    // compared or rendered.
    for (Pixel& p : pixels) {
        if (mode == KeyMode::None) break;
        const bool key = IsKeyTest(p, v);
        // One comparison serves both modes. In Key mode a pixel is removed when key is true; in
        // Inverted mode the right side is false, so a pixel is removed when key is false.
        if (key == (mode == KeyMode::Key)) ClearAlpha(p);
    }
    return pixels;
}

// Padding bytes of a world (after the pixels of each row).
std::vector<uint8_t> Padding(const hostsim::World& w) {
    std::vector<uint8_t> pad;
    // Row length is counted in bytes because a pad need not be a whole number of pixels. A 5-wide
    // 16-bit row uses 40 bytes, and with a pad of 4 the bytes 40 to 43 are collected.
    const size_t used = static_cast<size_t>(w.width()) * w.bytesPerPixel();
    for (int y = 0; y < w.height(); ++y)
        for (size_t i = used; i < static_cast<size_t>(w.rowbytes()); ++i) pad.push_back(w.row(y)[i]);
    return pad;
}

// A palette for cel pictures: the key colour, a shade of it within key
// threshold 3, transparent, half transparent, and random colours.
template <class Pixel>
std::vector<Pixel> CelPalette(std::mt19937& rng, const PF_Pixel& key) {
    using D = DepthTraits<Pixel>;
    // The shade flips the lowest bit of red and blue rather than adding 1, so each channel moves
    // by exactly 1 and cannot wrap at 255. Its distance from the key is therefore 2 at 8 bits:
    // kept at threshold 0, matched at threshold 3.
    std::vector<Pixel> palette{
        D::From8(PF_Pixel{255, 240, 235, 220}),
        D::From8(key),
        D::From8(PF_Pixel{255, static_cast<A_u_char>(key.red ^ 1), key.green, static_cast<A_u_char>(key.blue ^ 1)}),
        D::From8(PF_Pixel{0, 10, 200, 30}),
        D::From8(PF_Pixel{128, 30, 30, 200}),
        D::From8(PF_Pixel{255, 20, 20, 20})};
    // The random entries come from the caller's generator, so each call gives another palette
    // while a fixed seed keeps the whole test repeatable.
    for (int i = 0; i < 3; ++i) palette.push_back(RandomPixel<Pixel>(rng));
    return palette;
}

// Input and output pads are separate so that a kernel which steps one world with the other's
// rowbytes gives wrong pixels or touches padding.
struct Size {
    int width, height, inPad, outPad;  // pads in bytes added to the tight rowbytes
};
// Covers a single pixel, a single column, a single row and odd widths, where neighbours are
// missing or a row does not divide evenly. Pads such as 4 or 12 are not whole pixels at the deeper
// formats, so rows must be stepped in bytes.
const Size kSizes[] = {{1, 1, 0, 0},    {1, 7, 4, 0},   {7, 1, 0, 12},    {2, 2, 0, 0},
                       {3, 3, 8, 8},    {5, 2, 0, 4},   {4, 6, 16, 0},    {9, 9, 0, 0},
                       {13, 11, 4, 20}, {33, 17, 0, 0}, {64, 48, 32, 16}, {101, 77, 12, 4}};

// Fixture shared by the typed tests; TypeParam picks the depth, and everything else follows from
// DepthTraits and the pixel size. As the base class depends on a template parameter, the tests
// must reach its members through this->.
template <class Pixel>
class Kernel : public testing::Test {
protected:
    using D = DepthTraits<Pixel>;
    static constexpr effect::PixelDepth kDepth = D::kDepth;
    static constexpr int kBpp = static_cast<int>(sizeof(Pixel));

    // The pad is added to the tight row, so a 5-wide 16-bit world with pad 4 has rowbytes 5 * 8 +
    // 4 = 44.
    hostsim::World MakeWorld(int w, int h, int pad) { return hostsim::World(kDepth, w, h, w * kBpp + pad); }

    hostsim::Host host{NoCommands};
};

using PixelTypes = testing::Types<PF_Pixel, PF_Pixel16, PF_PixelFloat>;
// Instantiates each TYPED_TEST below once per listed pixel type. A further depth would need its
// own DepthTraits, IsKeyTest and ClearAlpha before it could join the list.
TYPED_TEST_SUITE(Kernel, PixelTypes);

// ---- what a render writes ------------------------------------------------

TYPED_TEST(Kernel, NeverWritesTheInputOrOutputPaddingOnRandomFrames) {
    using Pixel = TypeParam;
    std::mt19937 rng(1234);
    const PF_Pixel key{255, 200, 40, 40};
    for (const Size& s : kSizes) {
        for (KeyMode mode : {KeyMode::None, KeyMode::Key, KeyMode::Inverted}) {
            // Kind 0 is a cel picture with the second Params value at 0, kind 1 is noise with it
            // at 40. With 12 sizes and 3 modes this makes 72 renders per depth on the same host.
            for (int kind = 0; kind < 2; ++kind) {
                const std::vector<Pixel> palette = CelPalette<Pixel>(rng, key);
                std::vector<Pixel> pixels = CelPicture(s.width, s.height, palette, rng);
                if (kind == 1) {
                    for (Pixel& p : pixels) p = RandomPixel<Pixel>(rng);  // dense noise
                }
                hostsim::World in = this->MakeWorld(s.width, s.height, s.inPad);
                hostsim::World out = this->MakeWorld(s.width, s.height, s.outPad);
                FillWorld(in, pixels, rng);
                // The output starts as one random colour rather than blank, so it holds known,
                // non-trivial bytes before the render.
                FillWorld(out, std::vector<Pixel>(pixels.size(), RandomPixel<Pixel>(rng)), rng);
                const std::vector<uint8_t> inBefore = in.bytes();
                // Taken after both fills and before the render. For the input all bytes must
                // survive, while for the output just the padding is compared, since its pixels are
                // meant to change.
                const std::vector<uint8_t> outPadBefore = Padding(out);

                const ParamSnapshot v = WithKey(Params(70, kind * 40, 10), key, 3);
                ASSERT_EQ(RunKernel<Pixel>(this->host, v, mode, in, out), PF_Err_NONE);
                EXPECT_EQ(in.bytes(), inBefore) << s.width << "x" << s.height;
                EXPECT_EQ(Padding(out), outPadBefore) << s.width << "x" << s.height;
                // Checked after each render rather than at the end, so a scratch world or suite
                // that was kept shows up at the size and mode that caused it.
                EXPECT_EQ(this->host.liveWorlds(), 0);
                EXPECT_TRUE(this->host.allSuitesReleased());
                EXPECT_EQ(this->host.badCalls(), 0);
            }
        }
    }
}

// The keyed kernel on L equals the plain kernel on L' (L with the removed
// pixels' alpha at 0), bit for bit.
TYPED_TEST(Kernel, KeyedKernelIsThePlainKernelOnTheKeyedLayer) {
    using Pixel = TypeParam;
    std::mt19937 rng(99);
    for (const Size& s : kSizes) {
        for (KeyMode mode : {KeyMode::Key, KeyMode::Inverted}) {
            for (int round = 0; round < 3; ++round) {
                const PF_Pixel key{255, static_cast<A_u_char>(rng() & 0xff), static_cast<A_u_char>(rng() & 0xff),
                                   static_cast<A_u_char>(rng() & 0xff)};
                const std::vector<Pixel> palette = CelPalette<Pixel>(rng, key);
                const std::vector<Pixel> layer = CelPicture(s.width, s.height, palette, rng);
                // Round 0 uses an exact key, where the near shade in the palette stays; rounds 1
                // and 2 use threshold 3, where it counts as the key at 8 bits. Round 2 also raises
                // Softness from 70 to 100.
                const int32_t keyThreshold = round == 0 ? 0 : 3;
                const ParamSnapshot v = WithKey(Params(round == 2 ? 100 : 70, round * 30, 10), key, keyThreshold);

                hostsim::World in = this->MakeWorld(s.width, s.height, s.inPad);
                hostsim::World out = this->MakeWorld(s.width, s.height, s.outPad);
                FillWorld(in, layer, rng);
                ASSERT_EQ(RunKernel<Pixel>(this->host, v, mode, in, out), PF_Err_NONE);

                // The second pair has no padding, unlike most of the first pairs, so the results
                // must agree whatever the row layout.
                hostsim::World inPrime = this->MakeWorld(s.width, s.height, 0);
                hostsim::World outPrime = this->MakeWorld(s.width, s.height, 0);
                FillWorld(inPrime, KeyedLayer(layer, v, mode), rng);
                // The key is switched off in the parameters as well as in the mode. KeyedLayer has
                // already applied it with the unchanged v, so the plain render sees the removal
                // just as alpha 0.
                ParamSnapshot plain = v;
                plain.ColorkeyEnable = 0;
                ASSERT_EQ(RunKernel<Pixel>(this->host, plain, KeyMode::None, inPrime, outPrime), PF_Err_NONE);

                // Compares pixelBytes, not bytes, because the two outputs may differ in rowbytes.
                // Comparing bytes also tells apart float values that are equal but have different
                // bit patterns.
                EXPECT_EQ(out.pixelBytes(), outPrime.pixelBytes())
                    << s.width << "x" << s.height << " mode " << static_cast<int>(mode) << " round " << round;
            }
        }
    }
}

TYPED_TEST(Kernel, SoftnessZeroIsAnExactCopy) {
    using Pixel = TypeParam;
    std::mt19937 rng(7);
    hostsim::World in = this->MakeWorld(23, 9, 8);
    hostsim::World out = this->MakeWorld(23, 9, 4);
    std::vector<Pixel> pixels(23 * 9);
    for (Pixel& p : pixels) p = RandomPixel<Pixel>(rng);
    FillWorld(in, pixels, rng);
    ASSERT_EQ(RunKernel<Pixel>(this->host, Params(0), KeyMode::None, in, out), PF_Err_NONE);
    EXPECT_EQ(ReadPixels<Pixel>(out), pixels);
    // At Softness 0 the plain kernel is done after the host's copy, so the world suite, which
    // supplies the scratch world, is not acquired at all.
    EXPECT_EQ(this->host.suiteCount(kWorldSuite, 1).acquired, 0);
    EXPECT_EQ(this->host.suiteCount(kTransform, 1).acquired, 1);
    EXPECT_EQ(this->host.liveWorlds(), 0);
    EXPECT_TRUE(this->host.allSuitesReleased());
}

TYPED_TEST(Kernel, SoftnessZeroKeyedIsTheKeyedCopy) {
    using Pixel = TypeParam;
    std::mt19937 rng(8);
    const PF_Pixel key{255, 255, 0, 0};
    for (KeyMode mode : {KeyMode::Key, KeyMode::Inverted}) {
        // Threshold 0 and a wide threshold are both run, as the palette's near shade, at distance
        // 2, changes sides between them.
        for (int32_t keyThreshold : {0, 40}) {
            const std::vector<Pixel> palette = CelPalette<Pixel>(rng, key);
            const std::vector<Pixel> layer = CelPicture(31, 12, palette, rng);
            hostsim::World in = this->MakeWorld(31, 12, 0);
            hostsim::World out = this->MakeWorld(31, 12, 8);
            FillWorld(in, layer, rng);
            const ParamSnapshot v = WithKey(Params(0), key, keyThreshold);
            ASSERT_EQ(RunKernel<Pixel>(this->host, v, mode, in, out), PF_Err_NONE);
            EXPECT_EQ(ReadPixels<Pixel>(out), KeyedLayer(layer, v, mode));
        }
    }
    EXPECT_EQ(this->host.totalAcquires(), 0);  // neither world suite, nor the copy
    EXPECT_EQ(this->host.worldCopies(), 0);
}

TYPED_TEST(Kernel, KeyedKernelsNeverTakeTheTransformSuite) {
    using Pixel = TypeParam;
    std::mt19937 rng(9);
    // Refusing the suite would make a keyed render that needs it fail. The request log below is
    // stricter still: it also catches a request whose refusal was swallowed.
    this->host.refuseSuite(kTransform, 1);
    const PF_Pixel key{255, 20, 20, 20};
    for (KeyMode mode : {KeyMode::Key, KeyMode::Inverted}) {
        hostsim::World in = this->MakeWorld(17, 13, 0);
        hostsim::World out = this->MakeWorld(17, 13, 0);
        FillWorld(in, CelPicture(17, 13, CelPalette<Pixel>(rng, key), rng), rng);
        EXPECT_EQ(RunKernel<Pixel>(this->host, WithKey(Params(), key, 0), mode, in, out), PF_Err_NONE);
    }
    for (const std::string& request : this->host.requestLog()) EXPECT_EQ(request.find(kTransform), std::string::npos);
    // Two renders, one per mode, and one acquire each.
    EXPECT_EQ(this->host.suiteCount(kWorldSuite, 1).acquired, 2);
    EXPECT_EQ(this->host.liveWorlds(), 0);
}

TYPED_TEST(Kernel, FlatFrameComesBackUnchanged) {
    using Pixel = TypeParam;
    std::mt19937 rng(10);
    for (int i = 0; i < 6; ++i) {
        // The first colour is fully transparent yet has non-zero channels, so the test also shows
        // that colour under alpha 0 survives. The other five are random.
        const Pixel colour = i == 0 ? DepthTraits<Pixel>::From8(PF_Pixel{0, 1, 2, 3}) : RandomPixel<Pixel>(rng);
        hostsim::World in = this->MakeWorld(19, 14, 4);
        hostsim::World out = this->MakeWorld(19, 14, 0);
        const std::vector<Pixel> flat(19 * 14, colour);
        FillWorld(in, flat, rng);
        ASSERT_EQ(RunKernel<Pixel>(this->host, Params(100), KeyMode::None, in, out), PF_Err_NONE);
        EXPECT_EQ(ReadPixels<Pixel>(out), flat);
    }
}

TYPED_TEST(Kernel, KeyOnWithEveryPixelTheKeyGivesTransparentColours) {
    using Pixel = TypeParam;
    std::mt19937 rng(11);
    const PF_Pixel key{255, 100, 100, 100};
    std::vector<Pixel> pixels;
    for (int i = 0; i < 15 * 10; ++i) {
        // Red is 100, 101 or 102, so the distance is at most 2, inside the threshold of 5. The
        // small spread keeps the picture from being flat, and each pixel must come back with its
        // own colour and alpha 0.
        const A_u_char d = static_cast<A_u_char>(rng() % 3);
        pixels.push_back(DepthTraits<Pixel>::From8(PF_Pixel{255, static_cast<A_u_char>(100 + d), 100, 100}));
    }
    hostsim::World in = this->MakeWorld(15, 10, 0);
    hostsim::World out = this->MakeWorld(15, 10, 0);
    FillWorld(in, pixels, rng);
    ASSERT_EQ(RunKernel<Pixel>(this->host, WithKey(Params(), key, 5), KeyMode::Key, in, out), PF_Err_NONE);
    std::vector<Pixel> expected = pixels;
    for (Pixel& p : expected) ClearAlpha(p);
    EXPECT_EQ(ReadPixels<Pixel>(out), expected);

    // Inverted with no pixel near the key: everything goes too.
    const PF_Pixel far{255, 0, 255, 0};
    // The far key is at least 100 + 155 + 100 = 355 away from these pixels, so none matches and
    // Inverted removes them all. The expected picture is the same as before.
    ASSERT_EQ(RunKernel<Pixel>(this->host, WithKey(Params(), far, 5), KeyMode::Inverted, in, out), PF_Err_NONE);
    EXPECT_EQ(ReadPixels<Pixel>(out), expected);
}

TYPED_TEST(Kernel, RendersAlikeOnSeveralThreads) {
    using Pixel = TypeParam;
    std::mt19937 rng(12);
    const PF_Pixel key{255, 240, 235, 220};
    const std::vector<Pixel> layer = CelPicture(80, 60, CelPalette<Pixel>(rng, key), rng);
    // Sized before the threads start and not resized afterwards; each thread writes just its own
    // element, so no lock is needed. An element left empty means that render failed.
    std::vector<std::vector<uint8_t>> results(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it. Host and worlds are local
        // to the thread, and the layer is shared but only read.
        threads.emplace_back([&, t] {
            hostsim::Host host(NoCommands);
            hostsim::World in(DepthTraits<Pixel>::kDepth, 80, 60);
            hostsim::World out(DepthTraits<Pixel>::kDepth, 80, 60);
            FillPixels(in, layer);
            const KeyMode mode = t % 2 ? KeyMode::Key : KeyMode::None;
            if (RunKernel<Pixel>(host, WithKey(Params(), key, 2), mode, in, out) == PF_Err_NONE)
                results[t] = out.pixelBytes();
        });
    }
    // All threads must be joined before results is read. Threads 0 and 2 render plain and 1 and 3
    // keyed, so equal pairs show repeatability and the unequal pair shows that the key had an
    // effect.
    for (std::thread& t : threads) t.join();
    EXPECT_FALSE(results[0].empty());
    EXPECT_EQ(results[0], results[2]);
    EXPECT_EQ(results[1], results[3]);
    EXPECT_NE(results[0], results[1]);
}

// ---- failures ---------------------------------------------------------------

TYPED_TEST(Kernel, DifferentSizesAreRefusedWithOutputUntouched) {
    using Pixel = TypeParam;
    std::mt19937 rng(13);
    // Against an 8x7 input these outputs differ in height alone, in width alone, and in both at
    // once with a larger width but fewer rows.
    for (auto [w, h] : {std::pair{8, 6}, std::pair{7, 7}, std::pair{9, 5}}) {
        hostsim::World in = this->MakeWorld(8, 7, 0);
        hostsim::World out = this->MakeWorld(w, h, 4);
        FillWorld(in, CelPicture(8, 7, CelPalette<Pixel>(rng, PF_Pixel{255, 0, 0, 0}), rng), rng);
        FillWorld(out, std::vector<Pixel>(static_cast<size_t>(w) * h, RandomPixel<Pixel>(rng)), rng);
        const std::vector<uint8_t> before = out.bytes();
        for (KeyMode mode : {KeyMode::None, KeyMode::Key}) {
            EXPECT_EQ(RunKernel<Pixel>(this->host, Params(), mode, in, out), PF_Err_BAD_CALLBACK_PARAM);
            EXPECT_EQ(out.bytes(), before);
        }
    }
    // No suite was requested successfully in any of the six calls, so the size check comes before
    // the kernel turns to the host.
    EXPECT_EQ(this->host.totalAcquires(), 0);
}

// Worlds the kernel cannot address are refused before anything is written.
TYPED_TEST(Kernel, UnusableWorldsAreRefused) {
    using Pixel = TypeParam;
    std::mt19937 rng(14);
    enum Fault { NullData, ZeroWidth, NegativeHeight, ShortRows, NoWorld };
    for (Fault fault : {NullData, ZeroWidth, NegativeHeight, ShortRows, NoWorld}) {
        for (bool onInput : {true, false}) {
            for (KeyMode mode : {KeyMode::None, KeyMode::Key, KeyMode::Inverted}) {
                hostsim::World in = this->MakeWorld(6, 5, 0);
                hostsim::World out = this->MakeWorld(6, 5, 0);
                FillWorld(in, CelPicture(6, 5, CelPalette<Pixel>(rng, PF_Pixel{255, 0, 0, 0}), rng), rng);
                const std::vector<uint8_t> inBefore = in.bytes(), outBefore = out.bytes();
                // The faults go into copies of the world definitions. The real worlds keep valid
                // pointers and sizes, so their bytes can still be read and compared after the
                // call.
                PF_EffectWorld inDef = *in.def(), outDef = *out.def();
                PF_EffectWorld& bad = onInput ? inDef : outDef;
                switch (fault) {
                case NullData: bad.data = nullptr; break;
                case ZeroWidth: bad.width = 0; break;
                case NegativeHeight: bad.height = -5; break;
                // One byte less than a full row of six pixels, for example 23 instead of 24 at 8
                // bits, which is the tightest case to refuse.
                case ShortRows: bad.rowbytes = 6 * this->kBpp - 1; break;
                case NoWorld: break;
                }
                RenderJob job = FactoryRenderJob(&this->host.inData());
                job.pixelFormat = in.pixelFormat();
                // The job is built by hand because NoWorld passes a null pointer for one side, and
                // the other faults need the altered copies.
                job.input = fault == NoWorld && onInput ? nullptr : &inDef;
                job.output = fault == NoWorld && !onInput ? nullptr : &outDef;
                EXPECT_EQ(DepthTraits<Pixel>::Render(job, mode), PF_Err_BAD_CALLBACK_PARAM) << fault << onInput;
                EXPECT_EQ(in.bytes(), inBefore);
                EXPECT_EQ(out.bytes(), outBefore);
            }
        }
    }
    EXPECT_EQ(this->host.totalAcquires(), 0);
}

TYPED_TEST(Kernel, NoBasicSuiteOrInDataGives516) {
    using Pixel = TypeParam;
    hostsim::World in = this->MakeWorld(4, 4, 0);
    hostsim::World out = this->MakeWorld(4, 4, 0);
    this->host.setBasicSuiteNull(true);
    EXPECT_EQ(RunKernel<Pixel>(this->host, Params(), KeyMode::None, in, out), PF_Err_BAD_CALLBACK_PARAM);
    // Here the in-data pointer itself is null, so there is nothing to ask for a basic suite. Both
    // cases must come back as a return value.
    RenderJob job{FactoryDefaults, nullptr, in.pixelFormat(), in.def(), out.def()};
    EXPECT_EQ(DepthTraits<Pixel>::Render(job, KeyMode::None), PF_Err_BAD_CALLBACK_PARAM);
}

TYPED_TEST(Kernel, RefusedSuitesAreThrownAs516AndAllReleased) {
    using Pixel = TypeParam;
    std::mt19937 rng(15);
    const std::vector<Pixel> layer = CelPicture(12, 9, CelPalette<Pixel>(rng, PF_Pixel{255, 0, 0, 0}), rng);
    {
        hostsim::Host host(NoCommands);
        host.refuseSuite(kTransform, 1);
        hostsim::World in(this->kDepth, 12, 9), out(this->kDepth, 12, 9);
        FillPixels(in, layer);
        RenderJob job = FactoryRenderJob(&host.inData());
        job.input = in.def();
        job.output = out.def();
        // Render is called directly because a refused suite leaves it as a HostError. The explicit
        // failure after the call catches a render that returns normally.
        try {
            DepthTraits<Pixel>::Render(job, KeyMode::None);
            ADD_FAILURE() << "no error";
        } catch (const HostError& e) {
            EXPECT_EQ(e.code, PF_Err_BAD_CALLBACK_PARAM);
        }
        EXPECT_TRUE(host.allSuitesReleased());
    }
    {
        hostsim::Host host(NoCommands);
        // The copy succeeds here and the refusal comes at the next step, so the transform suite is
        // already held and must still be given back. RunKernel reports the refusal as a return
        // code.
        host.refuseSuite(kWorldSuite, 1);
        hostsim::World in(this->kDepth, 12, 9), out(this->kDepth, 12, 9);
        FillPixels(in, layer);
        EXPECT_EQ(RunKernel<Pixel>(host, Params(), KeyMode::None, in, out), PF_Err_BAD_CALLBACK_PARAM);
        EXPECT_EQ(ReadPixels<Pixel>(out), layer);  // the copy was made first
        EXPECT_TRUE(host.allSuitesReleased());
        EXPECT_EQ(host.suiteCount(kTransform, 1).released, 1);
        EXPECT_EQ(host.liveWorlds(), 0);
    }
}

TYPED_TEST(Kernel, FailingNewWorldReturnsItsCodeWithThePlainCopy) {
    using Pixel = TypeParam;
    std::mt19937 rng(16);
    const std::vector<Pixel> layer = CelPicture(12, 9, CelPalette<Pixel>(rng, PF_Pixel{255, 0, 0, 0}), rng);
    this->host.failCallback(hostsim::Callback::NewWorld, PF_Err_OUT_OF_MEMORY);
    hostsim::World in = this->MakeWorld(12, 9, 0), out = this->MakeWorld(12, 9, 0);
    FillPixels(in, layer);
    // The copy runs before the scratch world is requested, so on this error the output already
    // holds the unsoftened layer, and the host's own code is passed through.
    EXPECT_EQ(RunKernel<Pixel>(this->host, Params(), KeyMode::None, in, out), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(ReadPixels<Pixel>(out), layer);
    EXPECT_EQ(this->host.liveWorlds(), 0);
    EXPECT_EQ(this->host.badCalls(), 0);  // nothing disposed that was never made
    EXPECT_TRUE(this->host.allSuitesReleased());
}

TYPED_TEST(Kernel, FailingCopyReturnsItsCodeWithoutAMap) {
    using Pixel = TypeParam;
    this->host.failCallback(hostsim::Callback::WorldCopy, PF_Err_INTERNAL_STRUCT_DAMAGED);
    hostsim::World in = this->MakeWorld(12, 9, 0), out = this->MakeWorld(12, 9, 0);
    // Both paths start with the copy: 70 would go on to a scratch world, 0 would stop there. The
    // input is left unfilled because its pixels do not matter when the copy fails.
    for (int32_t softness : {70, 0}) {
        EXPECT_EQ(RunKernel<Pixel>(this->host, Params(softness), KeyMode::None, in, out),
                  PF_Err_INTERNAL_STRUCT_DAMAGED);
    }
    EXPECT_EQ(this->host.suiteCount(kWorldSuite, 1).acquired, 0);
    EXPECT_TRUE(this->host.allSuitesReleased());
}

TYPED_TEST(Kernel, FailingDisposeIsNotAnError) {
    using Pixel = TypeParam;
    std::mt19937 rng(17);
    this->host.failCallback(hostsim::Callback::DisposeWorld, PF_Err_INTERNAL_STRUCT_DAMAGED);
    hostsim::World in = this->MakeWorld(12, 9, 0), out = this->MakeWorld(12, 9, 0);
    FillPixels(in, CelPicture(12, 9, CelPalette<Pixel>(rng, PF_Pixel{255, 0, 0, 0}), rng));
    // The picture is finished by the time the scratch world is disposed, so the failure is
    // dropped. The count of live worlds is not checked, since the host was told to fail the
    // disposal.
    EXPECT_EQ(RunKernel<Pixel>(this->host, Params(), KeyMode::None, in, out), PF_Err_NONE);
}

// ---- 8-bit worked example ------------------------------------------------------

// A lone black pixel in white at Softness 70: only the pixel changes, to 104.
TEST(Kernel8, LoneBlackPixelInWhite) {
    hostsim::Host host(NoCommands);
    const std::map<char, PF_Pixel> palette{{'.', {255, 255, 255, 255}}, {'#', {255, 0, 0, 0}}};
    const std::vector<std::string> rows{".......", ".......", ".......", "...#...", ".......", ".......", "......."};
    const std::vector<PF_Pixel> pixels = Draw<PF_Pixel>(rows, palette);
    hostsim::World in(effect::PixelDepth::Bits8, 7, 7), out(effect::PixelDepth::Bits8, 7, 7);
    FillPixels(in, pixels);
    ASSERT_EQ(RunKernel<PF_Pixel>(host, Params(70), KeyMode::None, in, out), PF_Err_NONE);
    std::vector<PF_Pixel> expected = pixels;
    // Row 3, column 3 of a 7-wide picture is index 24. Comparing the whole picture also pins down
    // the 48 white pixels, and alpha stays 255.
    expected[3 * 7 + 3] = PF_Pixel{255, 104, 104, 104};
    EXPECT_EQ(ReadPixels<PF_Pixel>(out), expected);
}

}  // namespace
}  // namespace lunsen::test
