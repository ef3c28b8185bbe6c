// An interleaved picture in memory, three (RGB) or four (RGBA) samples per
// pixel, as the renderer holds a file's pixels between the file and the host
// world. The sample type follows the host depth: uint8_t for 8-bit, uint16_t
// (file scale 0..65535) for 16-bit, float for 32-bit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lunsen::cli {

template <class T>
struct Raster {
    int width = 0;
    int height = 0;
    int channels = 0;  // 3 or 4; alpha, if any, is last
    std::vector<T> samples;

    Raster() = default;
    Raster(int w, int h, int c) : width(w), height(h), channels(c), samples(static_cast<size_t>(w) * h * c) {}
    bool hasAlpha() const { return channels == 4; }
    T* pixel(int x, int y) { return samples.data() + (static_cast<size_t>(y) * width + x) * channels; }
    const T* pixel(int x, int y) const { return samples.data() + (static_cast<size_t>(y) * width + x) * channels; }
};

}  // namespace lunsen::cli
