// The frei0r filter as a host loads it: dlopen, the f0r_* entry points, the
// parameters' mapping onto the effect's controls, and hosts that hand it
// nothing, odd sizes or values outside 0..1.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "adapters/effect_controls.h"
#include "adapters/frei0r/frei0r_params.h"
#include "adapters/rgba_render.h"

namespace lunsen::adapters::frei0r {
namespace {

// The filter's entry points, looked up as ffmpeg and MLT do.
class Filter {
public:
    // A failed dlopen leaves the entry points null and ends here, so a test can report it through
    // Loaded() instead of calling a null pointer. RTLD_NOW makes an unresolved symbol fail at load
    // rather than in the middle of a test.
    Filter() : handle_(dlopen(LUNSEN_FREI0R_PLUGIN, RTLD_NOW | RTLD_LOCAL)) {
        if (!handle_) return;
        Look(init, "f0r_init"), Look(deinit, "f0r_deinit"), Look(pluginInfo, "f0r_get_plugin_info");
        Look(paramInfo, "f0r_get_param_info"), Look(construct, "f0r_construct"), Look(destruct, "f0r_destruct");
        Look(setParam, "f0r_set_param_value"), Look(getParam, "f0r_get_param_value"), Look(update, "f0r_update");
    }
    ~Filter() {
        if (handle_) dlclose(handle_);
    }
    bool Loaded() const { return handle_ && init && update; }

    decltype(&f0r_init) init = nullptr;
    decltype(&f0r_deinit) deinit = nullptr;
    decltype(&f0r_get_plugin_info) pluginInfo = nullptr;
    decltype(&f0r_get_param_info) paramInfo = nullptr;
    decltype(&f0r_construct) construct = nullptr;
    decltype(&f0r_destruct) destruct = nullptr;
    decltype(&f0r_set_param_value) setParam = nullptr;
    decltype(&f0r_get_param_value) getParam = nullptr;
    decltype(&f0r_update) update = nullptr;

private:
    // F is deduced from the member passed in, so the cast follows the signature in the frei0r
    // header. A name the library doesn't export leaves f null.
    template <class F>
    void Look(F& f, const char* name) {
        f = reinterpret_cast<F>(dlsym(handle_, name));
    }
    void* handle_;
};

// The filter member is built before SetUp and destroyed after TearDown, so deinit still runs in a
// loaded library. gtest makes a fresh fixture for each test, which gives each its own dlopen and
// init.
class Frei0rFilter : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(filter.Loaded()) << dlerror();
        ASSERT_EQ(filter.init(), 1);
    }
    // Runs also after a fatal failure in SetUp, hence the second check before deinit is called.
    void TearDown() override {
        if (filter.Loaded()) filter.deinit();
    }
    // A frame of distinct bytes, edges everywhere.
    static std::vector<uint32_t> Frame(size_t pixels) {
        std::vector<uint32_t> px(pixels);
        // Runs of three pixels alternate between a base colour plus i and plain green: pixels 0 to
        // 2 are 0xFF2040F0 to 0xFF2040F2, pixels 3 to 5 are 0xFF00FF00. The sum changes the lower
        // bytes and leaves the top byte at 0xFF for the sizes used here.
        for (size_t i = 0; i < pixels; ++i) px[i] = (i / 3) % 2 ? 0xFF00FF00u : 0xFF2040F0u + static_cast<uint32_t>(i);
        return px;
    }
    Filter filter;
};

TEST_F(Frei0rFilter, DescribesItselfAndItsParameters) {
    f0r_plugin_info_t info{};
    filter.pluginInfo(&info);
    EXPECT_STREQ(info.name, "lunsen_smooth");
    EXPECT_EQ(info.plugin_type, F0R_PLUGIN_TYPE_FILTER);
    EXPECT_EQ(info.color_model, F0R_COLOR_MODEL_RGBA8888);
    EXPECT_EQ(info.frei0r_version, FREI0R_MAJOR_VERSION);
    ASSERT_EQ(info.num_params, 7);
    const struct {
        const char* name;
        int type;
    } expected[] = {{"threshold", F0R_PARAM_DOUBLE}, {"softness", F0R_PARAM_DOUBLE},
                    {"bias", F0R_PARAM_DOUBLE},      {"key", F0R_PARAM_BOOL},
                    {"key_color", F0R_PARAM_COLOR},  {"key_threshold", F0R_PARAM_DOUBLE},
                    {"invert", F0R_PARAM_BOOL}};
    for (int i = 0; i < 7; ++i) {
        f0r_param_info_t p{};
        filter.paramInfo(&p, i);
        EXPECT_STREQ(p.name, expected[i].name);
        EXPECT_EQ(p.type, expected[i].type) << p.name;
        EXPECT_NE(p.explanation, nullptr);
    }
    // The 99 is a marker: indices 7 and -1 lie just outside 0..6, and the call has to leave the
    // struct as it was. The call with a null struct only has to return.
    f0r_param_info_t none{"untouched", 99, nullptr};
    filter.paramInfo(&none, 7);
    filter.paramInfo(&none, -1);
    filter.paramInfo(nullptr, 0);
    EXPECT_EQ(none.type, 99);
}

