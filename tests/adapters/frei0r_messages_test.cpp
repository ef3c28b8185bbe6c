// What the frei0r filter says when it refuses a parameter: the frei0r name,
// and for one of the control's own values (a host that hands softness=70 as
// 70) the 0..1 value that gives it, which must give exactly that value back.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "adapters/effect_controls.h"
#include "adapters/frei0r/frei0r_params.h"

namespace lunsen::adapters::frei0r {
namespace {

using V = effect::ControlValues;

// One number parameter of the filter: where it sits among the values, its
// control and what it sets there.
struct Control {
    const char* name;
    ControlRange range;
    void (*set)(Frei0rValues&, double);
    int32_t (*get)(const EffectSettings&);
};

const Control kControls[] = {
    {"threshold", kThreshold, [](Frei0rValues& v, double d) { v.at(&V::threshold) = d; },
     [](const EffectSettings& s) { return s.threshold; }},
    {"softness", kSoftness, [](Frei0rValues& v, double d) { v.at(&V::softness) = d; },
     [](const EffectSettings& s) { return s.softness; }},
    {"bias", kBias, [](Frei0rValues& v, double d) { v.at(&V::bias) = d; },
     [](const EffectSettings& s) { return s.bias; }},
    {"key_threshold", kKeyThreshold, [](Frei0rValues& v, double d) { v.at(&V::keyThreshold) = d; },
     [](const EffectSettings& s) { return s.keyThreshold; }},
    {"key_color red", kKeyChannel, [](Frei0rValues& v, double d) { v.at(&V::keyRed) = static_cast<float>(d); },
     [](const EffectSettings& s) { return s.keyRed; }},
    {"key_color green", kKeyChannel, [](Frei0rValues& v, double d) { v.at(&V::keyGreen) = static_cast<float>(d); },
     [](const EffectSettings& s) { return s.keyGreen; }},
    {"key_color blue", kKeyChannel, [](Frei0rValues& v, double d) { v.at(&V::keyBlue) = static_cast<float>(d); },
     [](const EffectSettings& s) { return s.keyBlue; }},
};

// Every whole value of every control that lies outside 0..1 is answered
// with the 0..1 value for it, and that value, set as the message gives it,
// renders with exactly the value asked for.
TEST(Frei0rRefusals, TheEffectsOwnValueGetsTheUnitValueThatGivesIt) {
    for (const Control& c : kControls) {
        for (int32_t value = c.range.min; value <= c.range.max; ++value) {
            if (value == 0 || value == 1) continue;  // inside 0..1: a frei0r value already
            SCOPED_TRACE(testing::Message() << c.name << " " << value);
            Frei0rValues v = DefaultValues();
            c.set(v, value);
            EffectSettings s{};
            const std::string why = ToSettings(v, s);
            const std::string head = std::string(c.name) + " must be 0..1 (for " + std::to_string(value) + " use ";
            ASSERT_EQ(why.rfind(head, 0), 0u) << why;
            ASSERT_EQ(why.back(), ')') << why;
            const std::string suggested = why.substr(head.size(), why.size() - head.size() - 1);
            char* end = nullptr;
            const double unit = std::strtod(suggested.c_str(), &end);
            ASSERT_EQ(*end, '\0') << suggested;
            ASSERT_GE(unit, 0.0);
            ASSERT_LE(unit, 1.0);

            Frei0rValues fixed = DefaultValues();
            c.set(fixed, unit);
            ASSERT_EQ(ToSettings(fixed, s), "");
            ASSERT_EQ(c.get(s), value);
        }
    }
}

TEST(Frei0rRefusals, SayWhatToGiveInstead) {
    const double nan = std::nan("");
    const struct {
        const char* param;  // a kControls name, "key" or "invert"
        double value;
        const char* reason;
    } cases[] = {
        // The values a person types from the effect's sliders.
        {"softness", 70, "softness must be 0..1 (for 70 use 0.7)"},
        {"softness", 100, "softness must be 0..1 (for 100 use 1)"},
        {"threshold", 40, "threshold must be 0..1 (for 40 use 0.153543)"},
        {"threshold", 10, "threshold must be 0..1 (for 10 use 0.035433)"},
        {"key_threshold", 30, "key_threshold must be 0..1 (for 30 use 0.117647)"},
        {"key_color green", 255, "key_color green must be 0..1 (for 255 use 1)"},
        // No value of the control: the range 0..1 maps onto.
        {"softness", 140, "softness must be 0..1, which maps onto 0..100 (got 140)"},
        {"softness", 70.5, "softness must be 0..1, which maps onto 0..100 (got 70.5)"},
        {"softness", -1e300, "softness must be 0..1, which maps onto 0..100 (got -1e+300)"},
        {"threshold", 1.5, "threshold must be 0..1, which maps onto 1..255 (got 1.5)"},
        {"threshold", 256, "threshold must be 0..1, which maps onto 1..255 (got 256)"},
        {"bias", -3, "bias must be 0..1, which maps onto 0..100 (got -3)"},
        {"key_threshold", nan, "key_threshold must be 0..1, which maps onto 0..255 (got nan)"},
        {"key_color blue", std::numeric_limits<double>::infinity(),
         "key_color blue must be 0..1, which maps onto 0..255 (got inf)"},
        // Checkboxes.
        {"key", 5, "key must be 0..1: 0 off, 1 on (got 5)"},
        {"invert", nan, "invert must be 0..1: 0 off, 1 on (got nan)"},
    };
    for (const auto& c : cases) {
        Frei0rValues v = DefaultValues();
        if (std::string(c.param) == "key") {
            v.at(&V::keyEnable) = c.value;
        } else if (std::string(c.param) == "invert") {
            v.at(&V::keyInvert) = c.value;
        } else {
            bool found = false;
            for (const Control& control : kControls)
                if (control.name == std::string(c.param)) control.set(v, c.value), found = true;
            ASSERT_TRUE(found) << c.param;
        }
        EffectSettings s{};
        EXPECT_EQ(ToSettings(v, s), c.reason) << c.param << " " << c.value;
    }
}

// Only the first parameter out of range is named, in the filter's order.
TEST(Frei0rRefusals, NameTheFirstParameterOutOfRange) {
    Frei0rValues v = DefaultValues();
    v.at(&V::keyThreshold) = 30;
    v.at(&V::softness) = 70;
    EffectSettings s{};
    EXPECT_EQ(ToSettings(v, s), "softness must be 0..1 (for 70 use 0.7)");
}

// The loaded filter writes the reason on stderr, once while it holds.
TEST(Frei0rRefusals, TheFilterWritesTheReasonOnce) {
    void* handle = dlopen(LUNSEN_FREI0R_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    const auto construct = reinterpret_cast<decltype(&f0r_construct)>(dlsym(handle, "f0r_construct"));
    const auto destruct = reinterpret_cast<decltype(&f0r_destruct)>(dlsym(handle, "f0r_destruct"));
    const auto setParam = reinterpret_cast<decltype(&f0r_set_param_value)>(dlsym(handle, "f0r_set_param_value"));
    const auto update = reinterpret_cast<decltype(&f0r_update)>(dlsym(handle, "f0r_update"));
    ASSERT_TRUE(construct && destruct && setParam && update);

    f0r_instance_t instance = construct(4, 4);
    ASSERT_NE(instance, nullptr);
    std::vector<uint32_t> in(16, 0xFF102030u), out(16);
    double softness = 70;
    setParam(instance, &softness, kSoftnessParam);
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 3; ++frame) update(instance, frame, in.data(), out.data());
    const std::string said = testing::internal::GetCapturedStderr();
    destruct(instance);
    dlclose(handle);
    EXPECT_EQ(said, "lunsen_smooth: softness must be 0..1 (for 70 use 0.7); the frame passes through unchanged\n");
    EXPECT_EQ(out, in);
}

}  // namespace
}  // namespace lunsen::adapters::frei0r
