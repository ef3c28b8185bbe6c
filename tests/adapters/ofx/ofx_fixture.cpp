/*
 * Gives tests one picture and one set of settings for two routes: the OFX bundle loaded into this
 * process, and the command-line renderer run on files. The file route writes the picture, runs the
 * renderer and reads its output; the host route lays the picture out as a host's frame, pairs it
 * with a blank output and brings the result back to file order. OfxTest::SetUp loads and describes
 * the plugin first, which Instance depends on. A Picture has its top row first and no gaps, while
 * a HostFrame counts rows upwards and may have padding or a negative stride.
 */
#include "ofx_fixture.h"

#include <OpenImageIO/imageio.h>
#include <dlfcn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "adapters/ofx/ofx_params.h"

namespace ofx_test {

namespace {

template <class T>
OIIO::TypeDesc TypeOf() {
    if constexpr (std::is_same_v<T, uint8_t>) return OIIO::TypeDesc::UINT8;
    if constexpr (std::is_same_v<T, uint16_t>) return OIIO::TypeDesc::UINT16;
    return OIIO::TypeDesc::FLOAT;
}

// A 0..1 value on the file's scale.
template <class T>
T OnScale(double v) {
    // Integers round to the nearest step of the full scale: 0.6 gives 153 in 8 bits and 39321 in
    // 16. Float keeps the value as it is.
    if constexpr (std::is_same_v<T, float>) {
        return static_cast<float>(v);
    } else {
        return static_cast<T>(std::lround(v * std::numeric_limits<T>::max()));
    }
}

bool IsExr(const std::string& path) { return path.size() > 4 && path.substr(path.size() - 4) == ".exr"; }

std::string Quoted(const std::string& s) {
    std::string q(1, '\'');
    for (char c : s) {
        if (c == '\'') {
            // Inside single quotes the shell has no escape, so a quote closes the string, adds an
            // escaped quote and opens it again: it's becomes 'it'\''s'.
            q.append("'\\''");
        } else {
            q.push_back(c);
        }
    }
    q.push_back('\'');
    return q;
}

}  // namespace

template <class T>
Picture<T> TestPicture(int width, int height, int channels) {
    // The colours, off the 8-bit grid in 16 bits and float.
    static const double kColours[][3] = {
        {0.92, 0.85, 0.60}, {0.10, 0.30, 0.85}, {0.80, 0.12, 0.20}, {0.05, 0.62, 0.33}};
    Picture<T> p{width, height, channels, {}};
    p.samples.reserve(static_cast<size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double dx = x - width / 2.0, dy = y - height / 2.0;
            int colour = 0;
            // Later conditions win over earlier ones, so the stripes cut through the disc and the
            // corner covers both. At height 90 the disc's radius is 30, as the limit is 8100 / 9 =
            // 900.
            if (dx * dx + dy * dy < height * height / 9.0) colour = 1;
            if ((x + 2 * y) % 23 < 6) colour = 2;
            if (x > width * 3 / 4 && y < height / 3) colour = 3;
            double alpha = 1.0;
            if (x < width / 4 && y > height / 2) alpha = 0.6;
            if (x < width / 6 && y < height / 5) alpha = 0.0;
            for (int c = 0; c < 3; ++c) p.samples.push_back(OnScale<T>(kColours[colour][c]));
            if (channels == 4) p.samples.push_back(OnScale<T>(alpha));
        }
    }
    return p;
}

template <class T>
void WritePicture(const std::string& path, const Picture<T>& picture) {
    std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(path);
    ASSERT_TRUE(out) << OIIO::geterror();
    out->threads(1);  // OpenImageIO's pool is not instrumented for ThreadSanitizer
    OIIO::ImageSpec spec(picture.width, picture.height, picture.channels, TypeOf<T>());
    if (picture.channels == 4) {
        spec.alpha_channel = 3;
        // The samples aren't multiplied by alpha, and the attribute says so; without it
        // OpenImageIO would take them as premultiplied and divide by alpha when writing a format
        // such as PNG. EXR is left out because its convention is premultiplied colour.
        if (!IsExr(path)) spec.attribute("oiio:UnassociatedAlpha", 1);
    }
    ASSERT_TRUE(out->open(path, spec)) << out->geterror();
    ASSERT_TRUE(out->write_image(TypeOf<T>(), picture.samples.data())) << out->geterror();
    ASSERT_TRUE(out->close()) << out->geterror();
}

