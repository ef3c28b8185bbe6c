// The bundle's own declarations through the test host: what it says of
// itself, its parameters against the effect's description, the key
// colour's mapping, frames it must refuse, instances that touch no clip
// while created, and several renders through one instance at once.
#include <cmath>
#include <cstring>
#include <thread>

#include "adapters/effect_controls.h"
#include "adapters/ofx/ofx_params.h"
#include "adapters/rgba_render.h"
#include "effect/controls.h"
#include "ofx_fixture.h"
#include "version/lunsen_version.h"

namespace ofx_test {
namespace {

using lunsen::adapters::ofx::ChannelToUnit;
using lunsen::adapters::ofx::UnitToChannel;
namespace effect = lunsen::effect;

// Loads a Bundle of its own, without the test host, so a bundle that cannot be opened fails here
// with the loader's message. The ASSERT steps guard the lines after them: nothing is fetched
// before both functions are found, and nothing is read through `p` before it is known not to be
// null.
TEST(OfxBundle, ExportsOnePluginOfTheImageEffectApi) {
    Bundle bundle;
    ASSERT_TRUE(bundle.loaded()) << bundle.error();
    ASSERT_EQ(bundle.count(), 1);
    const OfxPlugin* p = bundle.plugin(0);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->pluginApi, kOfxImageEffectPluginApi);
    EXPECT_EQ(p->apiVersion, 1);
    EXPECT_STREQ(p->pluginIdentifier, "org.lunsen.smooth");
    EXPECT_EQ(p->pluginVersionMajor, lunsen::version::kMajor);
    EXPECT_EQ(p->pluginVersionMinor, lunsen::version::kMinor);
    EXPECT_NE(p->setHost, nullptr);
    EXPECT_NE(p->mainEntry, nullptr);
    // With a count of 1 only index 0 is valid, so the first index on either side of it must give
    // null. Bundle::plugin also returns null when the function was not found, but loaded() has
    // ruled that out above.
    EXPECT_EQ(bundle.plugin(1), nullptr);
    EXPECT_EQ(bundle.plugin(-1), nullptr);
}

using OfxDescribe = OfxTest;

// The lists are compared as whole vectors, so an extra entry, a missing one or another order
// fails, not just a wrong value.
TEST_F(OfxDescribe, DeclaresContextsDepthsAndWholeFramesFullySafe) {
    const PropertySet& p = host_->descriptor().props;
    EXPECT_EQ(p.Strings(kOfxImageEffectPropSupportedContexts),
              (std::vector<std::string>{kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral}));
    EXPECT_EQ(p.Strings(kOfxImageEffectPropSupportedPixelDepths),
              (std::vector<std::string>{kOfxBitDepthByte, kOfxBitDepthShort, kOfxBitDepthFloat}));
    // Zero here tells the host to hand over whole images rather than tiles; the clips have to say
    // the same, which the loop below checks.
    EXPECT_EQ(p.Ints(kOfxImageEffectPropSupportsTiles), std::vector<int>{0});
    EXPECT_EQ(p.Ints(kOfxImageEffectPropSupportsMultiResolution), std::vector<int>{0});
    EXPECT_EQ(p.Ints(kOfxImageEffectPropTemporalClipAccess), std::vector<int>{0});
    // Fully safe lets a host call render on one instance from several threads at once.
    // RendersAtOnceThroughOneInstance puts that promise to the test, so the two belong together.
    EXPECT_EQ(p.String(kOfxImageEffectPluginRenderThreadSafety), kOfxImageEffectRenderFullySafe);
    EXPECT_EQ(p.Ints(kOfxPropVersion), (std::vector<int>{int(lunsen::version::kMajor), int(lunsen::version::kMinor),
                                                         int(lunsen::version::kBugfix)}));
    EXPECT_EQ(p.String(kOfxPropVersionLabel), lunsen::version::kText);
    EXPECT_EQ(p.String(kOfxPropLabel), "lunsen");
    for (const char* context : {kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral}) {
        const Effect& e = host_->contextDescriptor(context);
        // Two clips in all, and both names found below, means the source and the output and no
        // third clip.
        ASSERT_EQ(e.clips.size(), 2u) << context;
        for (const char* name : {kOfxImageEffectSimpleSourceClipName, kOfxImageEffectOutputClipName}) {
            const Clip* clip = e.Find(name);
            ASSERT_TRUE(clip) << context << " " << name;
            EXPECT_EQ(clip->props.Strings(kOfxImageEffectPropSupportedComponents),
                      (std::vector<std::string>{kOfxImageComponentRGBA, kOfxImageComponentRGB}));
            EXPECT_EQ(clip->props.Ints(kOfxImageEffectPropSupportsTiles), std::vector<int>{0});
        }
    }
}

// The names are the projects' keys: a test of their own, apart from the
// description, so renaming a control's parameter fails here.
TEST_F(OfxDescribe, ParameterNamesAreTheStoredOnes) {
    std::vector<std::string> names;
    for (const auto& p : host_->contextDescriptor(kOfxImageEffectContextGeneral).params.params)
        names.push_back(p->name);
    // The order counts as well as the names. The group is a parameter itself and so has an entry,
    // while its end has none.
    EXPECT_EQ(names, (std::vector<std::string>{"threshold", "softness", "bias", "keyGroup", "keyEnable", "keyColor",
                                               "keyThreshold", "keyInvert"}));
}

// Each parameter as the description has its control: name, type, label,
// hint, range, slider range and default; the key's inside the group.
TEST_F(OfxDescribe, ParametersAreTheDescriptionsControls) {
    for (const char* context : {kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral}) {
        SCOPED_TRACE(context);
        const ParamSet& set = host_->contextDescriptor(context).params;
        // `n` walks the host's parameters in step with the controls and moves on only for a
        // control that has a parameter. With the names stored now, the sliders take 0 to 2,
        // keyGroup 3 and the key's parameters 4 to 7, so `n` ends at 8.
        size_t n = 0;
        std::string group;
        for (const effect::Control& c : effect::kControls) {
            // The end of a group has no parameter to compare. It only clears the expected parent,
            // so a control listed after it would have to be at the top level again.
            if (c.kind == effect::ControlKind::kGroupEnd) {
                group.clear();
                continue;
            }
            // Stops before the index runs past the host's list when the bundle declares fewer
            // parameters than the description has.
            ASSERT_LT(n, set.params.size());
            const Param& p = *set.params[n++];
            const PropertySet& props = p.props;
            if (c.kind == effect::ControlKind::kGroupStart) {
                EXPECT_EQ(p.type, kOfxParamTypeGroup);
                EXPECT_FALSE(props.Has(kOfxParamPropParent));
                group = p.name;
                continue;
            }
            SCOPED_TRACE(p.name);
            EXPECT_EQ(p.name, c.paramName);
            EXPECT_EQ(props.String(kOfxPropLabel), c.label);
            EXPECT_EQ(props.String(kOfxParamPropHint), c.description);
            // `group` is empty for a control outside any group, so this line also checks that the
            // sliders have no parent.
            EXPECT_EQ(props.String(kOfxParamPropParent), group);
            switch (c.kind) {
            case effect::ControlKind::kSlider:
                EXPECT_EQ(p.type, kOfxParamTypeInteger);
                EXPECT_EQ(props.Ints(kOfxParamPropDefault), std::vector<int>{c.factory[0]});
                EXPECT_EQ(props.Ints(kOfxParamPropMin), std::vector<int>{c.valid.min});
                EXPECT_EQ(props.Ints(kOfxParamPropMax), std::vector<int>{c.valid.max});
                EXPECT_EQ(props.Ints(kOfxParamPropDisplayMin), std::vector<int>{c.slider.min});
                EXPECT_EQ(props.Ints(kOfxParamPropDisplayMax), std::vector<int>{c.slider.max});
                break;
            case effect::ControlKind::kCheckbox:
                EXPECT_EQ(p.type, kOfxParamTypeBoolean);
                EXPECT_EQ(props.Ints(kOfxParamPropDefault), std::vector<int>{c.factory[0]});
                break;
            case effect::ControlKind::kColor: {
                EXPECT_EQ(p.type, kOfxParamTypeRGB);
                const std::vector<double> d = props.Doubles(kOfxParamPropDefault);
                ASSERT_EQ(d.size(), 3u);
                // The defaults are compared as channel values, after the conversion back, so the
                // last digits of the doubles do not matter.
                for (size_t i = 0; i < 3; ++i) EXPECT_EQ(UnitToChannel(d[i]), c.factory[i]);
                EXPECT_EQ(props.Doubles(kOfxParamPropMin), std::vector<double>(3, 0.0));
                EXPECT_EQ(props.Doubles(kOfxParamPropMax), std::vector<double>(3, 1.0));
                break;
            }
            // Both kinds have already left through `continue`; they are listed so that the switch
            // names each kind the test knows.
            case effect::ControlKind::kGroupStart:
            case effect::ControlKind::kGroupEnd: break;
            }
        }
        // The ASSERT_LT in the loop catches too few parameters; this catches too many.
        EXPECT_EQ(n, set.params.size()) << "no parameter beyond the description's";
    }
}

// A new instance's parameters give the effect's factory settings.
TEST_F(OfxDescribe, ANewInstanceRendersWithTheFactoryDefaults) {
    // Starts as a failure, so a status that is never set cannot pass for success.
    OfxStatus status = kOfxStatFailed;
    std::unique_ptr<Effect> instance = host_->CreateInstance(kOfxImageEffectContextFilter, status);
    ASSERT_EQ(status, kOfxStatOK);
    const Picture<uint8_t> picture = TestPicture<uint8_t>(40, 30, 4);
    HostFrame source = ToHost(picture, -1, 0, 0, 0, kOfxBitDepthByte, kOfxImageUnPreMultiplied);
    HostFrame output = Blank(source);
    ASSERT_EQ(host_->Render(*instance, source.image, output.image), kOfxStatOK);
    // The copy gives the buffer its size. A renderer that wrote nothing would leave it equal to
    // the input, which the EXPECT_NE below would catch.
    std::vector<uint8_t> expected = picture.samples;
    lunsen::adapters::RgbaRenderer renderer;
    // The reference takes the renderer directly, with neither host nor bundle between. No
    // parameter of the instance was set, so equal samples mean the declared defaults match
    // kDefaultSettings.
    ASSERT_EQ(renderer.Render(lunsen::PixelDepth::Bits8, picture.samples.data(), expected.data(), 40, 30,
                              lunsen::adapters::kDefaultSettings),
              "");
    EXPECT_EQ(FromHost<uint8_t>(output, 40, 30, 4).samples, expected);
    EXPECT_NE(expected, picture.samples) << "the picture has edges to smooth";
    host_->DestroyInstance(std::move(instance));
}

// Every channel value comes back from its 0..1 form, also from the six
// digits some hosts keep; values outside 0..1 are the nearest end.
TEST(OfxKeyColour, EveryChannelValueRoundTrips) {
    const lunsen::adapters::ControlRange range = lunsen::adapters::kKeyChannel;
    for (int32_t v = range.min; v <= range.max; ++v) {
        ASSERT_EQ(UnitToChannel(ChannelToUnit(v)), v);
        // Six decimals move the value by up to 0.0000005, down as well as up, so the way back has
        // to round to the nearest channel value; cutting off the fraction would lose a step.
        ASSERT_EQ(UnitToChannel(std::round(ChannelToUnit(v) * 1e6) / 1e6), v);
        // The same through single precision, for a value that was kept as a float on the way.
        ASSERT_EQ(UnitToChannel(static_cast<float>(ChannelToUnit(v))), v);
    }
    EXPECT_EQ(UnitToChannel(-0.25), range.min);
    EXPECT_EQ(UnitToChannel(7.0), range.max);
    // Comparisons with NaN are false, so a plain clamp can let it through to the integer
    // conversion, which is undefined for it. The minimum is the agreed answer.
    EXPECT_EQ(UnitToChannel(std::nan("")), range.min);
    EXPECT_EQ(UnitToChannel(INFINITY), range.max);
}

TEST_F(OfxDescribe, CreatingAnInstanceTouchesNoClip) {
    for (const char* context : {kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral}) {
        OfxStatus status = kOfxStatFailed;
        std::unique_ptr<Effect> instance = host_->CreateInstance(context, status);
        EXPECT_EQ(status, kOfxStatOK);
        EXPECT_EQ(host_->clipCallsInCreateInstance(), 0);
        EXPECT_EQ(host_->DestroyInstance(std::move(instance)), kOfxStatOK);
    }
}

// Frames it cannot render: the status says why; the output is the source
// where the two are of one kind, untouched where they are not.
TEST_F(OfxDescribe, RefusedFramesLeaveTheOutputACopyOrUntouched) {
    const Picture<uint8_t> picture = TestPicture<uint8_t>(24, 16, 4);
    HostFrame source = ToHost(picture, 1, 0, 0, 0, kOfxBitDepthByte, kOfxImageUnPreMultiplied);
    // The first two cases fail on a setting while the frames match, so the source can still be
    // copied. The other three fail on the format, where no copy is expected.
    const struct {
        const char* name;
        const char* outputDepth;
        const char* sourceComponents;
        int threshold;
        OfxStatus status;
        bool copied;
    } cases[] = {
        {"threshold below its range", kOfxBitDepthByte, kOfxImageComponentRGBA, 0, kOfxStatFailed, true},
        {"threshold above its range", kOfxBitDepthByte, kOfxImageComponentRGBA, 256, kOfxStatFailed, true},
        {"output of another depth", kOfxBitDepthFloat, kOfxImageComponentRGBA, 10, kOfxStatErrImageFormat, false},
        {"half floats", kOfxBitDepthHalf, kOfxImageComponentRGBA, 10, kOfxStatErrImageFormat, false},
        {"alpha only", kOfxBitDepthByte, kOfxImageComponentAlpha, 10, kOfxStatErrImageFormat, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s;
        s.threshold = c.threshold;
        std::unique_ptr<Effect> instance = Instance(kOfxImageEffectContextGeneral, s);
        ASSERT_TRUE(instance);
        // A copy, so that the changed components stay within this case and `source` keeps its own
        // for the next.
        Image in = source.image;
        in.components = c.sourceComponents;
        HostFrame output = Blank(source);
        // Only the label changes; the memory keeps its 8-bit size. The 24 by 16 RGBA samples take
        // 1536 bytes, but as floats they would need 6144, so the refusal has to come before any
        // write.
        output.image.depth = c.outputDepth;
        // Gives both images the same components, so the alpha-only case is refused for the
        // components themselves and not for a mismatch between the two.
        if (std::strcmp(c.sourceComponents, kOfxImageComponentRGBA) != 0) output.image.components = in.components;
        const std::vector<uint8_t> blank = output.memory;
        EXPECT_EQ(host_->Render(*instance, in, output.image), c.status);
        // The refusing paths must release what they fetched too, not only the successful one.
        EXPECT_EQ(host_->imagesHeld(), 0);
        if (c.copied) {
            // Whole buffers can be compared because Blank gave the output the source's layout and
            // there is no padding between rows.
            EXPECT_EQ(output.memory, source.memory);
        } else {
            EXPECT_EQ(output.memory, blank);
        }
        host_->DestroyInstance(std::move(instance));
    }
}

// A source without an image at the time counts as transparent black,
// which the effect leaves as it is: the output is all zeros.
TEST_F(OfxDescribe, AMissingSourceGivesTransparentBlack) {
    const struct {
        const char* depth;
        int channels, sign, padding;
    } cases[] = {{kOfxBitDepthByte, 4, -1, 0}, {kOfxBitDepthShort, 3, 1, 6}, {kOfxBitDepthFloat, 4, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        std::unique_ptr<Effect> instance = Instance(kOfxImageEffectContextGeneral, Settings{});
        ASSERT_TRUE(instance);
        const Picture<uint8_t> shape = TestPicture<uint8_t>(20, 10, c.channels);
        const size_t sampleBytes = std::strcmp(c.depth, kOfxBitDepthByte) == 0    ? 1
                                   : std::strcmp(c.depth, kOfxBitDepthShort) == 0 ? 2
                                                                                  : 4;
        // A frame of that depth's row length, from the 8-bit picture's bytes.
        Picture<uint8_t> wide{shape.width * static_cast<int>(sampleBytes), shape.height, c.channels,
                              std::vector<uint8_t>(shape.samples.size() * sampleBytes, 0x77)};
        // The frame is built from bytes whatever the depth. For 16-bit RGB, 20 pixels become a
        // width of 40 with 3 channels, 120 bytes a row, the same as 20 * 3 * 2. Blank then puts
        // its pattern in place of the 0x77 bytes.
        HostFrame output = Blank(ToHost(wide, c.sign, c.padding, 0, 0, c.depth, kOfxImageUnPreMultiplied));
        // The bounds count pixels, not the widened bytes, so the right edge goes back to 20.
        output.image.bounds.x2 = shape.width;
        Image none = output.image;
        none.data = nullptr;
        ASSERT_EQ(host_->Render(*instance, none, output.image), kOfxStatOK);
        // Read at the widened width, so each byte of a sample is checked. Zero is all zero bytes
        // at these three depths, 0.0f included, and a sample left unwritten would still show the
        // pattern.
        const Picture<uint8_t> got = FromHost<uint8_t>(output, wide.width, wide.height, c.channels);
        EXPECT_EQ(got.samples, std::vector<uint8_t>(got.samples.size(), 0));
        host_->DestroyInstance(std::move(instance));
    }
}

// An output larger than the source: the source's pixels rendered as the
// source alone, the rest transparent black.
TEST_F(OfxDescribe, OutputBeyondTheSourceIsTransparentBlack) {
    std::unique_ptr<Effect> instance = Instance(kOfxImageEffectContextGeneral, Settings{});
    ASSERT_TRUE(instance);
    const int w = 30, h = 20, border = 3;
    const Picture<uint8_t> picture = TestPicture<uint8_t>(w, h, 4);
    HostFrame source = ToHost(picture, 1, 0, 0, 0, kOfxBitDepthByte, kOfxImageUnPreMultiplied);
    HostFrame alone = Blank(source);
    ASSERT_EQ(host_->Render(*instance, source.image, alone.image), kOfxStatOK);

    Picture<uint8_t> big = TestPicture<uint8_t>(w + 2 * border, h + 2 * border, 4);
    // The output is 36 by 26 and runs from -3 to 33 across and -3 to 23 up, around a source at 0
    // to 30 and 0 to 20. Its rows run the other way from the source's, so each image's row step
    // must be followed separately.
    HostFrame output = Blank(ToHost(big, -1, 0, -border, -border, kOfxBitDepthByte, kOfxImageUnPreMultiplied));
    ASSERT_EQ(host_->Render(*instance, source.image, output.image), kOfxStatOK);
    const Picture<uint8_t> got = FromHost<uint8_t>(output, big.width, big.height, 4);
    const Picture<uint8_t> inner = FromHost<uint8_t>(alone, w, h, 4);
    size_t wrong = 0;
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x)
            for (int c = 0; c < 4; ++c) {
                // FromHost gives both pictures top row first, and the border is equal on all
                // sides, so one offset serves whatever the row direction.
                const bool inside = x >= border && x < border + w && y >= border && y < border + h;
                // For example, x = 5, y = 4 lies inside and is compared with the inner picture's x
                // = 2, y = 1, whose samples start at (1 * 30 + 2) * 4 = 128.
                const uint8_t want =
                    inside ? inner.samples[(static_cast<size_t>(y - border) * w + (x - border)) * 4 + c] : 0;
                wrong += got.samples[(static_cast<size_t>(y) * big.width + x) * 4 + c] != want;
            }
    EXPECT_EQ(wrong, 0u);
    host_->DestroyInstance(std::move(instance));
}

// Several renders at once through one instance, each of its own picture,
// give what each gives alone (and, under ThreadSanitizer, share nothing
// unguarded), also while other threads set the host and load again, as MLT
// does for every instance it makes.
TEST_F(OfxDescribe, RendersAtOnceThroughOneInstance) {
    Settings s;
    // The key is switched on so that its part of the effect runs on several threads too.
    s.threshold = 18, s.key = true, s.red = 235, s.green = 217, s.blue = 153, s.keyThreshold = 20;
    std::unique_ptr<Effect> instance = Instance(kOfxImageEffectContextGeneral, s);
    ASSERT_TRUE(instance);
    constexpr int kThreads = 4, kRounds = 5;
    // Both are filled on this thread before the others start and are only read afterwards, so the
    // threads need no lock for them.
    std::vector<HostFrame> sources, expected;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread has its own size, from 48 by 32 up to 72 by 44, and the row direction
        // alternates, so working memory shared between renders would show up as wrong samples.
        const Picture<uint16_t> p = TestPicture<uint16_t>(48 + 8 * t, 32 + 4 * t, 4);
        sources.push_back(ToHost(p, t % 2 ? 1 : -1, 0, 0, 0, kOfxBitDepthShort, kOfxImageUnPreMultiplied));
        expected.push_back(Blank(sources.back()));
        ASSERT_EQ(host_->Render(*instance, sources.back().image, expected.back().image), kOfxStatOK);
    }
    // One counter per thread: each writes only its own element, and they are read after the joins,
    // so they need not be atomic.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is captured by value because the loop goes on changing it while the threads run; the
        // rest is by reference and outlives them, as they are joined below.
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                HostFrame out = Blank(sources[t]);
                // Load runs in each round while other threads may be in the middle of a render. A
                // round adds at most one failure, since the first condition that holds ends the
                // test.
                if (host_->Load() != kOfxStatOK ||
                    host_->Render(*instance, sources[t].image, out.image) != kOfxStatOK ||
                    out.memory != expected[t].memory)
                    ++failures[t];
            }
        });
    }
    // All threads must have finished before the counters are read and the instance they share is
    // destroyed.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
    EXPECT_EQ(host_->imagesHeld(), 0);
    host_->DestroyInstance(std::move(instance));
}

}  // namespace
}  // namespace ofx_test