// Reads the parameters of an untouched instance into a Frei0rValues and converts that with
// ToSettings, so the defaults are checked both as 0..1 values and as effect settings.
TEST_F(Frei0rFilter, ANewInstanceHoldsTheEffectsDefaults) {
    f0r_instance_t instance = filter.construct(8, 8);
    ASSERT_NE(instance, nullptr);
    Frei0rValues v{};
    for (int i = 0; i < kParamCount; ++i) {
        // The colour takes three consecutive slots and the others one, so a parameter's index
        // isn't its slot; kFirstSlots gives the first.
        double* slot = &v.units[kFirstSlots[static_cast<size_t>(i)]];
        if (i == kKeyColorParam) {
            f0r_param_color_t colour{};
            filter.getParam(instance, &colour, i);
            slot[0] = colour.r, slot[1] = colour.g, slot[2] = colour.b;
        } else {
            filter.getParam(instance, slot, i);
        }
    }
    // Threshold runs over 1..255, so the default 10 becomes (10 - 1) / (255 - 1) = 9/254.
    EXPECT_DOUBLE_EQ(v.at(&effect::ControlValues::threshold), 9.0 / 254);
    EXPECT_DOUBLE_EQ(v.at(&effect::ControlValues::softness), 0.7);
    EXPECT_EQ(v.at(&effect::ControlValues::keyRed), 1.0);
    EffectSettings s{};
    ASSERT_EQ(ToSettings(v, s), "");
    const EffectSettings d = kDefaultSettings;
    EXPECT_EQ(std::memcmp(&s, &d, sizeof s), 0);
    filter.destruct(instance);
}

// The host reads back each parameter as it set it, whatever the others
// hold: distinct values in every parameter (and channel), none of them a
// value the filter would round.
TEST_F(Frei0rFilter, EachParameterReadsBackAsSet) {
    f0r_instance_t instance = filter.construct(8, 8);
    ASSERT_NE(instance, nullptr);
    // Index 0 gives 0.0625 and index 6 gives 0.8125, each inside 0..1 and different from the rest.
    const auto given = [](int index) { return 0.0625 + 0.125 * index; };  // exact in float and double
    const f0r_param_color_t colour{0.1f, 0.2f, 0.3f};
    // All are set before the first is read, so a set that spilled into a neighbour's slot would
    // show in the second loop.
    for (int i = 0; i < kParamCount; ++i) {
        double value = given(i);
        filter.setParam(instance,
                        i == kKeyColorParam ? static_cast<void*>(const_cast<f0r_param_color_t*>(&colour))
                                            : static_cast<void*>(&value),
                        i);
    }
    for (int i = 0; i < kParamCount; ++i) {
        SCOPED_TRACE(i);
        if (i == kKeyColorParam) {
            f0r_param_color_t got{};
            filter.getParam(instance, &got, i);
            EXPECT_EQ(got.r, colour.r);
            EXPECT_EQ(got.g, colour.g);
            EXPECT_EQ(got.b, colour.b);
        } else {
            double got = -1;
            filter.getParam(instance, &got, i);
            EXPECT_EQ(got, given(i));
        }
    }
    filter.destruct(instance);
}