template <class T>
Picture<T> ReadPicture(const std::string& path) {
    Picture<T> p;
    OIIO::ImageSpec config;
    // Asks for colour not multiplied by alpha; by default OpenImageIO premultiplies such files on
    // reading.
    config.attribute("oiio:UnassociatedAlpha", 1);
    std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::open(path, &config);
    EXPECT_TRUE(in) << path << ": " << OIIO::geterror();
    if (!in) return p;
    in->threads(1);
    const OIIO::ImageSpec& spec = in->spec();
    // read_image converts to T without complaint, so a file of another depth has to be caught
    // here.
    EXPECT_EQ(spec.format, TypeOf<T>()) << path;
    p.width = spec.width, p.height = spec.height, p.channels = spec.nchannels;
    p.samples.resize(static_cast<size_t>(p.width) * p.height * p.channels);
    EXPECT_TRUE(in->read_image(0, 0, 0, p.channels, TypeOf<T>(), p.samples.data())) << in->geterror();
    in->close();
    return p;
}

// The template bodies are in a .cpp file, so tests can link only with the types instantiated
// below; a new sample type needs a line there and a branch in TypeOf.
#define LUNSEN_OFX_PICTURE_TYPES(T)                                       \
    template Picture<T> TestPicture<T>(int, int, int);                    \
    template void WritePicture<T>(const std::string&, const Picture<T>&); \
    template Picture<T> ReadPicture<T>(const std::string&);
LUNSEN_OFX_PICTURE_TYPES(uint8_t)
LUNSEN_OFX_PICTURE_TYPES(uint16_t)
LUNSEN_OFX_PICTURE_TYPES(float)

std::vector<std::string> Settings::Args() const {
    std::vector<std::string> a = {"--threshold", std::to_string(threshold), "--softness", std::to_string(softness),
                                  "--bias",      std::to_string(bias)};
    // Key settings are passed only with the key on, so invert without the key is dropped here,
    // whereas SetParams hands over each value.
    if (key) {
        a.insert(a.end(), {"--key", std::to_string(red) + "," + std::to_string(green) + "," + std::to_string(blue),
                           "--key-threshold", std::to_string(keyThreshold)});
        if (invert) a.push_back("--invert");
    }
    return a;
}

int RunLunsenRender(const std::string& in, const std::string& out, const std::vector<std::string>& args,
                    std::string& err) {
    const std::string errFile = out + ".stderr";
    std::string command = Quoted(LUNSEN_CLI_PATH);
    for (const std::string& a : {std::string("render"), in, out, std::string("--factory-defaults")})
        command.append(" ").append(Quoted(a));
    for (const std::string& a : args) command.append(" ").append(Quoted(a));
    command.append(" 2>").append(Quoted(errFile));
    const int status = std::system(command.c_str());
    std::ifstream e(errFile);
    std::stringstream text;
    text << e.rdbuf();
    err = text.str();
    // 128 covers a shell ended by a signal and a system() that returned -1; otherwise the shell's
    // exit code is passed on.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

Bundle::Bundle() {
    const std::string path = std::string(LUNSEN_OFX_BUNDLE) + "/Contents/Linux-x86-64/lunsen.ofx";
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // gtest's ASSERT can't be used in a constructor, so the reason is kept for SetUp to
        // report.
        error_ = dlerror();
        return;
    }
    count_ = reinterpret_cast<OfxGetNumberOfPluginsFunc>(dlsym(handle_, kOfxGetNumberOfPluginsName));
    plugin_ = reinterpret_cast<OfxGetPluginFunc>(dlsym(handle_, kOfxGetPluginName));
    if (!count_ || !plugin_) error_ = "the bundle's binary lacks an entry point";
}

Bundle::~Bundle() {
    if (handle_) dlclose(handle_);
}

void OfxTest::SetUp() {
    ASSERT_TRUE(bundle_.loaded()) << bundle_.error();
    ASSERT_EQ(bundle_.count(), 1);
    host_ = std::make_unique<TestHost>(bundle_.plugin(0));
    // The order follows the OFX life cycle: load, describe, then describe in each context, before
    // an instance is created in it.
    ASSERT_EQ(host_->Load(), kOfxStatOK);
    ASSERT_EQ(host_->Describe(), kOfxStatOK);
    ASSERT_EQ(host_->DescribeInContext(kOfxImageEffectContextFilter), kOfxStatOK);
    ASSERT_EQ(host_->DescribeInContext(kOfxImageEffectContextGeneral), kOfxStatOK);
    std::string pattern = (std::filesystem::temp_directory_path() / "lunsen-ofx-XXXXXX").string();
    // mkdtemp overwrites the X's in place. dir_ is set only once the folder exists, so TearDown
    // removes nothing otherwise.
    ASSERT_TRUE(mkdtemp(pattern.data()));
    dir_ = pattern;
}

