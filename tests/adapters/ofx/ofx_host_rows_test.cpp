// The bundle in the test host, playing each measured host's way of handing
// frames (MLT's OpenFX module, Natron 2.5, Resolve) and the cases around
// them (both row-byte signs at every depth, padded rows, RGB, premultiplied
// colour, bounds away from the origin, the key), each frame compared
// sample for sample with what `lunsen render` writes for the same picture
// at the same depth and settings.
#include <cstring>

#include "effect/alpha.h"
#include "ofx_fixture.h"

namespace ofx_test {
namespace {

enum Depth { k8 = 8, k16 = 16, k32 = 32 };

struct Row {
    const char* name;
    const char* context;
    Depth depth;
    int channels;
    bool premultiplied;
    int sign;     // of the row bytes
    int padding;  // bytes after each row
    int x1, y1;   // the bounds' lower-left corner
    Settings settings;
};

std::ostream& operator<<(std::ostream& os, const Row& r) { return os << r.name; }

// The settings of the rows: every slider off its default, and the key.
constexpr Settings kSliders{24, 85, 30};
constexpr Settings kKey{24, 85, 30, true, 204, 31, 51, 12, false};
constexpr Settings kInvertedKey{10, 70, 0, true, 204, 31, 51, 12, true};

const char* const kFilter = kOfxImageEffectContextFilter;
const char* const kGeneral = kOfxImageEffectContextGeneral;

const Row kRows[] = {
    // MLT: Filter only, byte for 8-bit sources and short for 16-bit,
    // straight, rows top first (negative row bytes), the whole frame.
    {"mlt_byte", kFilter, k8, 4, false, -1, 0, 0, 0, kSliders},
    {"mlt_short", kFilter, k16, 4, false, -1, 0, 0, 0, kSliders},
    {"mlt_byte_key", kFilter, k8, 4, false, -1, 0, 0, 0, kKey},
    // Natron 2.5: General, float, premultiplied, rows bottom first.
    {"natron_float", kGeneral, k32, 4, true, 1, 0, 0, 0, kSliders},
    {"natron_float_key", kGeneral, k32, 4, true, 1, 0, 0, 0, kKey},
    // Resolve: float only.
    {"resolve_float", kFilter, k32, 4, false, 1, 0, 0, 0, kSliders},
    // Both signs at every depth, with padded rows and bounds off the origin.
    {"byte_positive_padded", kGeneral, k8, 4, false, 1, 12, -7, 3, kSliders},
    {"byte_negative_padded", kGeneral, k8, 4, false, -1, 4, 5, -9, kInvertedKey},
    {"short_positive_padded", kGeneral, k16, 4, false, 1, 8, 0, 0, kKey},
    {"short_negative_padded", kFilter, k16, 4, false, -1, 24, 2, 2, kSliders},
    {"float_negative", kGeneral, k32, 4, false, -1, 0, 0, 0, kSliders},
    {"float_negative_premultiplied_padded", kGeneral, k32, 4, true, -1, 32, 0, 0, kInvertedKey},
    // Premultiplied integer frames.
    {"byte_premultiplied", kGeneral, k8, 4, true, 1, 0, 0, 0, kKey},
    {"short_premultiplied_negative", kFilter, k16, 4, true, -1, 0, 0, 0, kSliders},
    // RGB: alpha taken as opaque, and dropped again (also the key's).
    {"rgb_byte_negative", kFilter, k8, 3, false, -1, 0, 0, 0, kSliders},
    {"rgb_short_positive_key", kGeneral, k16, 3, false, 1, 6, 0, 0, kKey},
    {"rgb_float_positive", kGeneral, k32, 3, false, 1, 0, 0, 0, kSliders},
    {"rgb_float_negative_key", kFilter, k32, 3, false, -1, 0, 0, 0, kKey},
};

class OfxHostRows : public OfxTest, public ::testing::WithParamInterface<Row> {
protected:
    template <class T>
    void Play(const Row& row, const char* depthName) {
        const bool exr = row.depth == k32;
        const std::string in = Path(std::string("in") + (exr ? ".exr" : ".png"));
        const std::string out = Path(std::string("out") + (exr ? ".exr" : ".png"));
        Picture<T> picture = TestPicture<T>(64, 48, row.channels);
        if (row.premultiplied && row.channels == 4)
            lunsen::effect::Premultiply(picture.samples.data(), picture.samples.size() / 4);
        WritePicture(in, picture);

        std::vector<std::string> args = row.settings.Args();
        if (row.channels == 4 && row.premultiplied && !exr) args.push_back("--premultiplied");
        // (An RGB frame the key gave alpha is stored straight too: the RGB
        // output clip holds the straight colour, without the alpha.)
        if (!row.premultiplied && exr) args.push_back("--straight");
        std::string err;
        ASSERT_EQ(RunLunsenRender(in, out, args, err), 0) << err;
        Picture<T> expected = ReadPicture<T>(out);
        if (expected.channels == 4 && row.channels == 3) {
            // The key gave the CLI's RGB output an alpha channel; an RGB
            // output clip has none.
            std::vector<T> rgb;
            for (size_t i = 0; i < expected.samples.size(); i += 4)
                rgb.insert(rgb.end(), expected.samples.begin() + i, expected.samples.begin() + i + 3);
            expected.samples = rgb, expected.channels = 3;
        }

        const Picture<T> input = ReadPicture<T>(in);
        HostFrame source = ToHost(input, row.sign, row.padding, row.x1, row.y1, depthName,
                                  row.premultiplied ? kOfxImagePreMultiplied : kOfxImageUnPreMultiplied);
        const std::vector<uint8_t> sourceBefore = source.memory;
        HostFrame output = Blank(source);
        std::unique_ptr<Effect> instance = Instance(row.context, row.settings);
        ASSERT_TRUE(instance);
        ASSERT_EQ(host_->Render(*instance, source.image, output.image), kOfxStatOK);
        EXPECT_EQ(host_->imagesHeld(), 0) << "every image fetched is released";
        EXPECT_EQ(host_->DestroyInstance(std::move(instance)), kOfxStatOK);

        EXPECT_EQ(source.memory, sourceBefore) << "the source is not written";
        const Picture<T> got = FromHost<T>(output, input.width, input.height, row.channels);
        ASSERT_EQ(got.samples.size(), expected.samples.size());
        size_t differing = 0, first = 0;
        for (size_t i = got.samples.size(); i-- > 0;)
            if (std::memcmp(&got.samples[i], &expected.samples[i], sizeof(T)) != 0) ++differing, first = i;
        EXPECT_EQ(differing, 0u) << "first differing sample " << first << " of " << got.samples.size();
        // Nothing is written between the rows.
        const size_t rowBytes = static_cast<size_t>(input.width) * row.channels * sizeof(T);
        const size_t step = rowBytes + row.padding;
        size_t padWrites = 0;
        for (size_t r = 0; r < static_cast<size_t>(input.height); ++r)
            for (size_t b = rowBytes; b < step; ++b) padWrites += output.memory[r * step + b] != 0x5A;
        EXPECT_EQ(padWrites, 0u);
    }
};

TEST_P(OfxHostRows, RendersAsLunsenRenderDoes) {
    const Row& row = GetParam();
    switch (row.depth) {
    case k8: return Play<uint8_t>(row, kOfxBitDepthByte);
    case k16: return Play<uint16_t>(row, kOfxBitDepthShort);
    case k32: return Play<float>(row, kOfxBitDepthFloat);
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, OfxHostRows, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ofx_test
