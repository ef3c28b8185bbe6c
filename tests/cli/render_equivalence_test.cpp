// The renderer gives exactly the pixels of a direct render through the
// simulated host: for each file depth, each key mode, the EXR premultiplied
// convention, --straight, --premultiplied and --depth overrides. The
// expected file is built here step by step (read, unpremultiply, map to the
// host scale, render, map back, premultiply, store in the file's type) and
// compared byte for byte with what lunsen wrote.
#include <OpenImageIO/half.h>

#include "cli_harness.h"

namespace cli_test {
namespace {

// kInverted sets both key and invert in EffectValues, so it is the keyed render with its selection
// reversed, not a third independent switch.
enum class KeyMode { kNone, kKey, kInverted };
// kByFormat passes no flag and lets the extension decide: .exr counts as premultiplied, anything
// else as straight. The other two pass their flag and override the extension for both reading and
// writing.
enum class Alpha { kByFormat, kStraight, kPremultiplied };

// One run of the renderer. The fields are filled by position in the list at the end, so a case
// that sets alpha must also spell out depth, as 0 when there is no override.
struct Case {
    const char* name;
    const char* extension;
    OIIO::TypeDesc::BASETYPE fileType;
    // Channels of the input file. The output can have more: a 3-channel input comes out with 4
    // once a key is on.
    int channels;
    KeyMode key;
    int depth = 0;  // --depth, 0 for none
    Alpha alpha = Alpha::kByFormat;
};

// Lets GoogleTest print a failing case by its name.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

// The raw samples of a file in its own type.
std::vector<uint8_t> ReadRaw(const std::string& path, OIIO::ImageSpec& spec) {
    // Without this attribute OpenImageIO multiplies colour by alpha while reading formats that
    // store straight alpha, and the bytes would no longer be the ones in the file.
    OIIO::ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::open(path, &config);
    EXPECT_TRUE(in) << OIIO::geterror();
    // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a value,
    // so a failed open needs this return. The empty result then fails the caller's size check.
    if (!in) return {};
    in->threads(1);
    spec = in->spec();
    std::vector<uint8_t> bytes(spec.image_bytes());
    // Asking for spec.format, the file's own type, means the samples are not converted. The buffer
    // was sized for that same type and for all channels.
    EXPECT_TRUE(in->read_image(0, 0, 0, spec.nchannels, spec.format, bytes.data()));
    return bytes;
}

// Declared without a body: a working type with no specialisation below fails at link time instead
// of getting some default depth.
template <class W>
lunsen::effect::PixelDepth DepthOf();
template <>
lunsen::effect::PixelDepth DepthOf<uint8_t>() {
    return lunsen::effect::PixelDepth::Bits8;
}
template <>
lunsen::effect::PixelDepth DepthOf<uint16_t>() {
    return lunsen::effect::PixelDepth::Bits16;
}
template <>
lunsen::effect::PixelDepth DepthOf<float>() {
    return lunsen::effect::PixelDepth::Float32;
}

// The host pixel of each working type, and the renderer's maps.
template <class W>
struct HostPixel;
template <>
struct HostPixel<uint8_t> {
    using Type = PF_Pixel8;
    static uint8_t In(uint8_t v) { return v; }
    static uint8_t Out(uint8_t h) { return h; }
    static constexpr uint8_t kMax = 255;
};
template <>
struct HostPixel<uint16_t> {
    using Type = PF_Pixel16;
    // The host's 16-bit scale ends at 32768, not 65535, so samples are mapped each way: 65535
    // becomes 32768 and returns as 65535, while 32767 becomes 16384 and returns as 32768.
    static uint16_t In(uint16_t v) { return ToHost16(v); }
    static uint16_t Out(uint16_t h) { return ToFile16(h); }
    // Full alpha on the host scale, written directly into host pixels and therefore not passed
    // through In.
    static constexpr uint16_t kMax = 32768;
};
template <>
struct HostPixel<float> {
    using Type = PF_PixelFloat;
    static float In(float v) { return v; }
    static float Out(float h) { return h; }
    static constexpr float kMax = 1.0f;
};

// Works in place and steps four samples at a time, so the picture must have 4 channels; callers
// check that first. Where alpha is 0 the colour stays as it is, since there is nothing to divide
// by.
template <class W>
void Unpremultiply(Picture<W>& p) {
    for (size_t i = 0; i < p.samples.size(); i += 4) {
        const W a = p.samples[i + 3];
        for (int c = 0; c < 3; ++c) {
            if constexpr (std::is_same_v<W, float>) {
                if (a > 0) p.samples[i + c] = p.samples[i + c] / a;
            } else {
                // Rounds to nearest and clamps. At 8 bits, colour 50 with alpha 100 gives (50 *
                // 255 + 50) / 100 = 128; colour 200 with alpha 100 would give 510 and becomes 255.
                // At 16 bits the largest sum, 65535 * 65535 + 32767, still fits in uint32_t.
                constexpr uint32_t m = std::is_same_v<W, uint8_t> ? 255 : 65535;
                if (a > 0)
                    p.samples[i + c] =
                        static_cast<W>(std::min<uint32_t>((uint32_t{p.samples[i + c]} * m + a / 2) / a, m));
            }
        }
    }
}

// The inverse step, also for 4 channels only. Unlike Unpremultiply it does not skip alpha 0:
// colour there becomes 0.
template <class W>
void Premultiply(Picture<W>& p) {
    for (size_t i = 0; i < p.samples.size(); i += 4) {
        const W a = p.samples[i + 3];
        for (int c = 0; c < 3; ++c) {
            if constexpr (std::is_same_v<W, float>) {
                p.samples[i + c] = p.samples[i + c] * a;
            } else {
                // Adding m / 2 rounds to nearest: 128 with alpha 100 gives (12800 + 127) / 255 =
                // 50, the value that Unpremultiply turned into 128.
                constexpr uint32_t m = std::is_same_v<W, uint8_t> ? 255 : 65535;
                p.samples[i + c] = static_cast<W>((uint32_t{p.samples[i + c]} * a + m / 2) / m);
            }
        }
    }
}

// The test passes one set of effect values to the command line and to the direct render, so a
// difference in the output comes from how the file was handled.
class RenderEquivalence : public ScratchTest, public ::testing::WithParamInterface<Case> {
protected:
    // The values of every case: the red disc is the key colour.
    Values EffectValues(const Case& c) const {
        Values v;
        v.threshold = 12;
        v.softness = 70;
        v.bias = 25;
        v.key = c.key != KeyMode::kNone;
        v.invert = c.key == KeyMode::kInverted;
        v.r = 204, v.g = 43, v.b = 28;
        v.keyThreshold = 6;
        return v;
    }

