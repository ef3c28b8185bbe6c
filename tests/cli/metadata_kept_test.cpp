// What a file says about itself comes out as it went in: every attribute
// (DPX timecode and user bits among them), the channel names, the tile size
// and the compression, per format, through a render that changes no pixel.
// Where OUT cannot hold what the render made (float values outside 0..1 in
// an integer format), the run says how much was clipped. PNG is written at
// the library's default compression.
#include <OpenImageIO/filesystem.h>

#include <cmath>
#include <limits>

#include "cli/clip_report.h"
#include "cli/metadata_keep.h"
#include "cli_harness.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;

struct Attribute {
    std::string name;
    OIIO::TypeDesc type;
    std::string value;  // as OIIO::ParamValue::get_string gives it back
};

struct MetaCase {
    const char* name;
    const char* file;
    OIIO::TypeDesc type;
    std::vector<std::string> channels;
    int tileWidth = 0, tileHeight = 0;  // 0: scanline
    std::vector<Attribute> attributes;
    // What the format's writer adds of its own to any file it writes
    // (JPEG: the Exif fields of every Exif block).
    std::vector<std::string> added = {};
};

void PrintTo(const MetaCase& c, std::ostream* os) { *os << c.name; }

// Writes a flat-colour picture (no edge for the effect to touch) with the
// case's layout and attributes.
void WriteCase(const std::string& path, const MetaCase& c) {
    std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(path);
    ASSERT_TRUE(out) << OIIO::geterror();
    out->threads(1);
    const int n = static_cast<int>(c.channels.size());
    OIIO::ImageSpec spec(64, 48, n, c.type);
    spec.channelnames = c.channels;
    spec.tile_width = c.tileWidth;
    spec.tile_height = c.tileHeight;
    for (const Attribute& a : c.attributes) {
        if (a.type == OIIO::TypeDesc::STRING) {
            spec.attribute(a.name, a.value);
        } else if (a.type == OIIO::TypeDesc::INT) {
            spec.attribute(a.name, std::stoi(a.value));
        } else if (a.type == OIIO::TypeDesc::UINT) {
            spec.attribute(a.name, static_cast<unsigned int>(std::stoul(a.value)));
        } else {
            FAIL() << "no way to write " << a.type;
        }
    }
    ASSERT_TRUE(out->open(path, spec)) << out->geterror();
    std::vector<float> samples(static_cast<size_t>(64) * 48 * n);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.2f + 0.25f * static_cast<float>(i % n);
    ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, samples.data())) << out->geterror();
    ASSERT_TRUE(out->close()) << out->geterror();
}

// The attributes as text, name = [type] value, for a readable difference.
std::map<std::string, std::string> AttributeList(const OIIO::ImageSpec& spec) {
    std::map<std::string, std::string> list;
    for (const OIIO::ParamValue& p : spec.extra_attribs)
        list[p.name().string()] = std::string("[") + p.type().c_str() + "] " + p.get_string();
    return list;
}

class MetadataKept : public ScratchTest, public ::testing::WithParamInterface<MetaCase> {};

