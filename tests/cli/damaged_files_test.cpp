// Damaged input files fail their own frame with one line naming the file,
// and the rest of a sequence renders: also where OpenImageIO's reader would
// assert or read out of bounds on them (SGI RLE data), which the renderer
// checks for first.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>

#include "cli_harness.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;

void Put(std::string& bytes, size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * (size - 1 - i)));
}

// An 8-bit RLE SGI file of width x height RGB pixels. Each scanline is one
// run, "width times the value", then the 0 that ends the line, unless
// `lines` gives it other bytes (key: y * 3 + channel).
std::string RleSgi(int width, int height, const std::map<int, std::string>& lines = {}) {
    constexpr int kChannels = 3;
    const int entries = height * kChannels;
    std::string file(512 + 8 * entries, '\0');
    Put(file, 0, 474, 2);  // magic
    file[2] = 1;           // RLE
    file[3] = 1;           // one byte per sample
    Put(file, 4, 3, 2);    // dimension: several channels
    Put(file, 6, width, 2);
    Put(file, 8, height, 2);
    Put(file, 10, kChannels, 2);
    Put(file, 16, 255, 4);  // largest sample
    for (int c = 0; c < kChannels; ++c) {
        for (int y = 0; y < height; ++y) {
            const auto given = lines.find(y * kChannels + c);
            const std::string line = given != lines.end()
                                         ? given->second
                                         : std::string{static_cast<char>(width), static_cast<char>(20 + 60 * c + y), 0};
            const int entry = y + c * height;
            Put(file, 512 + 4 * entry, static_cast<uint32_t>(file.size()), 4);
            Put(file, 512 + 4 * (entries + entry), static_cast<uint32_t>(line.size()), 4);
            file += line;
        }
    }
    return file;
}

void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

struct Damage {
    const char* name;
    std::string bytes;
    std::string reason;  // what follows "lunsen: FILE: "
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// Each of these ends OpenImageIO 2.4's SGI reader with an assertion, or
// makes it read past its buffer, when it decodes the pixels.
const Damage kDamagedSgi[] = {
    {"run_longer_than_the_line", RleSgi(4, 2, {{1 * 3 + 0, std::string{5, 99, 0}}}),
     "damaged SGI file (damaged RLE data in scanline 1 of channel 0)"},
    {"copy_past_the_line_end", RleSgi(4, 2, {{0 * 3 + 2, std::string{'\x84', 1, 2, 0}}}),
     "damaged SGI file (damaged RLE data in scanline 0 of channel 2)"},
    {"repeat_without_its_value", RleSgi(4, 2, {{0 * 3 + 1, std::string{4}}}),
     "damaged SGI file (damaged RLE data in scanline 0 of channel 1)"},
    {"line_outside_the_file", RleSgi(4, 2).substr(0, 512 + 48 + 10),
     "damaged SGI file (scanline 1 of channel 1 lies outside the file)"},
    // The reader itself refuses this one when opening the file.
    {"offset_table_cut_off", RleSgi(4, 2).substr(0, 512 + 20), "cannot read image (Read error)"},
    // Offset tables of 65533 x 65283 entries: the reader throws as it sizes
    // them, before it looks at the file.
    {"offset_table_too_large_to_allocate",
     [] {
         std::string s = RleSgi(4, 2);
         Put(s, 8, 65533, 2);
         Put(s, 10, 65283, 2);
         return s;
     }(),
     "damaged SGI file (offset table cut off)"},
    {"three_bytes_per_sample",
     [] {
         std::string s = RleSgi(4, 2);
         s[3] = 3;
         return s;
     }(),
     "damaged SGI file (3 bytes per sample (1 or 2 are possible))"},
};

class DamagedSgi : public ScratchTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedSgi, IsRefusedWithOneLine) {
    WriteBytes(dir_ / "in.sgi", GetParam().bytes);
    const CliRun run = RunRender({Path("in.sgi"), Path("out.png")});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.errLines(), std::vector<std::string>{"lunsen: " + Path("in.sgi") + ": " + GetParam().reason})
        << run.err;
    EXPECT_FALSE(fs::exists(dir_ / "out.png"));
    EXPECT_TRUE(NoTempFiles());
}

INSTANTIATE_TEST_SUITE_P(Sgi, DamagedSgi, ::testing::ValuesIn(kDamagedSgi),
                         [](const auto& info) { return std::string(info.param.name); });

class DamagedFiles : public ScratchTest {};

