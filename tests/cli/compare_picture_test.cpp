// The --compare picture: layout, the magnified window, and where it lands.
#include "cli/compare_picture.h"

#include "cli_harness.h"

namespace cli_test {
namespace {

using lunsen::cli::BusiestWindow;
using lunsen::cli::Raster;

Raster<uint8_t> Flat(int w, int h) {
    Raster<uint8_t> r(w, h, 4);
    for (size_t i = 0; i < r.samples.size(); i += 4) {
        r.samples[i] = 200;
        r.samples[i + 1] = 180;
        r.samples[i + 2] = 160;
        r.samples[i + 3] = 255;
    }
    return r;
}

TEST(BusiestWindow, FindsTheAreaWithTheMostEdges) {
    Raster<uint8_t> r = Flat(300, 200);
    // A checkerboard patch far from the origin: edges everywhere inside it.
    for (int y = 120; y < 180; ++y)
        for (int x = 200; x < 260; ++x)
            if ((x + y) % 2) r.pixel(x, y)[0] = 0;
    const auto w = BusiestWindow(r, 10);
    EXPECT_EQ(w.width, 64);
    EXPECT_EQ(w.height, 64);
    EXPECT_LE(w.x, 199);
    EXPECT_GE(w.x + w.width, 260);
    EXPECT_LE(w.y, 119);
    EXPECT_GE(w.y + w.height, 180);
}

TEST(BusiestWindow, SmallPicturesAndFlatOnes) {
    const auto small = BusiestWindow(Flat(20, 10), 10);
    EXPECT_EQ(small.width, 20);
    EXPECT_EQ(small.height, 10);
    const auto flat = BusiestWindow(Flat(100, 100), 10);
    EXPECT_EQ(flat.x, 0) << "ties go to the first window";
    EXPECT_EQ(flat.y, 0);
    Raster<uint8_t> faint = Flat(100, 100);
    faint.pixel(70, 70)[1] = 185;  // a difference of 5, below the threshold
    EXPECT_EQ(BusiestWindow(faint, 10).x, 0);
}

// A large picture is shown shrunk by a whole factor in the full views; the
// magnified window keeps full resolution.
TEST(ComposeCompare, LargePicturesAreShownShrunk) {
    Raster<uint8_t> before = Flat(3000, 200), after = Flat(3000, 200);
    before.pixel(2999, 199)[0] = 0;
    const Raster<uint8_t> cmp = lunsen::cli::ComposeCompare(before, after, 10);
    // Factor 3: full views of 1000 x 67; the crop row is 2 x 64 x 4 wide.
    EXPECT_EQ(cmp.width, 8 + 2 * 1000 + 8 + 8);
    EXPECT_EQ(cmp.height, 8 + 67 + 8 + 256 + 8);
    EXPECT_EQ(cmp.pixel(8 + 500, 8 + 30)[0], 200);  // the flat colour, averaged
}

TEST(Shrink, AveragesBlocksWeightedByAlpha) {
    Raster<uint8_t> r(3, 1, 4);
    const uint8_t pixels[12] = {200, 0, 0, 255, 0, 0, 200, 0, 9, 9, 9, 255};
    std::copy(pixels, pixels + 12, r.samples.begin());
    const Raster<uint8_t> s = lunsen::cli::Shrink(r, 2);
    ASSERT_EQ(s.width, 2);
    ASSERT_EQ(s.height, 1);
    // The transparent blue pixel adds no colour, only its alpha.
    EXPECT_EQ(std::vector<uint8_t>(s.samples.begin(), s.samples.begin() + 4), (std::vector<uint8_t>{200, 0, 0, 128}));
    EXPECT_EQ(std::vector<uint8_t>(s.samples.begin() + 4, s.samples.end()), (std::vector<uint8_t>{9, 9, 9, 255}));
}

class ComparePicture : public ScratchTest {};

TEST_F(ComparePicture, SideBySideAndMagnifiedCrop) {
    const Picture<uint8_t> in = CelPicture<uint8_t>(160, 100, 3);
    WritePicture(Path("in.png"), in);
    const CliRun run = RunRender({Path("in.png"), Path("out.png"), "--compare", Path("cmp.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture<uint8_t> cmp = ReadPicture<uint8_t>(Path("cmp.png"));
    // 8 px margins and gaps; the crop row is 2 x 64 x 4 wide.
    EXPECT_EQ(cmp.width, 8 + std::max(2 * 160 + 8, 2 * 256 + 8) + 8);
    EXPECT_EQ(cmp.height, 8 + 100 + 8 + 256 + 8);
    EXPECT_EQ(cmp.channels, 3);
    // The "before" half of the top row is the input, outside the yellow frame.
    const Picture<uint8_t> out = ReadPicture<uint8_t>(Path("out.png"));
    EXPECT_EQ(cmp.at(8, 8, 0), in.at(0, 0, 0));
    EXPECT_EQ(cmp.at(8 + 160 + 8 + 159, 8 + 99, 2), out.at(159, 99, 2));
    // Each magnified pixel is a 4x4 block of one colour.
    const int zoomLeft = (cmp.width - 2 * 256 - 8) / 2, zoomTop = 8 + 100 + 8;
    for (int y = 0; y < 256; y += 4)
        for (int x = 0; x < 256; x += 4)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(cmp.at(zoomLeft + x + 3, zoomTop + y + 3, c), cmp.at(zoomLeft + x, zoomTop + y, c));
}

}  // namespace
}  // namespace cli_test