TEST_P(MetadataKept, AttributesChannelsAndTilesAsIn) {
    const MetaCase& c = GetParam();
    WriteCase(Path(c.file), c);
    const std::string out = Path(std::string("out_") + c.file);
    const CliRun run = RunRender({Path(c.file), out, "--softness", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.errLines(), std::vector<std::string>{});
    OIIO::ImageSpec in, written;
    ReadPicture<float>(Path(c.file), &in);
    ReadPicture<float>(out, &written);
    // The case's own attributes must be among what the input holds, or the
    // comparison below would prove nothing about them.
    const std::map<std::string, std::string> before = AttributeList(in);
    std::map<std::string, std::string> after = AttributeList(written);
    for (const Attribute& a : c.attributes) EXPECT_TRUE(before.count(a.name)) << a.name << " not in the input";
    for (const std::string& name : c.added) {
        EXPECT_TRUE(after.count(name)) << name << " is no longer added by the writer";
        if (!before.count(name)) after.erase(name);
    }
    EXPECT_EQ(after, before);
    EXPECT_EQ(written.channelnames, in.channelnames);
    EXPECT_EQ(written.format, in.format);
    EXPECT_EQ(std::vector<int>({written.tile_width, written.tile_height}),
              std::vector<int>({in.tile_width, in.tile_height}));
}

const Attribute kDescription{"ImageDescription", OIIO::TypeDesc::STRING, "cel 12, take 3"};

const MetaCase kMetaCases[] = {
    {"png", "in.png", OIIO::TypeDesc::UINT8, {"R", "G", "B"}, 0, 0, {kDescription}},
    {"png_16_bits", "in.png", OIIO::TypeDesc::UINT16, {"R", "G", "B"}, 0, 0, {kDescription}},
    {"tiff_lzw",
     "in.tif",
     OIIO::TypeDesc::UINT16,
     {"R", "G", "B"},
     0,
     0,
     {kDescription, {"compression", OIIO::TypeDesc::STRING, "lzw"}}},
    {"tiff_tiled",
     "in.tif",
     OIIO::TypeDesc::UINT8,
     {"R", "G", "B"},
     16,
     16,
     {kDescription, {"compression", OIIO::TypeDesc::STRING, "zip"}}},
    {"jpeg",
     "in.jpg",
     OIIO::TypeDesc::UINT8,
     {"R", "G", "B"},
     0,
     0,
     {kDescription},
     {"Exif:ColorSpace", "Exif:ExifVersion", "Exif:FlashPixVersion"}},
    {"dpx_10_bits_timecode",
     "in.dpx",
     OIIO::TypeDesc::UINT16,
     {"R", "G", "B"},
     0,
     0,
     {{"oiio:BitsPerSample", OIIO::TypeDesc::INT, "10"},
      {"dpx:TimeCode", OIIO::TypeDesc::STRING, "01:02:03:04"},
      {"dpx:UserBits", OIIO::TypeDesc::UINT, "1234"}}},
    {"exr_scanline_piz",
     "in.exr",
     OIIO::TypeDesc::HALF,
     {"R", "G", "B", "A"},
     0,
     0,
     {kDescription, {"compression", OIIO::TypeDesc::STRING, "piz"}}},
    {"exr_tiled_zip",
     "in.exr",
     OIIO::TypeDesc::HALF,
     {"R", "G", "B"},
     32,
     16,
     {kDescription, {"compression", OIIO::TypeDesc::STRING, "zip"}}},
    {"exr_tiled_float_dwaa",
     "in.exr",
     OIIO::TypeDesc::FLOAT,
     {"R", "G", "B", "A"},
     64,
     64,
     {{"compression", OIIO::TypeDesc::STRING, "dwaa"}}},
    {"exr_layer_diffuse", "in.exr", OIIO::TypeDesc::HALF, {"diffuse.R", "diffuse.G", "diffuse.B"}, 0, 0, {}},
    {"exr_normals", "in.exr", OIIO::TypeDesc::FLOAT, {"N.x", "N.y", "N.z"}, 16, 16, {}},
};

INSTANTIATE_TEST_SUITE_P(Formats, MetadataKept, ::testing::ValuesIn(kMetaCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The key adds an alpha channel; it joins the colour's layer.
TEST_F(MetadataKept, KeyedLayerGainsAlphaInItsLayer) {
    const MetaCase layer{"layer", "in.exr", OIIO::TypeDesc::HALF, {"diffuse.R", "diffuse.G", "diffuse.B"}, 0, 0, {}};
    WriteCase(Path("in.exr"), layer);
    const CliRun run = RunRender({Path("in.exr"), Path("out.exr"), "--key", "0,0,0", "--key-threshold", "255"});
    ASSERT_EQ(run.status, 0) << run.err;
    OIIO::ImageSpec written;
    ReadPicture<float>(Path("out.exr"), &written);
    EXPECT_EQ(written.channelnames, (std::vector<std::string>{"diffuse.R", "diffuse.G", "diffuse.B", "diffuse.A"}));
}

TEST(ColourChannelNames, FromTheInputWhereTheyFit) {
    const auto spec = [](std::vector<std::string> names) {
        OIIO::ImageSpec s(4, 4, static_cast<int>(names.size()), OIIO::TypeDesc::HALF);
        s.channelnames = std::move(names);
        return s;
    };
    using Names = std::vector<std::string>;
    const struct {
        const char* what;
        OIIO::ImageSpec like;
        int likeColour, channels;
        Names expected;
    } cases[] = {
        {"plain rgb", spec({"R", "G", "B"}), 3, 3, {"R", "G", "B"}},
        {"layer", spec({"diffuse.R", "diffuse.G", "diffuse.B"}), 3, 3, {"diffuse.R", "diffuse.G", "diffuse.B"}},
        {"layer keyed",
         spec({"diffuse.R", "diffuse.G", "diffuse.B"}),
         3,
         4,
         {"diffuse.R", "diffuse.G", "diffuse.B", "diffuse.A"}},
        {"plain keyed", spec({"R", "G", "B"}), 3, 4, {"R", "G", "B", "A"}},
        {"mixed layers keyed", spec({"a.R", "b.G", "a.B"}), 3, 4, {"a.R", "b.G", "a.B", "A"}},
        {"rgba layer", spec({"c.R", "c.G", "c.B", "c.A", "Z"}), 4, 4, {"c.R", "c.G", "c.B", "c.A"}},
        {"gray widened", spec({"Y"}), 1, 3, {"R", "G", "B"}},
        {"gray alpha widened", spec({"Y", "A"}), 2, 4, {"R", "G", "B", "A"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lunsen::cli::ColourChannelNames(c.like, c.likeColour, c.channels), c.expected) << c.what;
}

// The attributes that are not strings come back exactly beside the XML
// form of a spec (how a DPX read apart is handed over), which alone turns a
// timecode into 00:00:00:01 with no user bits.
TEST(BinaryAttributes, ComeBackExactlyBesideTheXml) {
    OIIO::ImageSpec spec(8, 8, 3, OIIO::TypeDesc::UINT16);
    const unsigned int timecode[2] = {0x01020304, 1234};
    spec.attribute("smpte:TimeCode", OIIO::TypeTimeCode, timecode);
    const int keycode[7] = {1, 2, 3, 4, 5, 6, 7};
    spec.attribute("smpte:KeyCode", OIIO::TypeKeyCode, keycode);
    spec.attribute("dpx:UserBits", 1234u);
    spec.attribute("PixelAspectRatio", 0.9f);
    spec.attribute("dpx:TimeCode", "01:02:03:04");
    const std::string pack = lunsen::cli::PackBinaryAttributes(spec);
    OIIO::ImageSpec back;
    back.from_xml(spec.to_xml().c_str());
    ASSERT_TRUE(
        lunsen::cli::UnpackBinaryAttributes(reinterpret_cast<const unsigned char*>(pack.data()), pack.size(), back));
    EXPECT_EQ(AttributeList(back), AttributeList(spec));
    const OIIO::ParamValue* tc = back.find_attribute("smpte:TimeCode", OIIO::TypeTimeCode);
    ASSERT_TRUE(tc);
    EXPECT_EQ(static_cast<const unsigned int*>(tc->data())[1], 1234u) << "user bits";
    // A pack cut within its last entry (PixelAspectRatio) is refused and
    // leaves the spec alone.
    OIIO::ImageSpec last;
    last.attribute("PixelAspectRatio", 0.9f);
    for (size_t cut = 1; cut < lunsen::cli::PackBinaryAttributes(last).size(); ++cut) {
        OIIO::ImageSpec untouched = back;
        EXPECT_FALSE(lunsen::cli::UnpackBinaryAttributes(reinterpret_cast<const unsigned char*>(pack.data()),
                                                         pack.size() - cut, untouched))
            << cut;
        EXPECT_EQ(AttributeList(untouched), AttributeList(back));
    }
}

struct ClipCase {
    const char* name;
    const char* output;
    bool outOfRange;   // the input holds values outside 0..1
    std::string note;  // after "lunsen: OUT: ", empty for none
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class ClipSaid : public ScratchTest, public ::testing::WithParamInterface<ClipCase> {};

// A float render written to a format of integer samples: what lies outside
// 0..1 is clipped, and the run says how many samples and their range.
TEST_P(ClipSaid, WhenTheOutputCannotHoldTheValues) {
    const ClipCase& c = GetParam();
    Picture<float> hdr{4, 2, 3, std::vector<float>(24, 0.5f)};
    if (c.outOfRange) {
        hdr.at(1, 0, 0) = 2.0f;
        hdr.at(2, 1, 2) = -0.5f;
        hdr.at(3, 1, 1) = 1.0f;  // the top of the range stays
    }
    WritePicture(Path("hdr.exr"), hdr, OIIO::TypeDesc::HALF);
    const std::string out = Path(c.output);
    const CliRun run = RunRender({Path("hdr.exr"), out, "--softness", "0"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.errLines(),
              c.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{"lunsen: " + out + ": " + c.note});
}

const ClipCase kClipCases[] = {
    {"png", "out.png", true,
     "2 samples outside 0..1 (values -0.5 to 2) were clipped: png files hold only 0..1; write EXR or TIFF to keep "
     "them"},
    {"webp", "out.webp", true,
     "2 samples outside 0..1 (values -0.5 to 2) were clipped: webp files hold only 0..1; write EXR or TIFF to keep "
     "them"},
    {"jpeg", "out.jpg", true,
     "2 samples outside 0..1 (values -0.5 to 2) were clipped: jpeg files hold only 0..1; write EXR or TIFF to keep "
     "them"},
    {"tiff_keeps_floats", "out.tif", true, ""},
    {"exr_keeps_floats", "out.exr", true, ""},
    {"png_in_range", "out.png", false, ""},
};

INSTANTIATE_TEST_SUITE_P(Formats, ClipSaid, ::testing::ValuesIn(kClipCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClipNote, CountsRangeAndNan) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        std::vector<float> samples;
        std::string note;
    } cases[] = {
        {{0.0f, 0.5f, 1.0f}, ""},
        {{1.5f, 0.5f, 3.0f}, "2 samples outside 0..1 (values 1.5 to 3)"},
        {{-0.25f}, "1 samples outside 0..1 (values -0.25 to -0.25)"},
        {{nan, 0.5f}, "1 samples outside 0..1 (1 NaN)"},
        {{nan, -1.0f, 2.0f}, "3 samples outside 0..1 (values -1 to 2, 1 NaN)"},
    };
    for (const auto& c : cases) {
        const std::string note =
            lunsen::cli::ClipNote("o.png", "png", lunsen::cli::CountClipped(c.samples.data(), c.samples.size()));
        EXPECT_EQ(note, c.note.empty() ? ""
                                       : "lunsen: o.png: " + c.note +
                                             " were clipped: png files hold only 0..1; write EXR or TIFF to "
                                             "keep them");
    }
}

// PNG output is as small as the library's own default makes it: the same
// pixels written by OpenImageIO with no compression setting.
TEST_F(MetadataKept, PngAtTheDefaultCompression) {
    WritePicture(Path("in.png"), CelPicture<uint8_t>(512, 384, 3));
    const CliRun run = RunRender({Path("in.png"), Path("out.png"), "--softness", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    OIIO::ImageSpec spec;
    const Picture<uint8_t> written = ReadPicture<uint8_t>(Path("out.png"), &spec);
    std::vector<unsigned char> reference;
    OIIO::Filesystem::IOVecOutput stream(reference);
    std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create("reference.png");
    out->threads(1);
    out->set_ioproxy(&stream);
    ASSERT_TRUE(out->open("reference.png", OIIO::ImageSpec(written.width, written.height, 3, OIIO::TypeDesc::UINT8)));
    ASSERT_TRUE(out->write_image(OIIO::TypeDesc::UINT8, written.samples.data()));
    ASSERT_TRUE(out->close());
    // A few chunks of metadata may differ; the image data must not be larger.
    EXPECT_LE(fs::file_size(Path("out.png")), reference.size() + 256);
}

}  // namespace
}  // namespace cli_test