// The check lets good RLE files through with their exact pixels.
TEST_F(DamagedFiles, GoodRleSgiReadsExactly) {
    WriteBytes(dir_ / "in.sgi", RleSgi(4, 2));
    const CliRun run = RunRender({Path("in.sgi"), Path("out.png"), "--softness", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture<uint8_t> out = ReadPicture<uint8_t>(Path("out.png"));
    ASSERT_EQ(out.samples.size(), 4u * 2 * 3);
    // SGI stores the bottom line first.
    EXPECT_EQ(out.at(0, 0, 0), 21);
    EXPECT_EQ(out.at(3, 0, 2), 141);
    EXPECT_EQ(out.at(2, 1, 1), 80);
}

// One damaged frame fails alone: the frames after it render, and the
// summary counts it.
TEST_F(DamagedFiles, DamagedFrameFailsAlone) {
    WriteBytes(dir_ / "f_0.sgi", RleSgi(4, 2));
    WriteBytes(dir_ / "f_1.sgi", kDamagedSgi[0].bytes);
    WriteBytes(dir_ / "f_2.sgi", RleSgi(4, 2));
    const CliRun run = RunRender({Path("f_#.sgi"), Path("o_#.png"), "--jobs", "1"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(fs::exists(dir_ / "o_0.png"));
    EXPECT_FALSE(fs::exists(dir_ / "o_1.png"));
    EXPECT_TRUE(fs::exists(dir_ / "o_2.png"));
    const std::vector<std::string> lines = run.errLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "lunsen: " + Path("f_1.sgi") + ": " + kDamagedSgi[0].reason), 1)
        << run.err;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("lunsen: 2 of 3 frames rendered", 0), 0u) << lines.back();
}

// Files on which OpenImageIO's reader itself crashes: a small picture
// written by OpenImageIO, with one header field changed.
struct ReaderCrash {
    const char* name;
    const char* extension;
    size_t offset;  // of a 4-byte field, set to `bytes`
    std::string bytes;
};

void PrintTo(const ReaderCrash& c, std::ostream* os) { *os << c.name; }

const ReaderCrash kReaderCrashes[] = {
    // User-data length 0x82000000 (OpenImageIO writes DPX little-endian): an
    // assertion while the header is opened.
    {"dpx_user_data_length", ".dpx", 32, std::string("\0\0\0\x82", 4)},
    // A tile x origin of 127 in an 8-pixel-wide IFF: the RLE decoder writes
    // past its buffer, and the heap is corrupted.
    {"iff_tile_origin", ".iff", 0x2c, std::string("\0\0\0\x7f", 4)},
};

class ReaderCrashes : public ScratchTest, public ::testing::WithParamInterface<ReaderCrash> {};

// The renderer reads these formats in a child process: where the library
// crashes, the child dies and only that frame fails, and the frames read
// apart keep their exact samples.
TEST_P(ReaderCrashes, FailTheirFrameAlone) {
    const ReaderCrash& c = GetParam();
    const Picture<uint8_t> picture = CelPicture<uint8_t>(8, 5, 4);
    for (int n : {0, 1, 2}) WritePicture(Path("f_" + std::to_string(n) + c.extension), picture);
    {
        std::fstream damaged(Path(std::string("f_1") + c.extension), std::ios::binary | std::ios::in | std::ios::out);
        damaged.seekp(static_cast<std::streamoff>(c.offset));
        damaged.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
    }
    WritePicture(Path("same.png"), picture);
    const CliRun run = RunRender({Path(std::string("f_#") + c.extension), Path("o_#.png"), "--jobs", "2"});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> lines = run.errLines();
    const std::string failure = "lunsen: " + Path(std::string("f_1") + c.extension) + ": cannot read image (";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(failure, 0) == 0; }),
              1)
        << run.err;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("lunsen: 2 of 3 frames rendered", 0), 0u) << lines.back();
    ASSERT_EQ(RunRender({Path("same.png"), Path("same_out.png")}).status, 0);
    const Picture<uint8_t> expected = ReadPicture<uint8_t>(Path("same_out.png"));
    EXPECT_EQ(ReadPicture<uint8_t>(Path("o_0.png")).samples, expected.samples);
    EXPECT_EQ(ReadPicture<uint8_t>(Path("o_2.png")).samples, expected.samples);
    EXPECT_FALSE(fs::exists(dir_ / "o_1.png"));
}

INSTANTIATE_TEST_SUITE_P(OpenImageIO, ReaderCrashes, ::testing::ValuesIn(kReaderCrashes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cli_test
