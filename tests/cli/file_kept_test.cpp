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

}  // namespace
}  // namespace cli_test
