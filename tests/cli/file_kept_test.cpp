// Files come out as they came in, or the renderer says why not: formats
// read in full (GIF), damaged files named, and what a file holds that the
// output cannot keep reported.
#include <fstream>

#include "cli_harness.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;

class FileKept : public ScratchTest {};

// GIF files read as RGBA: the renderer gives the pixels it gives for the
// same samples in a PNG file.
TEST_F(FileKept, GifReadsAsRgba) {
    WritePicture(Path("in.gif"), CelPicture<uint8_t>(40, 30, 3));
    const Picture<uint8_t> stored = ReadPicture<uint8_t>(Path("in.gif"));
    ASSERT_EQ(stored.channels, 4);
    WritePicture(Path("same.png"), stored);
    const CliRun gif = RunRender({Path("in.gif"), Path("from_gif.png")});
    ASSERT_EQ(gif.status, 0) << gif.err;
    ASSERT_EQ(RunRender({Path("same.png"), Path("from_png.png")}).status, 0);
    EXPECT_EQ(ReadPicture<uint8_t>(Path("from_gif.png")).samples, ReadPicture<uint8_t>(Path("from_png.png")).samples);
}

// An EXR whose data window is not at the origin and is smaller than its
// display window comes out with both windows as they were.
TEST_F(FileKept, ExrWindowsAreKept) {
    OIIO::ImageSpec spec(6, 4, 4, OIIO::TypeDesc::HALF);
    spec.x = 10;
    spec.y = -3;
    spec.full_x = 0;
    spec.full_y = -5;
    spec.full_width = 32;
    spec.full_height = 20;
    spec.alpha_channel = 3;
    {
        std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(Path("window.exr"));
        ASSERT_TRUE(out->open(Path("window.exr"), spec)) << out->geterror();
        const Picture<float> p = CelPicture<float>(6, 4, 4);
        ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, p.samples.data())) << out->geterror();
        ASSERT_TRUE(out->close());
    }
    const CliRun run = RunRender({Path("window.exr"), Path("out.exr")});
    ASSERT_EQ(run.status, 0) << run.err;
    OIIO::ImageSpec written;
    ReadPicture<float>(Path("out.exr"), &written);
    EXPECT_EQ(std::vector<int>({written.x, written.y, written.width, written.height}),
              std::vector<int>({10, -3, 6, 4}));
    EXPECT_EQ(std::vector<int>({written.full_x, written.full_y, written.full_width, written.full_height}),
              std::vector<int>({0, -5, 32, 20}));
}

// Writes the samples with extra attributes of the file (bit depth,
// compression) as the writer takes them.
void WriteWith(const std::string& path, const Picture<uint16_t>& p, OIIO::TypeDesc type,
               const std::vector<std::pair<std::string, std::string>>& attributes) {
    std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(path);
    ASSERT_TRUE(out);
    OIIO::ImageSpec spec(p.width, p.height, p.channels, type);
    for (const auto& [key, value] : attributes) {
        if (key == "oiio:BitsPerSample")
            spec.attribute(key, std::stoi(value));
        else
            spec.attribute(key, value);
    }
    ASSERT_TRUE(out->open(path, spec)) << out->geterror();
    ASSERT_TRUE(out->write_image(OIIO::TypeDesc::UINT16, p.samples.data())) << out->geterror();
    ASSERT_TRUE(out->close());
}

