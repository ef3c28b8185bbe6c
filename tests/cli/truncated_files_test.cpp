// Files cut short fail their own frame, in every format the renderer reads:
// exit status 1, one line naming the file, nothing written, no crash, and
// the other frames of a sequence render. TIFF and DPX files are measured
// against the length their directory or header gives before they are
// decoded (OpenImageIO's TIFF reader crashes on cut deflate strips, and its
// DPX reader fills cut 10- and 12-bit rows with copies of the last one), and
// the line says how much of the file is there.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <tuple>
#include <utility>

#include "cli_harness.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 160, kHeight = 120;

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// --- Little-endian TIFF fields, for the files OpenImageIO writes here.

uint32_t Get(const std::string& b, size_t at, int size) {
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
    return v;
}

void Set(std::string& b, size_t at, uint32_t v, int size) {
    for (int i = 0; i < size; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// Where the entry for `tag` starts in a TIFF whose directory follows the header.
size_t EntryOf(const std::string& tiff, uint32_t tag) {
    const uint32_t n = Get(tiff, 8, 2);
    for (uint32_t i = 0; i < n; ++i)
        if (Get(tiff, 10 + 12 * i, 2) == tag) return 10 + 12 * i;
    ADD_FAILURE() << "no tag " << tag;
    return 0;
}

// --- The files.

enum class Says {
    kExactLength,  // "truncated: N of M bytes", M the whole file's length
    kAtLeast,      // "truncated: N of at least ..." (the directory is cut off)
    kAnyReason,    // the reader's own reason
};

struct CutFormat {
    const char* name;
    const char* extension;
    int channels;
    OIIO::TypeDesc::BASETYPE type;
    // Attributes of the file; values of digits alone are set as integers.
    std::vector<std::pair<const char*, const char*>> attributes;
    bool tiled;  // TIFF in 32 x 32 tiles, else strips of 16 rows
    Says says;
    int width = kWidth, height = kHeight;
};

void PrintTo(const CutFormat& f, std::ostream* os) { *os << f.name; }

using OIIO::TypeDesc;
// clang-format off
const CutFormat kFormats[] = {
    // Cut deflate strips crashed the TIFF reader (8 and 16 bits), and cut
    // JPEG strips were filled in without a word. OpenImageIO writes a TIFF's
    // directory after the header, before the strips, which a cut then loses
    // while the reader still decodes them.
    {"tiff_none_8",       "tif", 4, TypeDesc::UINT8,  {{"compression", "none"}}, false, Says::kExactLength},
    {"tiff_none_16",      "tif", 4, TypeDesc::UINT16, {{"compression", "none"}}, false, Says::kExactLength},
    {"tiff_lzw_8",        "tif", 4, TypeDesc::UINT8,  {{"compression", "lzw"}},  false, Says::kExactLength},
    {"tiff_lzw_16",       "tif", 4, TypeDesc::UINT16, {{"compression", "lzw"}},  false, Says::kExactLength},
    {"tiff_zip_8",        "tif", 4, TypeDesc::UINT8,  {{"compression", "zip"}},  false, Says::kExactLength},
    {"tiff_zip_16",       "tif", 4, TypeDesc::UINT16, {{"compression", "zip"}},  false, Says::kExactLength},
    {"tiff_zip_16_tiled", "tif", 4, TypeDesc::UINT16, {{"compression", "zip"}},  true,  Says::kExactLength},
    {"tiff_zip_float",    "tif", 4, TypeDesc::FLOAT,  {{"compression", "zip"}},  false, Says::kExactLength},
    {"tiff_jpeg",         "tif", 3, TypeDesc::UINT8,  {{"compression", "jpeg"}}, false, Says::kExactLength},
    {"bigtiff_zip_8",     "tif", 4, TypeDesc::UINT8,  {{"compression", "zip"}, {"tiff:bigtiff", "1"}}, false,
     Says::kExactLength},
    // Exif data goes in a directory of its own at the end, and the main
    // directory last too: a cut loses it first.
    {"tiff_zip_8_exif",   "tif", 4, TypeDesc::UINT8,  {{"compression", "zip"}, {"Exif:ColorSpace", "1"}}, false,
     Says::kAtLeast},
    {"bigtiff_zip_8_exif", "tif", 4, TypeDesc::UINT8,
     {{"compression", "zip"}, {"tiff:bigtiff", "1"}, {"Exif:ColorSpace", "1"}}, false, Says::kAtLeast},
    // Cut 10- and 12-bit DPX rendered with the rows past the cut copied.
    {"dpx_8",             "dpx", 4, TypeDesc::UINT8,  {},                               false, Says::kExactLength},
    {"dpx_10",            "dpx", 4, TypeDesc::UINT16, {{"oiio:BitsPerSample", "10"}},   false, Says::kExactLength},
    {"dpx_10_packed_rgb", "dpx", 3, TypeDesc::UINT16, {{"oiio:BitsPerSample", "10"}, {"dpx:Packing", "Packed"}},
     false, Says::kExactLength},
    {"dpx_10_big_endian", "dpx", 4, TypeDesc::UINT16, {{"oiio:BitsPerSample", "10"}, {"oiio:Endian", "big"}},
     false, Says::kExactLength},
    {"dpx_12",            "dpx", 4, TypeDesc::UINT16, {{"oiio:BitsPerSample", "12"}},   false, Says::kExactLength},
    {"dpx_16",            "dpx", 4, TypeDesc::UINT16, {},                               false, Says::kExactLength},
    {"png_8",             "png", 4, TypeDesc::UINT8,  {},                               false, Says::kAnyReason},
    {"png_16",            "png", 4, TypeDesc::UINT16, {},                               false, Says::kAnyReason},
    {"jpeg",              "jpg", 3, TypeDesc::UINT8,  {},                               false, Says::kAnyReason},
    {"exr_half_zip",      "exr", 4, TypeDesc::HALF,   {},                               false, Says::kAnyReason},
    {"exr_float_none",    "exr", 4, TypeDesc::FLOAT,  {{"compression", "none"}},        false, Says::kAnyReason},
    {"sgi_8",             "sgi", 4, TypeDesc::UINT8,  {},                               false, Says::kAnyReason},
    {"sgi_16",            "sgi", 4, TypeDesc::UINT16, {},                               false, Says::kAnyReason},
    {"tga",               "tga", 4, TypeDesc::UINT8,  {},                               false, Says::kAnyReason},
    {"bmp",               "bmp", 4, TypeDesc::UINT8,  {},                               false, Says::kAnyReason},
    {"webp_lossy",        "webp", 4, TypeDesc::UINT8, {},                               false, Says::kAnyReason},
    // Smaller: WebP's lossless encoder takes seconds over noise of the full size.
    {"webp_lossless",     "webp", 4, TypeDesc::UINT8, {{"compression", "lossless"}},    false, Says::kAnyReason,
     64, 48},
    {"hdr",               "hdr", 3, TypeDesc::FLOAT,  {},                               false, Says::kAnyReason},
    {"ppm",               "ppm", 3, TypeDesc::UINT8,  {},                               false, Says::kAnyReason},
    {"gif",               "gif", 4, TypeDesc::UINT8,  {},                               false, Says::kAnyReason},
    {"iff_8",             "iff", 4, TypeDesc::UINT8,  {},                               false, Says::kAnyReason},
    {"iff_16",            "iff", 4, TypeDesc::UINT16, {},                               false, Says::kAnyReason},
};
// clang-format on

// Samples that vary at every pixel, so that no format compresses them much
// and every cut point falls in the image data, past the headers.
std::vector<float> NoisyPicture(int width, int height, int channels) {
    std::vector<float> samples(static_cast<size_t>(width) * height * channels);
    uint32_t state = 12345;
    for (float& s : samples) {
        state = state * 1664525u + 1013904223u;
        s = static_cast<float>(state >> 24) / 255.0f;
    }
    return samples;
}

// The bytes of the whole file of that format.
std::string WholeFile(const std::string& dir, const CutFormat& f) {
    const std::string path = dir + "/whole." + f.extension;
    std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(path);
    EXPECT_TRUE(out) << OIIO::geterror();
    if (!out) return {};
    out->threads(1);
    OIIO::ImageSpec spec(f.width, f.height, f.channels, f.type);
    if (f.channels == 4) {
        spec.alpha_channel = 3;
        spec.attribute("oiio:UnassociatedAlpha", 1);
    }
    for (const auto& [name, value] : f.attributes) {
        const std::string text = value;
        if (text.find_first_not_of("0123456789") == std::string::npos) {
            spec.attribute(name, std::stoi(text));
        } else {
            spec.attribute(name, text);
        }
    }
    spec.attribute("tiff:RowsPerStrip", 16);
    if (f.tiled) spec.tile_width = spec.tile_height = 32;
    const std::vector<float> samples = NoisyPicture(f.width, f.height, f.channels);
    EXPECT_TRUE(out->open(path, spec)) << out->geterror();
    EXPECT_TRUE(out->write_image(TypeDesc::FLOAT, samples.data())) << out->geterror();
    EXPECT_TRUE(out->close()) << out->geterror();
    std::string bytes = ReadBytes(path);
    fs::remove(path);
    return bytes;
}

size_t CutAt(size_t size, int percent) { return size * percent / 100; }

class TruncatedFile : public ScratchTest, public ::testing::WithParamInterface<std::tuple<CutFormat, int>> {};

TEST_P(TruncatedFile, FailsNamingTheFile) {
    const auto& [f, percent] = GetParam();
    const std::string whole = WholeFile(dir_.string(), f);
    ASSERT_FALSE(whole.empty());
    if (std::string(f.extension) == "tif") {
        // The layout the case stands for: where the first directory lies.
        const uint32_t directory = whole[2] == 42 ? Get(whole, 4, 4) : Get(whole, 8, 4);
        if (f.says == Says::kAtLeast) {
            EXPECT_GT(directory, whole.size() / 2);
        } else {
            EXPECT_LE(directory, 16u);
        }
    }
    const size_t cut = CutAt(whole.size(), percent);
    const std::string in = Path(std::string("in.") + f.extension), out = Path(std::string("out.") + f.extension);
    WriteBytes(in, whole.substr(0, cut));
    const CliRun run = RunRender({in, out});
    // Not 0 (rendered), nor 128 + a signal (crashed).
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> lines = run.errLines();
    ASSERT_EQ(lines.size(), 1u) << run.err;
    const std::string named = "lunsen: " + in + ": ";
    EXPECT_EQ(lines[0].rfind(named, 0), 0u) << lines[0];
    const std::string truncated = named + "truncated: " + std::to_string(cut) + " of ";
    if (f.says == Says::kExactLength) {
        EXPECT_EQ(lines[0], truncated + std::to_string(whole.size()) + " bytes");
    } else if (f.says == Says::kAtLeast) {
        EXPECT_EQ(lines[0].rfind(truncated + "at least ", 0), 0u) << lines[0];
    }
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(NoTempFiles());
}

INSTANTIATE_TEST_SUITE_P(CutAt, TruncatedFile,
                         ::testing::Combine(::testing::ValuesIn(kFormats), ::testing::Values(5, 50, 99)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "_percent";
                         });

class TruncatedFrame : public ScratchTest, public ::testing::WithParamInterface<CutFormat> {};

// The cut frame between two whole ones: on two threads, so that a crash
// would take the other frames down with it.
TEST_P(TruncatedFrame, FailsAloneInASequence) {
    const CutFormat& f = GetParam();
    const std::string whole = WholeFile(dir_.string(), f);
    ASSERT_FALSE(whole.empty());
    const std::string ext = std::string(".") + f.extension;
    WriteBytes(Path("f_0" + ext), whole);
    WriteBytes(Path("f_1" + ext), whole.substr(0, CutAt(whole.size(), 50)));
    WriteBytes(Path("f_2" + ext), whole);
    const CliRun run = RunRender({Path("f_#" + ext), Path("o_#" + ext), "--jobs", "2"});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> lines = run.errLines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [&](const std::string& l) { return l.rfind("lunsen: " + Path("f_1" + ext) + ": ", 0) == 0; }),
        1)
        << run.err;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("lunsen: 2 of 3 frames rendered", 0), 0u) << lines.back();
    EXPECT_FALSE(fs::exists(dir_ / ("o_1" + ext)));
    // The whole frames come out as the same file rendered alone.
    ASSERT_EQ(RunRender({Path("f_0" + ext), Path("alone" + ext)}).status, 0);
    const Picture<float> alone = ReadPicture<float>(Path("alone" + ext));
    ASSERT_FALSE(alone.samples.empty());
    EXPECT_EQ(ReadPicture<float>(Path("o_0" + ext)).samples, alone.samples);
    EXPECT_EQ(ReadPicture<float>(Path("o_2" + ext)).samples, alone.samples);
    EXPECT_TRUE(NoTempFiles());
}