// (value - min) / (max - min) gives back every value, also when a host
// keeps only six digits (MLT writes 0.0354331 for the default 9/254).
TEST(Frei0rParams, EveryControlValueIsReached) {
    const struct {
        const char* name;
        ControlRange range;
        int32_t EffectSettings::*field;
        effect::ValueField param;
    } controls[] = {
        {"threshold", kThreshold, &EffectSettings::threshold, &effect::ControlValues::threshold},
        {"softness", kSoftness, &EffectSettings::softness, &effect::ControlValues::softness},
        {"bias", kBias, &EffectSettings::bias, &effect::ControlValues::bias},
        {"key threshold", kKeyThreshold, &EffectSettings::keyThreshold, &effect::ControlValues::keyThreshold}};
    for (const auto& c : controls) {
        for (int32_t value = c.range.min; value <= c.range.max; ++value) {
            // 0.0 stands for no rounding, 1e6 for six decimals. Threshold 10 is then handed over
            // as 0.035433, and 0.035433 * 254 + 1 = 9.99998, whose nearest whole number is 10;
            // cutting off the fraction would give 9. The error of at most 0.0000005 is tiny beside
            // the smallest step, 1/255.
            for (double digits : {0.0, 1e6}) {
                Frei0rValues v = DefaultValues();
                const double exact = ToFrei0r(value, c.range);
                v.at(c.param) = digits ? std::round(exact * digits) / digits : exact;
                EffectSettings s{};
                ASSERT_EQ(ToSettings(v, s), "") << c.name << " " << value;
                ASSERT_EQ(s.*c.field, value) << c.name;
            }
        }
    }
    // Red counts up while blue counts down. Their sum, 255, is odd, so they never hold the same
    // value and swapped channels would fail on each pass. The values go through float, the type of
    // the channels in f0r_param_color_t.
    for (int32_t value = 0; value <= 255; ++value) {
        Frei0rValues v = DefaultValues();
        v.at(&effect::ControlValues::keyRed) = static_cast<float>(value / 255.0);
        v.at(&effect::ControlValues::keyGreen) = 0.0f;
        v.at(&effect::ControlValues::keyBlue) = static_cast<float>((255 - value) / 255.0);
        EffectSettings s{};
        ASSERT_EQ(ToSettings(v, s), "");
        ASSERT_EQ(s.keyRed, value);
        ASSERT_EQ(s.keyBlue, 255 - value);
    }
}

// A checkbox is on from 0.5 upwards: 0.49 leaves the key off, while 0.5 turns on both. Invert
// without the key gives None, since there is no key to turn round.
TEST(Frei0rParams, CheckboxesGiveTheKeyMode) {
    const struct {
        double key, invert;
        KeyMode mode;
    } cases[] = {{0, 0, KeyMode::None},     {0, 1, KeyMode::None},    {1, 0, KeyMode::Key},
                 {1, 1, KeyMode::Inverted}, {0.49, 1, KeyMode::None}, {0.5, 0.5, KeyMode::Inverted}};
    for (const auto& c : cases) {
        Frei0rValues v = DefaultValues();
        v.at(&effect::ControlValues::keyEnable) = c.key, v.at(&effect::ControlValues::keyInvert) = c.invert;
        EffectSettings s{};
        ASSERT_EQ(ToSettings(v, s), "");
        EXPECT_EQ(s.keyMode, c.mode) << c.key << " " << c.invert;
    }
}

// Every parameter outside 0..1 (or not a number) is refused, and the frame
// passes through as a copy.
TEST_F(Frei0rFilter, RefusesValuesOutsideTheUnitRangeWithTheCopy) {
    const unsigned w = 7, h = 5;
    const std::vector<uint32_t> in = Frame(w * h);
    // The first two lie just past the ends of the range. NaN compares false with everything, so a
    // check that only looks for value < 0 or value > 1 would let it through.
    const double bad[] = {-0.001, 1.001, std::nan(""), std::numeric_limits<double>::infinity(), -1e300};
    for (int index = 0; index < kParamCount; ++index) {
        for (double value : bad) {
            SCOPED_TRACE(testing::Message() << "parameter " << index << " = " << value);
            // A new instance for each value, so an earlier bad value can't be the cause of this
            // refusal.
            f0r_instance_t instance = filter.construct(w, h);
            ASSERT_NE(instance, nullptr);
            if (index == kKeyColorParam) {
                f0r_param_color_t colour{1.0f, static_cast<float>(value), 0.0f};
                filter.setParam(instance, &colour, index);
            } else {
                filter.setParam(instance, &value, index);
            }
            std::vector<uint32_t> out(in.size(), 0x12345678u);
            filter.update(instance, 0.0, in.data(), out.data());
            EXPECT_EQ(out, in);
            filter.destruct(instance);
        }
    }
}

TEST_F(Frei0rFilter, RendersAsTheSharedRendererDoes) {
    const unsigned w = 31, h = 17;
    const std::vector<uint32_t> in = Frame(w * h);
    f0r_instance_t instance = filter.construct(w, h);
    ASSERT_NE(instance, nullptr);
    const double threshold = ToFrei0r(40, kThreshold), key = 1.0;
    f0r_param_color_t green{0.0f, 1.0f, 0.0f};
    filter.setParam(instance, const_cast<double*>(&threshold), kThresholdParam);
    filter.setParam(instance, const_cast<double*>(&key), kKeyParam);
    filter.setParam(instance, &green, kKeyColorParam);
    std::vector<uint32_t> out(in.size()), expected(in.size());
    // The second frame runs on whatever state the first left in the instance and has to come out
    // right too; out ends up holding that one.
    for (int frame = 0; frame < 2; ++frame) filter.update(instance, frame, in.data(), out.data());
    filter.destruct(instance);

    EffectSettings s = kDefaultSettings;
    // keyGreen isn't set here, so its default has to be the 255 that the plugin's 1.0 maps to.
    // Threshold 40 was handed over as 39/254.
    s.threshold = 40, s.keyMode = KeyMode::Key, s.keyRed = 0, s.keyBlue = 0;
    RgbaRenderer renderer;
    ASSERT_EQ(renderer.Render(PixelDepth::Bits8, in.data(), expected.data(), w, h, s), "");
    EXPECT_EQ(out, expected);
    // Guards against a pass in which both sides merely copied the frame.
    EXPECT_NE(out, in);
}

