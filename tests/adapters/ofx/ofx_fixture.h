// What the OpenFX bundle's tests share: the bundle loaded as a host loads
// it (from the bundle's folder, dlopen, the two exported functions), the
// test host over it, a test picture at each depth, files written and read
// exactly, and `lunsen render` run on them for the reference.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofx_test_host.h"

namespace ofx_test {

// Samples of a picture as a file holds them: rows top first, interleaved.
template <class T>
struct Picture {
    int width = 0, height = 0, channels = 0;
    std::vector<T> samples;
};

// Flat-coloured discs, stripes and diagonals, with half- and fully
// transparent areas when channels is 4; samples on the file's scale (255,
// 65535, 1.0).
template <class T>
Picture<T> TestPicture(int width, int height, int channels);

// Writes or reads samples as stored (straight alpha kept straight; EXR
// colour as it is, which its convention takes as premultiplied).
template <class T>
void WritePicture(const std::string& path, const Picture<T>& picture);
template <class T>
Picture<T> ReadPicture(const std::string& path);

// The effect's values for one run, as the CLI's options.
struct Settings {
    int threshold = 10, softness = 70, bias = 0;
    bool key = false;
    int red = 255, green = 255, blue = 255;
    int keyThreshold = 0;
    bool invert = false;
    std::vector<std::string> Args() const;
};

// Runs `lunsen render IN OUT --factory-defaults ARGS...`; its exit status
// (stderr into `err`).
int RunLunsenRender(const std::string& in, const std::string& out, const std::vector<std::string>& args,
                    std::string& err);

// The bundle's binary for this platform, loaded.
class Bundle {
public:
    Bundle();
    ~Bundle();
    bool loaded() const { return count_ && plugin_; }
    int count() const { return count_ ? count_() : 0; }
    OfxPlugin* plugin(int nth) const { return plugin_ ? plugin_(nth) : nullptr; }
    const std::string& error() const { return error_; }

private:
    void* handle_ = nullptr;
    OfxGetNumberOfPluginsFunc count_ = nullptr;
    OfxGetPluginFunc plugin_ = nullptr;
    std::string error_;
};

// The bundle loaded, described in both contexts, for a test; a scratch
// folder removed with it.
class OfxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    // A new instance in `context` with these settings.
    std::unique_ptr<Effect> Instance(const std::string& context, const Settings& settings);

    Bundle bundle_;
    std::unique_ptr<TestHost> host_;
    std::string dir_;
};

// Sets an instance's parameters to the settings.
void SetParams(Effect& instance, const Settings& s);

// A host image over `memory`: rows bottom first with a positive row step
// (Natron), or top first with a negative one (MLT), `padding` bytes after
// each row; bounds from `x1`, `y1`.
struct HostFrame {
    std::vector<uint8_t> memory;
    Image image;
};
template <class T>
HostFrame ToHost(const Picture<T>& p, int sign, int padding, int x1, int y1, const char* depth,
                 const char* premultiplication);
// An output frame of the same layout, filled with a byte pattern.
HostFrame Blank(const HostFrame& like);
// The host frame's samples in file order.
template <class T>
Picture<T> FromHost(const HostFrame& frame, int width, int height, int channels);

}  // namespace ofx_test
