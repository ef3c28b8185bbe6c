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
    EXPECT_EQ(std::vector<int>({written.x, written.y, written.width, written.height}), std::vector<int>({10, -3, 6, 4}));
    EXPECT_EQ(std::vector<int>({written.full_x, written.full_y, written.full_width, written.full_height}),
              std::vector<int>({0, -5, 32, 20}));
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
