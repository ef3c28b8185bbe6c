// 10-bit DPX files whose rows end in a partly filled 32-bit word (RGBA at
// widths one more than a multiple of three, RGB never): OpenImageIO's reader
// leaves those samples out, so the renderer lost the last alpha of every
// row. Rendered with softness 0 (a copy), OUT's image data must hold IN's
// words exactly; the words are compared as the file holds them, without the
// library's reader.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

#include "cli/dpx_row_ends.h"
#include "cli_harness.h"

namespace cli_test {
namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The image data of a little-endian DPX with one element, from its offset.
std::string ImageData(const std::string& file, size_t length) {
    uint32_t offset = 0;
    std::memcpy(&offset, file.data() + 4, 4);
    return file.substr(offset, length);
}

class DpxRowEnds : public ScratchTest, public ::testing::WithParamInterface<int> {};

TEST_P(DpxRowEnds, CopyKeepsEverySampleOfEachRow) {
    const int width = GetParam(), height = 6, channels = 4;
    const std::string in = Path("in.dpx"), out = Path("out.dpx");
    {
        std::unique_ptr<OIIO::ImageOutput> file = OIIO::ImageOutput::create(in);
        OIIO::ImageSpec spec(width, height, channels, OIIO::TypeDesc::UINT16);
        spec.alpha_channel = 3;
        spec.attribute("oiio:BitsPerSample", 10);
        spec.attribute("oiio:UnassociatedAlpha", 1);
        std::vector<uint16_t> samples(static_cast<size_t>(width) * height * channels);
        // Every sample non-zero, the last of each row too.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint16_t>(((i * 7919) % 1000 + 20) << 6);
        ASSERT_TRUE(file->open(in, spec));
        ASSERT_TRUE(file->write_image(OIIO::TypeDesc::UINT16, samples.data()));
        ASSERT_TRUE(file->close());
    }
    const CliRun run = RunRender({in, out, "--softness", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    const size_t rowWords = (static_cast<size_t>(width) * channels + 2) / 3;
    const size_t length = rowWords * 4 * height;
    const std::string before = ImageData(Bytes(in), length), after = ImageData(Bytes(out), length);
    ASSERT_EQ(before.size(), length);
    EXPECT_EQ(after, before);
}

// 160 and 161: one and two samples in the last word of a row; 162: none.
INSTANTIATE_TEST_SUITE_P(Widths, DpxRowEnds, ::testing::Values(160, 161, 162));

TEST(DpxRowEndsRepair, LeavesOtherFilesAlone) {
    uint16_t samples[4] = {1, 2, 3, 4};
    EXPECT_TRUE(lunsen::cli::RepairDpxRowEnds("/nonexistent.dpx", 1, 1, 4, samples));
    EXPECT_EQ(samples[3], 4);
}

}  // namespace
}  // namespace cli_test
