// What the CLI tests share: running the lunsen program, a scratch folder per
// test, writing and reading pictures exactly, and rendering the same pixels
// directly through the simulated host for comparison.
#pragma once
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "hostsim/hostsim.h"

namespace cli_test {

struct CliRun {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
    // The lines of err, less libpng's own messages.
    std::vector<std::string> errLines() const;
};

// Runs a program with the arguments (no shell) and waits for it.
CliRun RunProgram(const std::string& program, const std::vector<std::string>& args);
// The same for the lunsen program of this build.
CliRun RunLunsen(const std::vector<std::string>& args);
// The same with --plugin set to the plug-in of this build.
CliRun RunRender(std::vector<std::string> args);

// A fresh, empty folder for one test, removed with the fixture.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // Names in the folder (not recursive), sorted.
    std::vector<std::string> Listing(const std::string& sub = "") const;
    // True when no renderer temporary file is left in the folder or below.
    bool NoTempFiles() const;
    std::filesystem::path dir_;
};

// Interleaved samples as stored in a file, in the type asked for.
template <class T>
struct Picture {
    int width = 0, height = 0, channels = 0;
    std::vector<T> samples;
    T& at(int x, int y, int c) { return samples[(static_cast<size_t>(y) * width + x) * channels + c]; }
    const T& at(int x, int y, int c) const { return samples[(static_cast<size_t>(y) * width + x) * channels + c]; }
};

template <class T>
OIIO::TypeDesc TypeOf();

// Writes the samples as they are (straight alpha kept straight). `format`
// is the file's sample type; empty means T's.
template <class T>
void WritePicture(const std::string& path, const Picture<T>& picture, OIIO::TypeDesc format = OIIO::TypeDesc());
// Reads the samples exactly as stored; fails the test if it cannot.
template <class T>
Picture<T> ReadPicture(const std::string& path, OIIO::ImageSpec* spec = nullptr);

// A busy test picture: aliased discs, stripes and diagonals in flat colours
// on a background, with transparent and half-transparent areas when
// channels is 4. Values on the file's scale of T (255, 65535, 1.0).
template <class T>
Picture<T> CelPicture(int width, int height, int channels);

// The effect values of one run, as the host's parameters take them.
struct Values {
    int threshold = 10, softness = 70, bias = 0;
    bool key = false;
    int r = 255, g = 255, b = 255;
    int keyThreshold = 0;
    bool invert = false;
    std::vector<std::string> Args() const;  // the matching lunsen options
};

// Renders a world through the plug-in of this build, with the simulated host
// driven the way the renderer drives it. Returns the host's error.
PF_Err RenderDirect(const Values& values, hostsim::World& input, hostsim::World& output);

// The renderer's 16-bit convention, written out here independently.
inline uint16_t ToHost16(uint32_t v) { return static_cast<uint16_t>((v * 32768 + 32767) / 65535); }
inline uint16_t ToFile16(uint32_t h) { return static_cast<uint16_t>((h * 65535 + 16384) / 32768); }

}  // namespace cli_test