void OfxTest::TearDown() {
    // SetUp may have stopped early, so host_ can be null. It is released here, while the bundle
    // whose plugin it was given is still loaded.
    if (host_) {
        EXPECT_EQ(host_->Unload(), kOfxStatOK);
    }
    host_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

void SetParams(Effect& instance, const Settings& s) {
    using lunsen::adapters::ofx::ChannelToUnit;
    const struct {
        const char* name;
        std::vector<double> value;
    } values[] = {
        {"threshold", {double(s.threshold)}},
        {"softness", {double(s.softness)}},
        {"bias", {double(s.bias)}},
        {"keyEnable", {double(s.key)}},
        {"keyColor", {ChannelToUnit(s.red), ChannelToUnit(s.green), ChannelToUnit(s.blue)}},
        {"keyThreshold", {double(s.keyThreshold)}},
        {"keyInvert", {double(s.invert)}},
    };
    for (const auto& v : values) {
        Param* p = instance.params.Find(v.name);
        ASSERT_TRUE(p) << v.name;
        ASSERT_EQ(p->value.size(), v.value.size()) << v.name;
        p->value = v.value;
    }
}

std::unique_ptr<Effect> OfxTest::Instance(const std::string& context, const Settings& settings) {
    OfxStatus status = kOfxStatFailed;
    std::unique_ptr<Effect> instance = host_->CreateInstance(context, status);
    EXPECT_EQ(status, kOfxStatOK);
    if (instance) SetParams(*instance, settings);
    return instance;
}

template <class T>
HostFrame ToHost(const Picture<T>& p, int sign, int padding, int x1, int y1, const char* depth,
                 const char* premultiplication) {
    const size_t row = static_cast<size_t>(p.width) * p.channels * sizeof(T);
    const size_t step = row + static_cast<size_t>(padding);
    HostFrame f;
    f.memory.assign(step * p.height, 0xA5);
    for (int r = 0; r < p.height; ++r) {
        // File row r is the host's row y = height - 1 - r (y grows upwards).
        const int y = p.height - 1 - r;
        // With three rows and a step of 20, file row 0 is y = 2: it lies at byte 40 when the
        // stride is positive and at byte 0 when it is negative.
        const size_t at = sign > 0 ? static_cast<size_t>(y) * step : static_cast<size_t>(r) * step;
        std::memcpy(f.memory.data() + at, p.samples.data() + static_cast<size_t>(r) * p.width * p.channels, row);
    }
    // data points at y = 0, the last row in memory for a negative stride. It points into this
    // frame's own memory, so a plain copy of a HostFrame would still refer to the first one's
    // buffer; Blank rebuilds the pointer for that reason.
    f.image.data = sign > 0 ? f.memory.data() : f.memory.data() + (p.height - 1) * step;
    f.image.rowBytes = sign * static_cast<int>(step);
    f.image.bounds = OfxRectI{x1, y1, x1 + p.width, y1 + p.height};
    f.image.depth = depth;
    f.image.components = p.channels == 4 ? kOfxImageComponentRGBA : kOfxImageComponentRGB;
    f.image.premultiplication = p.channels == 3 ? kOfxImageOpaque : premultiplication;
    return f;
}

HostFrame Blank(const HostFrame& like) {
    HostFrame f{std::vector<uint8_t>(like.memory.size(), 0x5A), like.image};
    const ptrdiff_t offset = static_cast<uint8_t*>(like.image.data) - like.memory.data();
    f.image.data = f.memory.data() + offset;
    return f;
}

template <class T>
Picture<T> FromHost(const HostFrame& frame, int width, int height, int channels) {
    Picture<T> p{width, height, channels, std::vector<T>(static_cast<size_t>(width) * height * channels)};
    const size_t row = static_cast<size_t>(width) * channels * sizeof(T);
    for (int r = 0; r < height; ++r) {
        const int y = height - 1 - r;
        // The signed product lets one formula serve both stride directions, and only the row's own
        // bytes are copied, not the padding.
        const auto* from =
            static_cast<const uint8_t*>(frame.image.data) + static_cast<ptrdiff_t>(y) * frame.image.rowBytes;
        std::memcpy(p.samples.data() + static_cast<size_t>(r) * width * channels, from, row);
    }
    return p;
}

#define LUNSEN_OFX_FRAME_TYPES(T)                                                                  \
    template HostFrame ToHost<T>(const Picture<T>&, int, int, int, int, const char*, const char*); \
    template Picture<T> FromHost<T>(const HostFrame&, int, int, int);
LUNSEN_OFX_FRAME_TYPES(uint8_t)
LUNSEN_OFX_FRAME_TYPES(uint16_t)
LUNSEN_OFX_FRAME_TYPES(float)

}  // namespace ofx_test