struct DepthCase {
    const char* name;
    const char* file;
    OIIO::TypeDesc type;
    std::vector<std::pair<std::string, std::string>> attributes;
    int bits;  // oiio:BitsPerSample of the output, 0 for none
    // OpenImageIO 2.4's WebP writer does not give back a lossless file's
    // samples exactly even in lossless mode (oiiotool's own copy differs
    // too); the file is kept lossless (VP8L) all the same.
    bool exact = true;
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

class DepthKept : public ScratchTest, public ::testing::WithParamInterface<DepthCase> {};

// The output keeps the input's sample depth (and WebP its losslessness):
// with --softness 0 the samples come back exactly.
TEST_P(DepthKept, OutputAsStored) {
    const DepthCase& c = GetParam();
    const Picture<uint16_t> picture = CelPicture<uint16_t>(12, 8, 3);
    WriteWith(Path(c.file), picture, c.type, c.attributes);
    const std::string out = Path(std::string("out_") + c.file);
    const CliRun run = RunRender({Path(c.file), out, "--softness", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    OIIO::ImageSpec in, written;
    const Picture<uint16_t> before = ReadPicture<uint16_t>(Path(c.file), &in);
    const Picture<uint16_t> after = ReadPicture<uint16_t>(out, &written);
    EXPECT_EQ(in.get_int_attribute("oiio:BitsPerSample"), c.bits) << "the test's input is not what it should be";
    EXPECT_EQ(written.format, in.format);
    EXPECT_EQ(written.get_int_attribute("oiio:BitsPerSample"), c.bits);
    if (c.exact) {
        EXPECT_EQ(after.samples, before.samples);
    }
    if (written.get_string_attribute("compression") == "lossless" || std::string(c.file).ends_with(".webp")) {
        std::ifstream file(out, std::ios::binary);
        char head[16] = {};
        file.read(head, sizeof head);
        EXPECT_EQ(std::string(head + 12, 4), "VP8L") << "lossless WebP came out lossy";
    }
}

const DepthCase kDepthCases[] = {
    {"dpx_10_bits", "in.dpx", OIIO::TypeDesc::UINT16, {{"oiio:BitsPerSample", "10"}}, 10},
    {"webp_lossless", "in.webp", OIIO::TypeDesc::UINT8, {{"compression", "lossless"}}, 0, false},
    // Every TIFF OpenImageIO reads carries Exif fields, which its TIFF writer
    // turned into an unreadable file when it wrote to a stream. (16-bit
    // samples meet the host's 0..32768 on the way, so they may come back 1 off.)
    {"tiff_with_exif", "in.tif", OIIO::TypeDesc::UINT16, {{"oiio:ColorSpace", "sRGB"}}, 16, false},
};

// OpenImageIO 2.4 writes 16-bit PNM files wrongly (its own 16-bit copy of
// one does not read back), so they are written with 8 bits, and the run
// says so.
TEST_F(FileKept, SixteenBitPpmComesOutEightBitAndSaysSo) {
    WritePicture(Path("in.png"), CelPicture<uint16_t>(12, 8, 3));
    const CliRun run = RunRender({Path("in.png"), Path("out.ppm")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.errLines(), std::vector<std::string>{"lunsen: " + Path("out.ppm") +
                                                       ": written with 8 bits per sample, the most this format is "
                                                       "written with here"});
    OIIO::ImageSpec written;
    ReadPicture<uint8_t>(Path("out.ppm"), &written);
    EXPECT_EQ(written.format, OIIO::TypeDesc::UINT8);
}

INSTANTIATE_TEST_SUITE_P(Formats, DepthKept, ::testing::ValuesIn(kDepthCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeyCase {
    const char* name;
    bool sixteenBits;
    uint32_t keyed;  // the sample value of the key-coloured square's green channel (file scale)
    std::vector<std::string> extra;
    std::string hint;  // the note after "lunsen: IN: ", empty for none
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyHints : public ScratchTest, public ::testing::WithParamInterface<KeyCase> {};

// A keyed render that removed no pixel says so, with the likely reason; one
// that removed some says nothing.
TEST_P(KeyHints, SaidWhenNothingWasRemoved) {
    const KeyCase& c = GetParam();
    const std::string in = Path(c.sixteenBits ? "in16.png" : "in8.png");
    // Grey, with a 4x4 square of the key colour #00B140 (or near it).
    const uint32_t scale = c.sixteenBits ? 257 : 1;
    Picture<uint16_t> p{12, 8, 3, std::vector<uint16_t>(12 * 8 * 3, static_cast<uint16_t>(128 * scale))};
    for (int y = 2; y < 6; ++y)
        for (int x = 4; x < 8; ++x) {
            p.at(x, y, 0) = 0;
            p.at(x, y, 1) = static_cast<uint16_t>(c.keyed);
            p.at(x, y, 2) = static_cast<uint16_t>(0x40 * scale);
        }
    if (c.sixteenBits) {
        WritePicture(in, p);
    } else {
        Picture<uint8_t> p8{p.width, p.height, 3, std::vector<uint8_t>(p.samples.begin(), p.samples.end())};
        WritePicture(in, p8);
    }
    std::vector<std::string> args{in, Path("out.png"), "--key", "#00B140"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const CliRun run = RunRender(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.errLines(),
              c.hint.empty() ? std::vector<std::string>{} : std::vector<std::string>{"lunsen: " + in + ": " + c.hint});
}

const KeyCase kKeyCases[] = {
    {"exact_8_bits", false, 0xB1, {}, ""},
    {"off_by_one_8_bits",
     false,
     0xB2,
     {},
     "the key removed no pixel (none lies within --key-threshold 0 of the key colour)"},
    {"off_by_one_8_bits_within_threshold", false, 0xB2, {"--key-threshold", "1"}, ""},
    // The 8-bit key colour widened to 16 bits, and 16 file steps off it:
    // less than one 8-bit step, yet not the key colour at 16 bits.
    {"near_16_bits",
     true,
     0xB1 * 257 + 16,
     {},
     "the key removed no pixel: at 16 bits --key-threshold 0 takes only the key colour exactly, which 16-bit samples "
     "rarely hit; try --key-threshold 1, or --depth 8"},
    {"near_16_bits_at_depth_8", true, 0xB1 * 257 + 16, {"--depth", "8"}, ""},
};

INSTANTIATE_TEST_SUITE_P(Key, KeyHints, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An EXR with channels beyond RGBA (a float Z): the effect takes RGBA, and
// Z comes out as it was, in its own type; a format without room for it says
// it was left out.
TEST_F(FileKept, ChannelsBeyondRgbaAreCarriedThrough) {
    constexpr int kW = 8, kH = 6;
    OIIO::ImageSpec spec(kW, kH, 5, OIIO::TypeDesc::HALF);
    spec.channelnames = {"R", "G", "B", "A", "Z"};
    spec.channelformats = {OIIO::TypeDesc::HALF, OIIO::TypeDesc::HALF, OIIO::TypeDesc::HALF, OIIO::TypeDesc::HALF,
                           OIIO::TypeDesc::FLOAT};
    spec.alpha_channel = 3;
    spec.z_channel = 4;
    const Picture<float> colour = CelPicture<float>(kW, kH, 4);
    std::vector<float> samples;
    std::vector<float> depth;
    for (int i = 0; i < kW * kH; ++i) {
        samples.insert(samples.end(), colour.samples.begin() + 4 * i, colour.samples.begin() + 4 * i + 4);
        depth.push_back(1000.0f + 0.125f * static_cast<float>(i));
        samples.push_back(depth.back());
    }
    {
        std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(Path("deep.exr"));
        ASSERT_TRUE(out->open(Path("deep.exr"), spec)) << out->geterror();
        ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, samples.data())) << out->geterror();
        ASSERT_TRUE(out->close());
    }
    const CliRun run = RunRender({Path("deep.exr"), Path("out.exr")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.errLines(), std::vector<std::string>{});
    OIIO::ImageSpec written;
    const Picture<float> out = ReadPicture<float>(Path("out.exr"), &written);
    ASSERT_EQ(written.nchannels, 5);
    EXPECT_EQ(written.channelnames, (std::vector<std::string>{"R", "G", "B", "A", "Z"}));
    EXPECT_EQ(written.channelformat(4), OIIO::TypeDesc::FLOAT);
    for (int i = 0; i < kW * kH; ++i) ASSERT_EQ(out.samples[5 * i + 4], depth[i]) << i;
    // The colour is rendered as that of the same RGBA file without Z (its
    // half samples, exactly).
    const Picture<float> stored = ReadPicture<float>(Path("deep.exr"));
    Picture<float> rgba{kW, kH, 4, {}};
    for (int i = 0; i < kW * kH; ++i)
        rgba.samples.insert(rgba.samples.end(), stored.samples.begin() + 5 * i, stored.samples.begin() + 5 * i + 4);
    {
        OIIO::ImageSpec plainSpec(kW, kH, 4, OIIO::TypeDesc::HALF);
        plainSpec.alpha_channel = 3;
        std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(Path("rgba.exr"));
        ASSERT_TRUE(out->open(Path("rgba.exr"), plainSpec)) << out->geterror();
        ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, rgba.samples.data())) << out->geterror();
        ASSERT_TRUE(out->close());
    }
    ASSERT_EQ(RunRender({Path("rgba.exr"), Path("rgba_out.exr")}).status, 0);
    const Picture<float> plain = ReadPicture<float>(Path("rgba_out.exr"));
    for (int i = 0; i < kW * kH; ++i)
        for (int c = 0; c < 4; ++c) ASSERT_EQ(out.samples[5 * i + c], plain.samples[4 * i + c]) << i << " " << c;

    const CliRun png = RunRender({Path("deep.exr"), Path("out.png")});
    EXPECT_EQ(png.status, 0) << png.err;
    // The half-transparent green, premultiplied in the EXR, is 1.44 straight:
    // its smoothed edge holds a value above 1 that PNG cannot keep.
    EXPECT_EQ(png.errLines(),
              (std::vector<std::string>{"lunsen: " + Path("deep.exr") + ": channels Z not written: " + Path("out.png") +
                                            "'s format holds only colour and alpha",
                                        "lunsen: " + Path("out.png") +
                                            ": 1 samples outside 0..1 (values 1.13468 to 1.13468) were clipped: png "
                                            "files hold only 0..1; write EXR or TIFF to keep them"}));
}

// Writes `count` pictures into one file (EXR parts, TIFF pages).
void WriteSubimages(const std::string& path, int count) {
    std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(path);
    ASSERT_TRUE(out);
    std::vector<OIIO::ImageSpec> specs(count, OIIO::ImageSpec(8, 6, 3, OIIO::TypeDesc::FLOAT));
    for (int i = 0; i < count; ++i) specs[i].attribute("name", "part" + std::to_string(i));
    ASSERT_TRUE(out->open(path, count, specs.data())) << out->geterror();
    const std::vector<float> samples(8 * 6 * 3, 0.25f);
    for (int i = 0; i < count; ++i) {
        if (i) {
            ASSERT_TRUE(out->open(path, specs[i], OIIO::ImageOutput::AppendSubimage)) << out->geterror();
        }
        ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, samples.data())) << out->geterror();
    }
    ASSERT_TRUE(out->close());
}

// The first picture of a multi-part or multi-page file is rendered, and the
// run says that the others were not.
TEST_F(FileKept, OnlyTheFirstOfSeveralPicturesAndSaysSo) {
    for (const char* name : {"parts.exr", "pages.tif"}) {
        SCOPED_TRACE(name);
        WriteSubimages(Path(name), 3);
        const CliRun run = RunRender({Path(name), Path(std::string("out_") + name)});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.errLines(), std::vector<std::string>{"lunsen: " + Path(name) +
                                                           ": holds 3 pictures (parts or pages); only the first is "
                                                           "rendered"});
        EXPECT_TRUE(fs::exists(dir_ / (std::string("out_") + name)));
    }
}

// Float samples outside 0..1 cannot survive an integer render depth; the
// run counts those it clipped.
TEST_F(FileKept, ClippingAtAnIntegerDepthIsReported) {
    Picture<float> hdr{4, 2, 3, std::vector<float>(24, 0.5f)};
    hdr.at(1, 0, 0) = 2.0f;
    hdr.at(2, 1, 2) = -0.5f;
    hdr.at(3, 1, 1) = 1.0f;  // the top of the range stays
    WritePicture(Path("hdr.exr"), hdr);
    const CliRun clipped = RunRender({Path("hdr.exr"), Path("out8.exr"), "--depth", "8"});
    EXPECT_EQ(clipped.status, 0) << clipped.err;
    EXPECT_EQ(clipped.errLines(),
              std::vector<std::string>{"lunsen: " + Path("hdr.exr") +
                                       ": 2 samples outside 0..1 were clipped to render at 8 bits; render without "
                                       "--depth to keep them"});
    const CliRun kept = RunRender({Path("hdr.exr"), Path("out32.exr")});
    EXPECT_EQ(kept.status, 0) << kept.err;
    EXPECT_EQ(kept.errLines(), std::vector<std::string>{});
}

}  // namespace
}  // namespace cli_test