    // Writes the input file: the picture in the file's type; for formats
    // of premultiplied convention the stored colour is premultiplied.
    void WriteInput(const Case& c, const std::string& path) {
        Picture<float> picture = CelPicture<float>(96, 64, c.channels);
        // With --straight an EXR is written without this multiplication, because the renderer is
        // then told to take its colour as it stands.
        const bool premultipliedFile = std::string(c.extension) == ".exr" && c.alpha == Alpha::kByFormat;
        if (premultipliedFile && c.channels == 4) Premultiply(picture);
        if (c.fileType == OIIO::TypeDesc::UINT8) {
            // The 8-bit picture is generated anew and premultiplied in integers, so the stored
            // bytes do not depend on rounding from the float picture.
            Picture<uint8_t> p = CelPicture<uint8_t>(96, 64, c.channels);
            if (c.alpha == Alpha::kPremultiplied && c.channels == 4) Premultiply(p);
            WritePicture(path, p);
        } else if (c.fileType == OIIO::TypeDesc::UINT16) {
            WritePicture(path, CelPicture<uint16_t>(96, 64, c.channels));
        } else {
            WritePicture(path, picture, OIIO::TypeDesc(c.fileType));
        }
    }

    // The file lunsen should write, in the file's sample type, from a direct
    // render at working type W.
    template <class W>
    std::vector<uint8_t> Expected(const Case& c, const std::string& input, OIIO::TypeDesc fileType,
                                  const std::string& outExtension) {
        // The samples are brought to the working type before the division by alpha. The order
        // matters with --depth: dividing in the file's type first would round differently and
        // change bytes.
        Picture<W> in = ReadPicture<W>(input);
        const bool exrIn = std::string(c.extension) == ".exr";
        // A flag wins over the extension, so --straight leaves an EXR undivided and
        // --premultiplied divides a PNG.
        const bool unpremultiply =
            in.channels == 4 && (c.alpha == Alpha::kPremultiplied || (c.alpha == Alpha::kByFormat && exrIn));
        if (unpremultiply) Unpremultiply(in);
        using P = HostPixel<W>;
        hostsim::World world(DepthOf<W>(), in.width, in.height), out(DepthOf<W>(), in.width, in.height);
        for (int y = 0; y < in.height; ++y) {
            for (int x = 0; x < in.width; ++x) {
                auto& px = world.at<typename P::Type>(x, y);
                px.red = P::In(in.at(x, y, 0));
                px.green = P::In(in.at(x, y, 1));
                px.blue = P::In(in.at(x, y, 2));
                // A picture without alpha enters the host fully opaque.
                px.alpha = in.channels == 4 ? P::In(in.at(x, y, 3)) : P::kMax;
            }
        }
        EXPECT_EQ(RenderDirect(EffectValues(c), world, out), PF_Err_NONE);
        // The key needs an alpha channel in the output, so RGB input gains one. Without a key the
        // host's alpha is dropped again for RGB.
        const int channels = in.channels == 4 || c.key != KeyMode::kNone ? 4 : 3;
        Picture<W> result{in.width, in.height, channels,
                          std::vector<W>(static_cast<size_t>(in.width) * in.height * channels)};
        for (int y = 0; y < in.height; ++y) {
            for (int x = 0; x < in.width; ++x) {
                const auto& px = out.at<typename P::Type>(x, y);
                result.at(x, y, 0) = P::Out(px.red);
                result.at(x, y, 1) = P::Out(px.green);
                result.at(x, y, 2) = P::Out(px.blue);
                if (channels == 4) result.at(x, y, 3) = P::Out(px.alpha);
            }
        }
        // The comparison means something only if the effect did something.
        size_t changed = 0;
        // Both pictures hold straight colour here, which is why this count comes before
        // Premultiply. Alpha is left out; more than 100 of the 96 * 64 * 3 = 18432 colour samples
        // must differ.
        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x)
                for (int ch = 0; ch < 3; ++ch) changed += result.at(x, y, ch) != in.at(x, y, ch);
        EXPECT_GT(changed, 100u) << "the effect left the picture as it was";
        const bool exrOut = outExtension == ".exr";
        // This looks at the result's channels, not the input's: an RGB EXR that gains alpha from
        // the key was not divided on the way in but is multiplied on the way out.
        if (channels == 4 && (c.alpha == Alpha::kPremultiplied || (c.alpha == Alpha::kByFormat && exrOut)))
            Premultiply(result);
        std::vector<uint8_t> bytes(result.samples.size() * fileType.size());
        // The last argument counts samples, not pixels or bytes. Rounding to the file's type comes
        // last, after premultiplication in the working type.
        EXPECT_TRUE(OIIO::convert_pixel_values(TypeOf<W>(), result.samples.data(), fileType, bytes.data(),
                                               static_cast<int>(result.samples.size())));
        return bytes;
    }
};

TEST_P(RenderEquivalence, FileMatchesDirectRender) {
    const Case& c = GetParam();
    const std::string in = Path(std::string("in") + c.extension), out = Path(std::string("out") + c.extension);
    WriteInput(c, in);
    std::vector<std::string> args{in, out};
    for (const std::string& a : EffectValues(c).Args()) args.push_back(a);
    if (c.depth) args.insert(args.end(), {"--depth", std::to_string(c.depth)});
    if (c.alpha == Alpha::kStraight) args.push_back("--straight");
    if (c.alpha == Alpha::kPremultiplied) args.push_back("--premultiplied");
    const CliRun run = RunRender(args);
    // Stops here on failure, since there may be no output file to read.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "a single picture renders silently";

    OIIO::ImageSpec spec;
    const std::vector<uint8_t> written = ReadRaw(out, spec);
    const OIIO::TypeDesc fileType(c.fileType);
    EXPECT_EQ(spec.format, fileType) << "the output keeps the input's sample type";
    EXPECT_EQ(spec.nchannels, c.channels == 4 || c.key != KeyMode::kNone ? 4 : 3);

    // Without --depth the file's type picks the working depth. Half files fall through to 32 along
    // with float, so they are rendered in float and narrowed only when stored.
    const int depth = c.depth                              ? c.depth
                      : fileType == OIIO::TypeDesc::UINT8  ? 8
                      : fileType == OIIO::TypeDesc::UINT16 ? 16
                                                           : 32;
    // One of the three calls fills this. Any other depth would leave it empty and fail the size
    // check below.
    std::vector<uint8_t> expected;
    if (depth == 8) expected = Expected<uint8_t>(c, in, fileType, c.extension);
    if (depth == 16) expected = Expected<uint16_t>(c, in, fileType, c.extension);
    if (depth == 32) expected = Expected<float>(c, in, fileType, c.extension);
    // Must stop the test on a mismatch, because the loop below indexes both buffers by the size of
    // one.
    ASSERT_EQ(written.size(), expected.size());
    size_t differing = 0, first = 0;
    // Runs from the end so that the last assignment to first is the lowest index: with differences
    // at bytes 7 and 3 it ends as 3. Testing before the decrement also keeps the unsigned index
    // from wrapping.
    for (size_t i = written.size(); i-- > 0;)
        if (written[i] != expected[i]) ++differing, first = i;
    EXPECT_EQ(differing, 0u) << "first differing byte " << first << " of " << written.size();
    EXPECT_TRUE(NoTempFiles());
}

using B = OIIO::TypeDesc;
// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores. The last four cases render at a depth other than the file's own.
INSTANTIATE_TEST_SUITE_P(
    DepthsAndKeys, RenderEquivalence,
    ::testing::Values(Case{"png8_rgba", ".png", B::UINT8, 4, KeyMode::kNone},
                      Case{"png8_rgba_key", ".png", B::UINT8, 4, KeyMode::kKey},
                      Case{"png8_rgba_inverted", ".png", B::UINT8, 4, KeyMode::kInverted},
                      Case{"png8_rgb", ".png", B::UINT8, 3, KeyMode::kNone},
                      Case{"png8_rgb_key_gains_alpha", ".png", B::UINT8, 3, KeyMode::kKey},
                      Case{"png16_rgba", ".png", B::UINT16, 4, KeyMode::kNone},
                      Case{"png16_rgba_key", ".png", B::UINT16, 4, KeyMode::kKey},
                      Case{"png16_rgba_inverted", ".png", B::UINT16, 4, KeyMode::kInverted},
                      Case{"tif16_rgb", ".tif", B::UINT16, 3, KeyMode::kNone},
                      Case{"tif16_rgba_key", ".tif", B::UINT16, 4, KeyMode::kKey},
                      Case{"exr_half_rgba", ".exr", B::HALF, 4, KeyMode::kNone},
                      Case{"exr_half_rgba_key", ".exr", B::HALF, 4, KeyMode::kKey},
                      Case{"exr_half_rgba_inverted", ".exr", B::HALF, 4, KeyMode::kInverted},
                      Case{"exr_float_rgba", ".exr", B::FLOAT, 4, KeyMode::kNone},
                      Case{"exr_float_rgb_key_gains_alpha", ".exr", B::FLOAT, 3, KeyMode::kKey},
                      Case{"exr_float_rgba_straight", ".exr", B::FLOAT, 4, KeyMode::kKey, 0, Alpha::kStraight},
                      Case{"png8_rgba_premultiplied", ".png", B::UINT8, 4, KeyMode::kNone, 0, Alpha::kPremultiplied},
                      Case{"png8_at_depth16", ".png", B::UINT8, 4, KeyMode::kNone, 16},
                      Case{"png8_at_depth32_key", ".png", B::UINT8, 4, KeyMode::kKey, 32},
                      Case{"png16_at_depth8", ".png", B::UINT16, 4, KeyMode::kNone, 8},
                      Case{"exr_float_at_depth16", ".exr", B::FLOAT, 4, KeyMode::kNone, 16}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cli_test
