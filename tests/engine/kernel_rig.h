// Running the kernels against the simulated host, and the pictures the
// kernel tests feed them: drawn from strings, flat, or random "cel-like"
// frames (flat regions of a few colours, aliased shapes and lines) at any
// depth, with independent rowbytes padding for input and output.
#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/render_frame.h"
#include "host/dispatch_kernel.h"
#include "host/render_job.h"
#include "hostbase/host_error.h"
#include "hostsim/hostsim.h"
#include "pixel_compare.h"

namespace lunsen::test {

// The kernels send no commands; the host only needs some entry point.
inline PF_Err NoCommands(PF_Cmd, PF_InData*, PF_OutData*, PF_ParamDef**, PF_LayerDef*, void*) { return PF_Err_NONE; }

// The kernel of `format` and `mode` through the one dispatch, whatever
// pixel format and key checkboxes `job` held.
inline PF_Err RenderAs(PF_PixelFormat format, RenderJob job, KeyMode mode) {
    job.pixelFormat = format;
    job.values.ColorkeyEnable = mode == KeyMode::None ? 0 : 1;
    job.values.ColorkeyInvert = mode == KeyMode::Inverted ? 1 : 0;
    return DispatchKernel(job);
}

template <class Pixel>
struct DepthTraits;
template <>
struct DepthTraits<PF_Pixel> {
    static constexpr effect::PixelDepth kDepth = effect::PixelDepth::Bits8;
    static PF_Err Render(const RenderJob& job, KeyMode mode) { return RenderAs(PF_PixelFormat_ARGB32, job, mode); }
    static PF_Pixel From8(const PF_Pixel& p) { return p; }
};
template <>
struct DepthTraits<PF_Pixel16> {
    static constexpr effect::PixelDepth kDepth = effect::PixelDepth::Bits16;
    static PF_Err Render(const RenderJob& job, KeyMode mode) { return RenderAs(PF_PixelFormat_ARGB64, job, mode); }
    static PF_Pixel16 From8(const PF_Pixel& p) {
        auto c = [](A_u_char v) { return static_cast<A_u_short>(v * 32768 / 255); };
        return PF_Pixel16{c(p.alpha), c(p.red), c(p.green), c(p.blue)};
    }
};
template <>
struct DepthTraits<PF_PixelFloat> {
    static constexpr effect::PixelDepth kDepth = effect::PixelDepth::Float32;
    static PF_Err Render(const RenderJob& job, KeyMode mode) { return RenderAs(PF_PixelFormat_ARGB128, job, mode); }
    static PF_PixelFloat From8(const PF_Pixel& p) {
        auto c = [](A_u_char v) { return static_cast<float>(v) / 255.0f; };
        return PF_PixelFloat{c(p.alpha), c(p.red), c(p.green), c(p.blue)};
    }
};

inline ParamSnapshot Params(int32_t softness = 70, int32_t bias = 0, int32_t threshold = 10) {
    ParamSnapshot v = FactoryDefaults;
    v.Softness = softness;
    v.Bias = bias;
    v.ColorThreshold = threshold;
    return v;
}

inline ParamSnapshot WithKey(ParamSnapshot v, PF_Pixel key, int32_t keyThreshold) {
    v.ColorkeyEnable = 1;
    v.KeycolorR = key.red;
    v.KeycolorG = key.green;
    v.KeycolorB = key.blue;
    v.ColorkeyThreshold = keyThreshold;
    return v;
}

// One kernel call through the simulated host. A thrown host error (a refused
// suite) comes back as its code, as the entry point would return it.
template <class Pixel>
PF_Err RunKernel(hostsim::Host& host, const ParamSnapshot& values, KeyMode mode, hostsim::World& input,
                 hostsim::World& output) {
    RenderJob job = FactoryRenderJob(&host.inData());
    job.values = values;
    job.pixelFormat = input.pixelFormat();
    job.input = input.def();
    job.output = output.def();
    try {
        return DepthTraits<Pixel>::Render(job, mode);
    } catch (const HostError& e) {
        return e.code;
    }
}

template <class Pixel>
void FillPixels(hostsim::World& world, const std::vector<Pixel>& pixels) {
    for (int y = 0; y < world.height(); ++y)
        for (int x = 0; x < world.width(); ++x)
            world.at<Pixel>(x, y) = pixels[static_cast<size_t>(y) * world.width() + x];
}

template <class Pixel>
std::vector<Pixel> ReadPixels(const hostsim::World& world) {
    std::vector<Pixel> pixels;
    for (int y = 0; y < world.height(); ++y)
        for (int x = 0; x < world.width(); ++x) pixels.push_back(world.at<Pixel>(x, y));
    return pixels;
}

// A picture from strings, one character per pixel, through an 8-bit palette
// converted to the depth.
template <class Pixel>
std::vector<Pixel> Draw(const std::vector<std::string>& rows, const std::map<char, PF_Pixel>& palette) {
    std::vector<Pixel> pixels;
    for (const std::string& row : rows)
        for (char c : row) pixels.push_back(DepthTraits<Pixel>::From8(palette.at(c)));
    return pixels;
}

// Random pixels of the depth: any bytes (8-bit), any words up to 32768 or
// beyond (16-bit), values around 0..1 (float).
template <class Pixel>
Pixel RandomPixel(std::mt19937& rng);
template <>
inline PF_Pixel RandomPixel<PF_Pixel>(std::mt19937& rng) {
    std::uniform_int_distribution<int> b(0, 255);
    return PF_Pixel{static_cast<A_u_char>(b(rng)), static_cast<A_u_char>(b(rng)), static_cast<A_u_char>(b(rng)),
                    static_cast<A_u_char>(b(rng))};
}
template <>
inline PF_Pixel16 RandomPixel<PF_Pixel16>(std::mt19937& rng) {
    std::uniform_int_distribution<int> w(0, 32768);
    return PF_Pixel16{static_cast<A_u_short>(w(rng)), static_cast<A_u_short>(w(rng)), static_cast<A_u_short>(w(rng)),
                      static_cast<A_u_short>(w(rng))};
}
template <>
inline PF_PixelFloat RandomPixel<PF_PixelFloat>(std::mt19937& rng) {
    std::uniform_real_distribution<float> f(-0.05f, 1.05f);
    return PF_PixelFloat{f(rng), f(rng), f(rng), f(rng)};
}

// A cel-like picture: a ground colour, then rectangles, aliased discs,
// one-pixel lines (straight and 45 degrees), staircases and single pixels in
// a handful of colours. `palette` gives the colours; one of them may be the
// key colour, another a shade of it within the key threshold.
template <class Pixel>
std::vector<Pixel> CelPicture(int width, int height, const std::vector<Pixel>& palette, std::mt19937& rng) {
    std::vector<Pixel> px(static_cast<size_t>(width) * height, palette[0]);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(palette.size()) - 1);
    std::uniform_int_distribution<int> xs(0, std::max(0, width - 1)), ys(0, std::max(0, height - 1));
    auto put = [&](int x, int y, const Pixel& p) {
        if (x >= 0 && y >= 0 && x < width && y < height) px[static_cast<size_t>(y) * width + x] = p;
    };
    const int shapes = 2 + (width * height) / 60;
    for (int s = 0; s < shapes; ++s) {
        const Pixel colour = palette[pick(rng)];
        const int x0 = xs(rng), y0 = ys(rng);
        const int x1 = xs(rng), y1 = ys(rng);
        switch (s % 6) {
        case 0:  // rectangle
            for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
                for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) put(x, y, colour);
            break;
        case 1: {  // aliased disc
            const int r = 1 + std::abs(x1 - x0) / 3;
            for (int y = y0 - r; y <= y0 + r; ++y)
                for (int x = x0 - r; x <= x0 + r; ++x)
                    if ((x - x0) * (x - x0) + (y - y0) * (y - y0) <= r * r) put(x, y, colour);
            break;
        }
        case 2:  // horizontal or vertical one-pixel line
            if (s & 8) {
                for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) put(x, y0, colour);
            } else {
                for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) put(x0, y, colour);
            }
            break;
        case 3: {  // 45-degree line
            const int n = std::abs(x1 - x0) + 1;
            const int dy = (s & 16) ? 1 : -1;
            for (int i = 0; i < n; ++i) put(x0 + i, y0 + dy * i, colour);
            break;
        }
        case 4: {  // filled staircase (steps of a random length)
            const int stepLen = 1 + (s % 5);
            for (int y = y0; y < height; ++y)
                for (int x = 0; x <= x0 + (y - y0) * stepLen; ++x) put(x, y, colour);
            break;
        }
        default:  // single pixels
            for (int i = 0; i < 3; ++i) put(xs(rng), ys(rng), colour);
            break;
        }
    }
    return px;
}

// A world filled completely (padding too) with random bytes, then the picture.
template <class Pixel>
void FillWorld(hostsim::World& world, const std::vector<Pixel>& pixels, std::mt19937& rng) {
    std::uniform_int_distribution<int> b(0, 255);
    for (uint8_t& byte : world.bytes()) byte = static_cast<uint8_t>(b(rng));
    FillPixels(world, pixels);
}

}  // namespace lunsen::test