// Hosts such as MLT render several instances at once, each on its own thread.
TEST_F(Frei0rFilter, InstancesRenderOnSeveralThreadsAtOnce) {
    const unsigned w = 64, h = 36;
    const std::vector<uint32_t> in = Frame(w * h);
    std::vector<uint32_t> alone(in.size());
    f0r_instance_t first = filter.construct(w, h);
    ASSERT_NE(first, nullptr);
    filter.update(first, 0.0, in.data(), alone.data());
    filter.destruct(first);

    // Sized in full before a thread starts, because the vectors must not move while threads write
    // to them.
    std::vector<std::vector<uint32_t>> outs(4, std::vector<uint32_t>(in.size()));
    std::vector<std::thread> threads;
    for (auto& out : outs) {
        // The loop variable's scope ends before the thread does, so the init-capture binds to the
        // vector in outs itself.
        threads.emplace_back([&, &out = out] {
            f0r_instance_t instance = filter.construct(w, h);
            // A failed construct skips the frames and leaves zeros, which the comparison after the
            // joins reports; an ASSERT in here would only leave the lambda.
            for (int frame = 0; frame < 3 && instance; ++frame) filter.update(instance, frame, in.data(), out.data());
            filter.destruct(instance);
        });
    }
    for (std::thread& t : threads) t.join();
    for (const auto& out : outs) EXPECT_EQ(out, alone);
}

// Hosts that pass no frame, no instance or sizes the filter cannot render:
// no crash, and wherever both frames are there, the copy.
TEST_F(Frei0rFilter, SurvivesMissingFramesAndUnusableSizes) {
    filter.update(nullptr, 0.0, nullptr, nullptr);
    filter.setParam(nullptr, nullptr, 0);
    filter.getParam(nullptr, nullptr, 0);
    filter.destruct(nullptr);

    f0r_instance_t instance = filter.construct(4, 4);
    ASSERT_NE(instance, nullptr);
    std::vector<uint32_t> in = Frame(16), out(16, 0x5A5A5A5Au);
    filter.update(instance, 0.0, nullptr, out.data());
    EXPECT_EQ(out, std::vector<uint32_t>(16, 0x5A5A5A5Au));
    filter.update(instance, 0.0, in.data(), nullptr);
    filter.setParam(instance, nullptr, kThresholdParam);
    double v = 0.5;
    filter.setParam(instance, &v, 99);
    filter.getParam(instance, &v, -3);
    EXPECT_EQ(v, 0.5);
    filter.destruct(instance);

    const struct {
        unsigned width, height;
        size_t pixels;  // of the frames the host hands over
    } sizes[] = {{0, 0, 0}, {0, 9, 0}, {9, 0, 0}, {65537, 1, 65537}, {1, 65537, 65537}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        f0r_instance_t huge = filter.construct(size.width, size.height);
        ASSERT_NE(huge, nullptr);
        // The one pixel beyond the size is a guard behind the frame. It also keeps data() non-null
        // for the sizes with no pixels.
        std::vector<uint32_t> from = Frame(size.pixels + 1), to(size.pixels + 1, 0x5A5A5A5Au);
        filter.update(huge, 0.0, from.data(), to.data());
        for (size_t i = 0; i < size.pixels; ++i) ASSERT_EQ(to[i], from[i]);
        EXPECT_EQ(to[size.pixels], 0x5A5A5A5Au);  // not a pixel more
        filter.destruct(huge);
    }
    // A size no memory holds: the instance exists and a frame-less update is harmless.
    f0r_instance_t absurd =
        filter.construct(std::numeric_limits<unsigned>::max(), std::numeric_limits<unsigned>::max());
    // About 1.8e19 pixels of four bytes overflow a 64-bit byte count, so construct can't reserve
    // memory for a frame and still succeed.
    ASSERT_NE(absurd, nullptr);
    filter.update(absurd, 0.0, nullptr, nullptr);
    filter.destruct(absurd);
}

}  // namespace
}  // namespace lunsen::adapters::frei0r
