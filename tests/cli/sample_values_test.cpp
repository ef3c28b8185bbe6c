// Sample values on their way between files and the host: the 16-bit maps,
// premultiplication, and pictures that must come back exactly as stored.
#include "cli/sample_mapping.h"
#include "cli_harness.h"

namespace cli_test {
namespace {

using lunsen::cli::Raster;
using lunsen::effect::HostToSample16;
using lunsen::effect::SampleToHost16;

TEST(Map16, EndsAndMiddleLandOnTheHostScale) {
    struct Row {
        uint16_t file, host;
    };
    for (const Row& row : {Row{0, 0}, Row{1, 1}, Row{2, 1}, Row{3, 2}, Row{32767, 16384}, Row{32768, 16384},
                           Row{65534, 32767}, Row{65535, 32768}}) {
        EXPECT_EQ(SampleToHost16(row.file), row.host) << row.file;
        EXPECT_EQ(SampleToHost16(row.file), ToHost16(row.file)) << row.file;
    }
    struct Back {
        uint16_t host, file;
    };
    for (const Back& row : {Back{0, 0}, Back{1, 2}, Back{16384, 32768}, Back{32767, 65533}, Back{32768, 65535}}) {
        EXPECT_EQ(HostToSample16(row.host), row.file) << row.host;
        EXPECT_EQ(HostToSample16(row.host), ToFile16(row.host)) << row.host;
    }
}

// Host -> file -> host is exact for every host value; file -> host -> file
// cannot be (65536 values onto 32769) and moves no value by more than 1.
TEST(Map16, RoundTrips) {
    for (uint32_t h = 0; h <= 32768; ++h)
        ASSERT_EQ(SampleToHost16(HostToSample16(static_cast<uint16_t>(h))), h) << "host value " << h;
    int moved = 0;
    for (uint32_t v = 0; v <= 65535; ++v) {
        const int back = HostToSample16(SampleToHost16(static_cast<uint16_t>(v)));
        ASSERT_LE(std::abs(back - static_cast<int>(v)), 1) << "file value " << v;
        moved += back != static_cast<int>(v);
        if (v > 0) {
            ASSERT_GE(SampleToHost16(static_cast<uint16_t>(v)), SampleToHost16(static_cast<uint16_t>(v - 1)));
        }
    }
    EXPECT_EQ(moved, 65536 - 32769) << "every host value has exactly one file value that returns to itself";
}

TEST(Map16, OutOfRangeHostValuesClampInsteadOfWrapping) {
    EXPECT_EQ(HostToSample16(32769), 65535);
    EXPECT_EQ(HostToSample16(65535), 65535);
}

// For premultiplied colour (c <= a) dividing and multiplying again is exact,
// at 8 bits for every pair and at 16 bits along a sweep.
TEST(Premultiplication, UndoesUnpremultiplicationOfValidPixels) {
    Raster<uint8_t> r8(256, 256, 4);
    for (int a = 0; a < 256; ++a) {
        for (int c = 0; c < 256; ++c) {
            uint8_t* p = r8.pixel(c, a);
            p[0] = p[1] = p[2] = static_cast<uint8_t>(std::min(c, a));
            p[3] = static_cast<uint8_t>(a);
        }
    }
    Raster<uint8_t> copy = r8;
    lunsen::cli::Unpremultiply(copy);
    lunsen::cli::Premultiply(copy);
    EXPECT_EQ(copy.samples, r8.samples);

    Raster<uint16_t> r16(4099, 1, 4);
    for (int i = 0; i < 4099; ++i) {
        const uint16_t a = static_cast<uint16_t>(i * 16), c = static_cast<uint16_t>(a * (i % 17) / 16);
        uint16_t* p = r16.pixel(i, 0);
        p[0] = p[1] = p[2] = c;
        p[3] = a;
    }
    Raster<uint16_t> copy16 = r16;
    lunsen::cli::Unpremultiply(copy16);
    lunsen::cli::Premultiply(copy16);
    EXPECT_EQ(copy16.samples, r16.samples);
}

TEST(Premultiplication, TransparentPixelsKeepTheirColourWhenDivided) {
    Raster<uint8_t> r8(1, 1, 4);
    r8.samples = {90, 80, 70, 0};
    lunsen::cli::Unpremultiply(r8);
    EXPECT_EQ(r8.samples, (std::vector<uint8_t>{90, 80, 70, 0}));
    Raster<float> rf(1, 1, 4);
    rf.samples = {0.5f, 0.25f, 0.0f, 0.0f};
    lunsen::cli::Unpremultiply(rf);
    EXPECT_EQ(rf.samples, (std::vector<float>{0.5f, 0.25f, 0.0f, 0.0f}));
}

class ExactValues : public ScratchTest {};

// With smoothing off the effect copies its input, so whatever lunsen writes
// is its own handling of the file: colour under every alpha must survive,
// transparent pixels' colour included (no premultiplication behind our back).
TEST_F(ExactValues, PngWithTransparencyKeepsItsColourBytes) {
    Picture<uint8_t> p{256, 64, 4, std::vector<uint8_t>(256 * 64 * 4)};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) {
            p.at(x, y, 0) = static_cast<uint8_t>(x);
            p.at(x, y, 1) = static_cast<uint8_t>(255 - x);
            p.at(x, y, 2) = static_cast<uint8_t>(y * 4);
            p.at(x, y, 3) = static_cast<uint8_t>((x * 7 + y * 13) % 256);  // 0 and 255 included
        }
    WritePicture(Path("alpha.png"), p);
    const CliRun run = RunRender({Path("alpha.png"), Path("out.png"), "--softness", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture<uint8_t> back = ReadPicture<uint8_t>(Path("out.png"));
    EXPECT_EQ(back.channels, 4);
    EXPECT_EQ(back.samples, p.samples);
}

// Every 16-bit value passes through the host scale: out = file(host(v)).
TEST_F(ExactValues, Png16WalksEveryValueThroughTheHostScale) {
    Picture<uint16_t> p{256, 256, 4, std::vector<uint16_t>(256 * 256 * 4)};
    for (int i = 0; i < 65536; ++i) {
        uint16_t* s = &p.samples[static_cast<size_t>(i) * 4];
        s[0] = static_cast<uint16_t>(i);
        s[1] = static_cast<uint16_t>(65535 - i);
        s[2] = static_cast<uint16_t>(i * 7);
        s[3] = static_cast<uint16_t>(i ^ 0x5555);
    }
    WritePicture(Path("all16.png"), p);
    const CliRun run = RunRender({Path("all16.png"), Path("out16.png"), "--softness", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture<uint16_t> back = ReadPicture<uint16_t>(Path("out16.png"));
    ASSERT_EQ(back.samples.size(), p.samples.size());
    for (size_t i = 0; i < p.samples.size(); ++i)
        ASSERT_EQ(back.samples[i], ToFile16(ToHost16(p.samples[i]))) << "sample " << i;
}

// A straight EXR (--straight) keeps its float values bit for bit, NaN-free
// values beyond 0..1 included; a premultiplied one comes back premultiplied.
TEST_F(ExactValues, ExrFloatValuesPassUnchanged) {
    Picture<float> p{64, 16, 4, std::vector<float>(64 * 16 * 4)};
    for (size_t i = 0; i < p.samples.size(); ++i) p.samples[i] = static_cast<float>(i % 97) / 37.0f - 0.4f;
    for (size_t i = 3; i < p.samples.size(); i += 4) p.samples[i] = static_cast<float>(i % 5) / 4.0f;
    WritePicture(Path("f.exr"), p);
    const CliRun run = RunRender({Path("f.exr"), Path("straight.exr"), "--softness", "0", "--straight"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadPicture<float>(Path("straight.exr")).samples, p.samples);
}

TEST_F(ExactValues, GrayFilesComeOutAsRgb) {
    Picture<uint8_t> gray{16, 8, 2, std::vector<uint8_t>(16 * 8 * 2)};
    for (size_t i = 0; i < gray.samples.size(); ++i) gray.samples[i] = static_cast<uint8_t>(i * 37);
    WritePicture(Path("gray.png"), gray);
    const CliRun run = RunRender({Path("gray.png"), Path("rgb.png"), "--softness", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture<uint8_t> back = ReadPicture<uint8_t>(Path("rgb.png"));
    ASSERT_EQ(back.channels, 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            for (int c = 0; c < 3; ++c) EXPECT_EQ(back.at(x, y, c), gray.at(x, y, 0));
            EXPECT_EQ(back.at(x, y, 3), gray.at(x, y, 1));
        }
}

}  // namespace
}  // namespace cli_test