INSTANTIATE_TEST_SUITE_P(Formats, TruncatedFrame, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// Whole TIFF files whose directory gives a strip no data, or too little:
// the reader's deflate path fails the strip's read as on a cut file and
// decodes on regardless (a crash on some runs, on every run for the short
// list here). They are refused the same way, before decoding.
struct DirectoryDamage {
    const char* name;
    bool tiled;
    void (*damage)(std::string& tiff);
    std::string reason;  // after "lunsen: FILE: "
};

void PrintTo(const DirectoryDamage& d, std::ostream* os) { *os << d.name; }

// Sets element `index` of the LONG array of `tag` in a directory-first file.
void SetArrayValue(std::string& tiff, uint32_t tag, uint32_t index, uint32_t value) {
    Set(tiff, Get(tiff, EntryOf(tiff, tag) + 8, 4) + 4 * index, value, 4);
}

const DirectoryDamage kDirectoryDamage[] = {
    {"strip_without_data", false, [](std::string& t) { SetArrayValue(t, 279, 2, 0); },
     "damaged TIFF file (strip 2 holds no data)"},
    {"tile_without_data", true, [](std::string& t) { SetArrayValue(t, 325, 1, 0); },
     "damaged TIFF file (tile 1 holds no data)"},
    // libtiff pads a short list with zeros.
    {"strip_list_too_short", false,
     [](std::string& t) {
         Set(t, EntryOf(t, 273) + 4, 3, 4);
         Set(t, EntryOf(t, 279) + 4, 3, 4);
     },
     "damaged TIFF file (its directory lists 3 strips, the picture has 8)"},
    // Renamed to a private tag: libtiff works the counts out of the
    // offsets, too long for every strip.
    {"no_byte_counts", false, [](std::string& t) { Set(t, EntryOf(t, 279), 65000, 2); },
     "damaged TIFF file (its directory gives no byte counts for its strips)"},
    {"strip_past_the_end", false, [](std::string& t) { SetArrayValue(t, 273, 7, static_cast<uint32_t>(t.size())); },
     "truncated: "},
};

class DamagedTiffDirectory : public ScratchTest, public ::testing::WithParamInterface<DirectoryDamage> {};

TEST_P(DamagedTiffDirectory, IsRefusedWithOneLine) {
    const DirectoryDamage& d = GetParam();
    CutFormat f = kFormats[5];  // tiff_zip_16, strips of 16 rows
    ASSERT_STREQ(f.name, "tiff_zip_16");
    f.tiled = d.tiled;
    std::string tiff = WholeFile(dir_.string(), f);
    ASSERT_FALSE(tiff.empty());
    d.damage(tiff);
    WriteBytes(Path("in.tif"), tiff);
    const CliRun run = RunRender({Path("in.tif"), Path("out.tif")});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> lines = run.errLines();
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0].rfind("lunsen: " + Path("in.tif") + ": " + d.reason, 0), 0u) << lines[0];
    EXPECT_FALSE(fs::exists(dir_ / "out.tif"));
    EXPECT_TRUE(NoTempFiles());
}

INSTANTIATE_TEST_SUITE_P(Tiff, DamagedTiffDirectory, ::testing::ValuesIn(kDirectoryDamage),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cli_test
