// lunsen.plugin in a Toonz host of our own (toonz_test_host.h), each fact of
// the hosts as measured with tcomposer played against `lunsen render`: a
// premultiplied picture is written as a PNG (samples as stored), the renderer
// smooths it with --premultiplied, and every frame or tile the plug-in
// renders of that picture, reordered from B,G,R,M bottom-up to RGBA top-down
// and nothing else, must equal that area of the renderer's output sample for
// sample. Both depths, whole frames, tiles (with the camera known, and
// without, through the margin), frames on eight threads at once through one
// instance, keyframed and keyed controls, and the bounding box through the
// render's affine.
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "adapters/effect_controls.h"
#include "effect/controls.h"
#include "toonz_test_host.h"
#include "toonz_test_picture.h"

namespace lunsen::adapters::toonz::testing {
namespace {

constexpr toonz_affine_t kIdentity{1, 0, 0, 0, 1, 0};
constexpr toonz_rect_t kNoCamera{0, 0, 0, 0};
class TempDir {
public:
    TempDir() {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/lunsen-toonz-XXXXXX";
        path_ = mkdtemp(pattern.data()) ? pattern : "";
    }
    ~TempDir() {
        if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// PNG files of premultiplied samples, written and read as stored.
bool WritePng(const std::string& path, const Picture& p) {
    OIIO::ImageSpec spec(p.width, p.height, 4, p.element == kTile64P ? OIIO::TypeDesc::UINT16 : OIIO::TypeDesc::UINT8);
    spec.attribute("oiio:UnassociatedAlpha", 1);
    auto out = OIIO::ImageOutput::create(path);
    if (!out || !out->open(path, spec)) return false;
    bool ok = false;
    if (p.element == kTile64P) {
        ok = out->write_image(OIIO::TypeDesc::UINT16, p.rgba.data());
    } else {
        std::vector<uint8_t> narrow(p.rgba.begin(), p.rgba.end());
        ok = out->write_image(OIIO::TypeDesc::UINT8, narrow.data());
    }
    return out->close() && ok;
}

std::vector<uint16_t> ReadPng(const std::string& path, int element) {
    OIIO::ImageSpec hint;
    hint.attribute("oiio:UnassociatedAlpha", 1);
    auto in = OIIO::ImageInput::open(path, &hint);
    if (!in || in->spec().nchannels != 4) return {};
    const size_t n = static_cast<size_t>(in->spec().width) * in->spec().height * 4;
    std::vector<uint16_t> samples(n);
    if (element == kTile64P) {
        if (!in->read_image(0, 0, 0, 4, OIIO::TypeDesc::UINT16, samples.data())) return {};
    } else {
        std::vector<uint8_t> narrow(n);
        if (!in->read_image(0, 0, 0, 4, OIIO::TypeDesc::UINT8, narrow.data())) return {};
        samples.assign(narrow.begin(), narrow.end());
    }
    return samples;
}

// What `lunsen render --premultiplied` writes for the picture with these
// options: premultiplied RGBA, top row first.
std::vector<uint16_t> CliReference(const Picture& p, const std::string& options) {
    TempDir dir;
    const std::string in = dir.Path() + "/in.png", out = dir.Path() + "/out.png";
    if (dir.Path().empty() || !WritePng(in, p)) return {};
    const std::string command =
        std::string("'") + LUNSEN_CLI + "' render '" + in + "' '" + out + "' --premultiplied --quiet " + options;
    if (std::system(command.c_str()) != 0) return {};
    return ReadPng(out, p.element);
}

size_t Differences(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

class ToonzPlugin : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plugin_ = new Plugin(LUNSEN_TOONZ_PLUGIN); }
    static void TearDownTestSuite() {
        delete plugin_;
        plugin_ = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(plugin_->Error(), "");
        ASSERT_TRUE(plugin_->MakeNode(node_));
        Host::Instance().TakeReads();
    }
    void TearDown() override {
        EXPECT_EQ(Host::Instance().OpenTiles(), 0);
        EXPECT_EQ(Host::Instance().OpenLocks(), 0);
        EXPECT_TRUE(Host::Instance().SettingsPassedOn());
    }

    static Plugin* plugin_;
    Node node_;
};
Plugin* ToonzPlugin::plugin_ = nullptr;

TEST_F(ToonzPlugin, ProbeAndParametersComeFromTheDescription) {
    EXPECT_STREQ(plugin_->Probe().id, "lunsen");
    EXPECT_EQ(node_.ports, std::vector<std::string>{"Source"});
    size_t described = 0;
    for (const effect::Control& c : effect::kControls) {
        if (!c.paramName) continue;
        ++described;
        SCOPED_TRACE(c.paramName);
        auto it = node_.params.find(c.paramName);
        ASSERT_NE(it, node_.params.end());
        const Param& p = it->second;
        switch (c.kind) {
        case effect::ControlKind::kSlider:
            EXPECT_EQ(p.type, kParamDouble);
            EXPECT_EQ(p.keys.at(0), c.factory[0]);
            break;
        case effect::ControlKind::kCheckbox:
            EXPECT_EQ(p.type, kParamBool);
            EXPECT_EQ(p.integer, c.factory[0]);
            break;
        case effect::ControlKind::kColor:
            EXPECT_EQ(p.type, kParamPixel);
            EXPECT_EQ(p.color.c0, c.factory[0]);
            EXPECT_EQ(p.color.c1, c.factory[1]);
            EXPECT_EQ(p.color.c2, c.factory[2]);
            break;
        default: ADD_FAILURE();
        }
    }
    EXPECT_EQ(node_.params.size(), described);
}

// The README's section names the parameters as scene files store them.
TEST(ToonzReadme, NamesTheStoredParameters) {
    std::ifstream in(LUNSEN_SOURCE_DIR "/README.md", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string readme = text.str();
    const size_t section = readme.find("## In Tahoma2D and OpenToonz");
    ASSERT_NE(section, std::string::npos);
    const std::string body = readme.substr(section, readme.find("\n## ", section + 1) - section);
    for (const effect::Control& c : effect::kControls) {
        if (!c.paramName) continue;
        std::string quoted(1, '`');
        quoted.append(c.paramName).push_back('`');
        EXPECT_NE(body.find(quoted), std::string::npos) << c.paramName;
    }
}

// Whole frames and tiles at both depths, with the controls as the renderer's
// options: the same pixels as `lunsen render`.
TEST_F(ToonzPlugin, FramesAndTilesEqualTheRenderer) {
    const struct {
        const char* name;
        const char* options;
        void (*set)(Node&);
        double frame;
    } cases[] = {
        {"defaults", "", [](Node&) {}, 0},
        {"keyframed threshold and softness", "--threshold 35 --softness 50",
         [](Node& n) {
             n.params["threshold"].keys = {{0, 10}, {10, 60}};
             n.params["softness"].keys = {{4, 50}};
         },
         5},
        {"key", "--key 230,40,30 --key-threshold 20 --bias 40",
         [](Node& n) {
             n.params["keyEnable"].integer = 1;
             n.params["keyColor"].color = toonz_param_color_t{230, 40, 30, 255};
             n.params["keyThreshold"].keys = {{0, 20.4}};
             n.params["bias"].keys = {{0, 39.6}};
         },
         0},
        {"inverted key", "--key 20,90,200 --invert",
         [](Node& n) {
             n.params["keyEnable"].integer = 1;
             n.params["keyInvert"].integer = 1;
             n.params["keyColor"].color = toonz_param_color_t{20, 90, 200, 255};
         },
         0},
    };
    for (int element : {kTile32P, kTile64P}) {
        const Picture picture = MakePicture(element);
        node_.upstream = &picture;
        const PixelRect frame = Outward(Box(picture));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (element == kTile64P ? ", 16-bit" : ", 8-bit"));
            Node node = node_;
            c.set(node);
            const std::vector<uint16_t> expected = CliReference(picture, c.options);
            ASSERT_EQ(expected.size(), picture.rgba.size());
            ASSERT_GT(Differences(expected, picture.rgba), 0u);  // the renderer changed something

            const toonz_rendering_setting_t rs = RenderSettings(kIdentity, Box(picture), element == kTile64P ? 64 : 32);
            Host& host = Host::Instance();
            EXPECT_EQ(TileRgba(host.Render(*plugin_, node, rs, c.frame, element, frame)), expected);
            EXPECT_EQ(host.TakeReads(), std::vector<PixelRect>{frame});

            // Tiles with the camera known read the whole frame; without it,
            // the tile and its margin.
            const toonz_rendering_setting_t unknown = RenderSettings(kIdentity, kNoCamera, rs.bpp);
            for (const PixelRect& t : Tiles(frame, 48, 32)) {
                EXPECT_EQ(TileRgba(host.Render(*plugin_, node, rs, c.frame, element, t)), Cut(expected, picture, t));
                EXPECT_EQ(TileRgba(host.Render(*plugin_, node, unknown, c.frame, element, t)),
                          Cut(expected, picture, t));
            }
            const std::vector<PixelRect> reads = host.TakeReads();
            for (size_t i = 0; i < reads.size(); i += 2) {
                EXPECT_EQ(reads[i], frame);
                EXPECT_LE(reads[i + 1].Width(), 48 + 2 * kTileMargin);
            }
        }
    }
}

// The tiles above cut steps: a tile smoothed from its own area alone, as a
// plug-in reading no margin would, differs from the whole frame.
TEST_F(ToonzPlugin, TilesSmoothedAloneWouldDiffer) {
    const Picture picture = MakePicture(kTile32P);
    const std::vector<uint16_t> expected = CliReference(picture, "");
    ASSERT_FALSE(expected.empty());
    size_t differing = 0;
    for (const PixelRect& t : Tiles(Outward(Box(picture)), 48, 32))
        differing += Differences(SmoothedAlone(picture, t, kDefaultSettings), Cut(expected, picture, t));
    EXPECT_GT(differing, 0u);
}

// Eight frames at once through one instance, as `-nthreads all` renders
// them, each frame its own threshold (keyframed), each as the renderer's.
TEST_F(ToonzPlugin, FramesOnEightThreadsAtOnce) {
    const Picture picture = MakePicture(kTile32P);
    node_.upstream = &picture;
    node_.params["threshold"].keys = {{0, 10}, {7, 80}};
    std::vector<std::vector<uint16_t>> expected(8);
    for (int f = 0; f < 8; ++f) {
        expected[f] = CliReference(picture, "--threshold " + std::to_string(10 + 10 * f));
        ASSERT_FALSE(expected[f].empty());
    }
    const toonz_rendering_setting_t rs = RenderSettings(kIdentity, Box(picture), 32);
    std::vector<std::vector<uint16_t>> got(8);
    std::vector<std::thread> threads;
    for (int f = 0; f < 8; ++f)
        threads.emplace_back([&, f] {
            for (int round = 0; round < 3; ++round)
                got[f] = TileRgba(Host::Instance().Render(*plugin_, node_, rs, f, kTile32P, Outward(Box(picture))));
        });
    for (std::thread& t : threads) t.join();
    for (int f = 0; f < 8; ++f) EXPECT_EQ(got[f], expected[f]) << "frame " << f;
}

// The bounding box: the upstream's comes mapped by the render's affine, the
// host maps the answer again, so the answer is the upstream's mapped back.
TEST_F(ToonzPlugin, BoundingBoxMapsBackThroughTheAffine) {
    const Picture picture = MakePicture(kTile32P);
    node_.upstream = &picture;
    const struct {
        const char* name;
        toonz_affine_t affine;
    } cases[] = {{"identity", kIdentity},
                 {"scale and shift", {2, 0, 15, 0, 0.5, -8}},
                 {"rotation", {0, -1, 3, 1, 0, 4}},
                 {"shear", {1, 0.25, 0, 0, 1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const toonz_rendering_setting_t rs = RenderSettings(c.affine, kNoCamera, 32);
        toonz_rect_t box{};
        ASSERT_EQ(plugin_->Handler().do_get_bbox(&node_, &rs, 0, &box), kOk);
        const toonz_rect_t want = Box(picture);
        if (c.affine.a12 == 0.25) {  // a sheared box's box is wider than the picture
            EXPECT_LE(box.x0, want.x0);
            EXPECT_GE(box.x1, want.x1);
            continue;
        }
        EXPECT_NEAR(box.x0, want.x0, 1e-9);
        EXPECT_NEAR(box.y0, want.y0, 1e-9);
        EXPECT_NEAR(box.x1, want.x1, 1e-9);
        EXPECT_NEAR(box.y1, want.y1, 1e-9);
    }
    Node unconnected = node_;
    unconnected.upstream = nullptr;
    const toonz_rendering_setting_t rs = RenderSettings(kIdentity, kNoCamera, 32);
    toonz_rect_t box{};
    EXPECT_NE(plugin_->Handler().do_get_bbox(&unconnected, &rs, 0, &box), kOk);
}

// Tiles outside the picture, and a node with nothing connected, come out
// transparent; a tile overlapping the picture's edge has the picture's part.
TEST_F(ToonzPlugin, OutsideThePictureIsTransparent) {
    const Picture picture = MakePicture(kTile64P);
    node_.upstream = &picture;
    const toonz_rendering_setting_t rs = RenderSettings(kIdentity, kNoCamera, 64);
    const PixelRect frame = Outward(Box(picture));
    const std::vector<uint16_t> expected = CliReference(picture, "");
    ASSERT_FALSE(expected.empty());
    const PixelRect outside{frame.x1 + 5, frame.y0, frame.x1 + 25, frame.y0 + 10};
    EXPECT_EQ(TileRgba(Host::Instance().Render(*plugin_, node_, rs, 0, kTile64P, outside)),
              std::vector<uint16_t>(20 * 10 * 4, 0));
    const PixelRect edge{frame.x0 - 10, frame.y1 - 30, frame.x0 + 30, frame.y1 + 10};
    EXPECT_EQ(TileRgba(Host::Instance().Render(*plugin_, node_, rs, 0, kTile64P, edge)), Cut(expected, picture, edge));
    Node unconnected = node_;
    unconnected.upstream = nullptr;
    EXPECT_EQ(TileRgba(Host::Instance().Render(*plugin_, unconnected, rs, 0, kTile64P, edge)),
              std::vector<uint16_t>(40 * 40 * 4, 0));
}

}  // namespace
}  // namespace lunsen::adapters::toonz::testing
