// The nine kernels through DispatchKernel and the simulated host, on random
// frames and random parameters, in range and far out of it. The input picks
// the depth, the key mode, the size (1..96 on each side), the padding of the
// input and output rows (independently), the nine values and the pixels:
// raw bytes (for floats: any bit pattern, so NaN, infinities, signed zeros,
// denormals and huge values), a few palette colours scattered by the data,
// or flat shapes in palette colours (rectangles, discs, lines, half-planes)
// so that runs, staircases and corners occur. For every frame:
//  - no crash, no undefined behaviour, no read outside either world
//    (AddressSanitizer; the worlds end exactly at their last byte);
//  - the input world, padding included, is never written;
//  - output bytes outside its pixel rows (the padding) are never written;
//  - Softness 0 gives the exact copy (plain kernels) or the keyed copy;
//  - the same frame in worlds without padding gives the same pixels (rows
//    are addressed with each world's own rowbytes, padding is never read);
//  - a keyed kernel gives the plain kernel's result on the keyed layer;
//  - an output of another size is refused with 516 and left untouched;
//  - every suite acquired is released, the scratch world is disposed of,
//    and the host saw no misuse.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "host/dispatch_kernel.h"
#include "host/render_job.h"
#include "hostbase/host_error.h"
#include "hostsim/hostsim.h"

namespace {
using hostsim::World;
using lunsen::RenderJob;
using lunsen::effect::BytesPerPixel;
using lunsen::effect::PixelDepth;

constexpr int kMaxSide = 96;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "kernels_fuzz: %s\n", what);
    std::abort();
}

PF_Err NoCommands(PF_Cmd, PF_InData*, PF_OutData*, PF_ParamDef**, PF_LayerDef*, void*) { return PF_Err_NONE; }

// A parameter value: mostly in the control's range, sometimes at or past
// its ends, sometimes anything at all.
int32_t PickValue(FuzzedDataProvider& in, int32_t low, int32_t high) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0: return low;
    case 1: return high;
    case 2: return high + in.ConsumeIntegralInRange(1, 1000);
    case 3: return low - in.ConsumeIntegralInRange(1, 1000);
    case 4: return in.ConsumeIntegral<int32_t>();
    case 5: return in.ConsumeBool() ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
    default: return in.ConsumeIntegralInRange(low, high);
    }
}

// Channel values worth trying in float frames.
float SpecialFloat(uint8_t pick, uint32_t raw) {
    switch (pick % 16) {
    case 0: return 0.0f;
    case 1: return -0.0f;
    case 2: return 1.0f;
    case 3: return 0.5f;
    case 4: return std::numeric_limits<float>::quiet_NaN();
    case 5: return std::numeric_limits<float>::infinity();
    case 6: return -std::numeric_limits<float>::infinity();
    case 7: return std::numeric_limits<float>::denorm_min();
    case 8: return 1e-40f;
    case 9: return std::numeric_limits<float>::max();
    case 10: return -1.0f;
    case 11: return 2.0f;
    case 12: return 1e-9f;
    case 13: return 0.99999994f;
    default: {
        float f;
        std::memcpy(&f, &raw, sizeof f);
        return f;
    }
    }
}

int ChannelBytes(PixelDepth d) { return BytesPerPixel(d) / 4; }

// Pixel bytes of (x, y) in `w`.
uint8_t* PixelAt(World& w, int x, int y) { return w.row(y) + static_cast<size_t>(x) * w.bytesPerPixel(); }

void CopyPixels(const World& from, World& to) {
    const size_t row = static_cast<size_t>(from.width()) * from.bytesPerPixel();
    for (int y = 0; y < from.height(); ++y) std::memcpy(to.row(y), from.row(y), row);
}

// One palette colour of the frame's depth, as the bytes of one pixel.
std::vector<uint8_t> PaletteColour(FuzzedDataProvider& in, PixelDepth depth) {
    std::vector<uint8_t> pixel(static_cast<size_t>(BytesPerPixel(depth)));
    for (int c = 0; c < 4; ++c) {
        switch (depth) {
        case PixelDepth::Bits8: pixel[c] = in.ConsumeIntegral<uint8_t>(); break;
        case PixelDepth::Bits16: {
            // Mostly the host's 0..32768, sometimes anything a word holds.
            uint16_t v =
                in.ConsumeBool() ? in.ConsumeIntegralInRange<uint16_t>(0, 32768) : in.ConsumeIntegral<uint16_t>();
            std::memcpy(&pixel[c * 2], &v, 2);
            break;
        }
        case PixelDepth::Float32: {
            const uint8_t pick = in.ConsumeIntegral<uint8_t>();
            float f = pick < 128 ? static_cast<float>(in.ConsumeIntegralInRange(0, 255)) / 255.0f
                                 : SpecialFloat(pick, in.ConsumeIntegral<uint32_t>());
            std::memcpy(&pixel[c * 4], &f, 4);
            break;
        }
        }
    }
    return pixel;
}

void SetPixel(World& world, int x, int y, const std::vector<uint8_t>& colour) {
    if (x < 0 || y < 0 || x >= world.width() || y >= world.height()) return;
    std::memcpy(PixelAt(world, x, y), colour.data(), colour.size());
}

// Flat shapes over a flat background, as in cel animation: rectangles,
// discs, lines a few pixels thick and half-planes of any slope, whose
// aliased borders are the stairs, runs, corners and lone pixels the passes
// look for. Short inputs still give structured frames.
void DrawShapes(FuzzedDataProvider& in, World& world, const std::vector<std::vector<uint8_t>>& palette) {
    const int w = world.width(), h = world.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) SetPixel(world, x, y, palette[0]);
    const int shapes = in.ConsumeIntegralInRange(1, 8);
    for (int s = 0; s < shapes; ++s) {
        const auto& colour = palette[in.ConsumeIntegralInRange<size_t>(0, palette.size() - 1)];
        const int kind = in.ConsumeIntegralInRange(0, 3);
        const int x0 = in.ConsumeIntegralInRange(-4, w + 3), y0 = in.ConsumeIntegralInRange(-4, h + 3);
        const int x1 = in.ConsumeIntegralInRange(-4, w + 3), y1 = in.ConsumeIntegralInRange(-4, h + 3);
        switch (kind) {
        case 0:  // rectangle
            for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
                for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) SetPixel(world, x, y, colour);
            break;
        case 1: {  // disc centred on (x0, y0) through (x1, y1)
            const int r2 = (x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if ((x - x0) * (x - x0) + (y - y0) * (y - y0) <= r2) SetPixel(world, x, y, colour);
            break;
        }
        case 2: {  // a line from (x0, y0) to (x1, y1), 1 to 3 pixels thick
            const int thick = in.ConsumeIntegralInRange(1, 3);
            const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
            for (int i = 0; i <= steps; ++i) {
                const int x = steps ? x0 + (x1 - x0) * i / steps : x0;
                const int y = steps ? y0 + (y1 - y0) * i / steps : y0;
                for (int t = 0; t < thick; ++t) SetPixel(world, x + t, y, colour);
            }
            break;
        }
        default:  // everything on one side of the line through the two points
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if ((x1 - x0) * (y - y0) - (y1 - y0) * (x - x0) > 0) SetPixel(world, x, y, colour);
            break;
        }
    }
}

void FillInput(FuzzedDataProvider& in, World& world) {
    const PixelDepth depth = world.depth();
    const int bpp = world.bytesPerPixel();
    const int mode = in.ConsumeIntegralInRange(0, 2);
    if (mode != 0) {
        std::vector<std::vector<uint8_t>> palette;
        const int colours = in.ConsumeIntegralInRange(2, 4);
        for (int i = 0; i < colours; ++i) palette.push_back(PaletteColour(in, depth));
        if (mode == 2) return DrawShapes(in, world, palette);
        // Each pixel takes one of the colours, by two bits of the data.
        const std::vector<uint8_t> bits =
            in.ConsumeBytes<uint8_t>((static_cast<size_t>(world.width()) * world.height() + 3) / 4);
        size_t i = 0;
        for (int y = 0; y < world.height(); ++y)
            for (int x = 0; x < world.width(); ++x, ++i) {
                const uint8_t byte = i / 4 < bits.size() ? bits[i / 4] : 0;
                const int index = ((byte >> (2 * (i % 4))) & 3) % colours;
                std::memcpy(PixelAt(world, x, y), palette[index].data(), static_cast<size_t>(bpp));
            }
    } else {
        // Raw bytes, repeated when the data runs short.
        const std::vector<uint8_t> raw =
            in.ConsumeBytes<uint8_t>(static_cast<size_t>(world.width()) * world.height() * bpp);
        size_t i = 0;
        for (int y = 0; y < world.height(); ++y) {
            uint8_t* row = world.row(y);
            for (int b = 0; b < world.width() * bpp; ++b, ++i)
                row[b] = raw.empty() ? static_cast<uint8_t>(i * 37) : raw[i % raw.size()];
        }
    }
}

// IsRemoved of the definition, for one pixel of the input, on the depth's
// own scale: the key colour's low bytes and ColorkeyThreshold converted as
// (v * 32768) / 255 in 16-bit frames and v / 255 in float frames.
bool IsRemoved(const uint8_t* p, PixelDepth depth, const lunsen::ParamSnapshot& v, bool inverted) {
    const int32_t kr = v.KeycolorR & 0xff, kg = v.KeycolorG & 0xff, kb = v.KeycolorB & 0xff;
    bool key = false;
    switch (depth) {
    case PixelDepth::Bits8: {
        const int32_t d = std::abs(p[1] - kr) + std::abs(p[2] - kg) + std::abs(p[3] - kb);
        key = d <= v.ColorkeyThreshold;
        break;
    }
    case PixelDepth::Bits16: {
        uint16_t c[4];
        std::memcpy(c, p, sizeof c);
        auto scale = [](int64_t s) { return s * 32768 / 255; };
        const int64_t d = std::llabs(c[1] - scale(kr)) + std::llabs(c[2] - scale(kg)) + std::llabs(c[3] - scale(kb));
        key = d <= scale(v.ColorkeyThreshold);
        break;
    }
    case PixelDepth::Float32: {
        float c[4];
        std::memcpy(c, p, sizeof c);
        float rest = static_cast<float>(v.ColorkeyThreshold) / 255.0f;
        rest -= std::fabs(c[1] - static_cast<float>(kr) / 255.0f);
        rest -= std::fabs(c[2] - static_cast<float>(kg) / 255.0f);
        rest -= std::fabs(c[3] - static_cast<float>(kb) / 255.0f);
        key = !(rest < 0.0f);
        break;
    }
    }
    return inverted ? !key : key;
}

// The keyed layer: `from` with alpha 0 wherever the key removes the pixel.
void KeyedLayer(const World& from, World& to, const lunsen::ParamSnapshot& v, bool inverted) {
    CopyPixels(from, to);
    const int cb = ChannelBytes(from.depth());
    for (int y = 0; y < to.height(); ++y)
        for (int x = 0; x < to.width(); ++x) {
            uint8_t* p = PixelAt(to, x, y);
            if (IsRemoved(p, from.depth(), v, inverted)) std::memset(p, 0, static_cast<size_t>(cb));
        }
}

PF_Err Render(const lunsen::ParamSnapshot& values, World& input, World& output) {
    hostsim::Host host(NoCommands);
    RenderJob job = lunsen::FactoryRenderJob(&host.inData());
    job.values = values;
    job.pixelFormat = input.pixelFormat();
    job.input = input.def();
    job.output = output.def();
    PF_Err err;
    try {
        err = lunsen::DispatchKernel(job);
    } catch (const lunsen::HostError& e) {
        err = e.code;
    }
    if (!host.allSuitesReleased()) Fail("a suite was not released");
    if (host.liveWorlds() != 0) Fail("the scratch world was not disposed of");
    if (host.badCalls() != 0) Fail(host.misuseLog().front().c_str());
    return err;
}

bool SamePixels(const World& a, const World& b) { return a.pixelBytes() == b.pixelBytes(); }

// Output bytes outside the pixel rows, which must keep the fill they had.
bool PaddingKept(const World& out, const std::vector<uint8_t>& before) {
    const size_t row = static_cast<size_t>(out.width()) * out.bytesPerPixel();
    for (int y = 0; y < out.height(); ++y) {
        const size_t start = static_cast<size_t>(y) * out.rowbytes();
        for (size_t b = start + row; b < start + static_cast<size_t>(out.rowbytes()); ++b)
            if (out.bytes()[b] != before[b]) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const PixelDepth depth = in.PickValueInArray({PixelDepth::Bits8, PixelDepth::Bits16, PixelDepth::Float32});
    const int width = in.ConsumeIntegralInRange(1, kMaxSide);
    const int height = in.ConsumeIntegralInRange(1, kMaxSide);
    const int bpp = BytesPerPixel(depth);
    // Padding in whole channels: a host's rows always start on a channel.
    const int cb = ChannelBytes(depth);
    const int in_rowbytes = width * bpp + cb * in.ConsumeIntegralInRange(0, 40);
    const int out_rowbytes = width * bpp + cb * in.ConsumeIntegralInRange(0, 40);
    // Now and then an output one pixel wider or higher than the input.
    const int other_size = in.ConsumeIntegralInRange(0, 31);  // 1: wider, 2: higher

    lunsen::ParamSnapshot v = lunsen::FactoryDefaults;
    v.ColorThreshold = PickValue(in, 1, 255);
    v.Softness = in.ConsumeIntegralInRange(0, 3) == 0 ? 0 : PickValue(in, 0, 100);
    v.Bias = PickValue(in, 0, 100);
    const int mode = in.ConsumeIntegralInRange(0, 2);  // plain, key, inverted key
    v.ColorkeyEnable = mode == 0 ? 0 : (in.ConsumeBool() ? 1 : in.ConsumeIntegral<int32_t>() | 1);
    v.ColorkeyInvert = mode == 2 ? (in.ConsumeBool() ? 1 : in.ConsumeIntegral<int32_t>() | 1)
                                 : (mode == 1 ? 0 : in.ConsumeIntegral<int32_t>());
    // Key colour fields whose high bits are set: only the low byte counts.
    v.KeycolorR = in.ConsumeBool() ? in.ConsumeIntegral<int32_t>() : in.ConsumeIntegralInRange(0, 255);
    v.KeycolorG = in.ConsumeBool() ? in.ConsumeIntegral<int32_t>() : in.ConsumeIntegralInRange(0, 255);
    v.KeycolorB = in.ConsumeBool() ? in.ConsumeIntegral<int32_t>() : in.ConsumeIntegralInRange(0, 255);
    v.ColorkeyThreshold = PickValue(in, 0, 765);
    v.ColorkeyGroup = in.ConsumeIntegral<int32_t>();  // not the engine's business

    World input(depth, width, height, in_rowbytes);
    // Padding bytes of both worlds hold a fill the kernel must neither
    // change nor let into its result.
    for (uint8_t& b : input.bytes()) b = 0xA5;
    FillInput(in, input);
    const std::vector<uint8_t> input_before = input.bytes();

    const bool refused = other_size == 1 || other_size == 2;
    const int out_width = width + (other_size == 1 ? 1 : 0);
    World output(depth, out_width, height + (other_size == 2 ? 1 : 0), out_width * bpp + (out_rowbytes - width * bpp));
    for (size_t i = 0; i < output.bytes().size(); ++i) output.bytes()[i] = static_cast<uint8_t>(0x5A ^ i);
    const std::vector<uint8_t> output_before = output.bytes();

    const PF_Err err = Render(v, input, output);
    if (input.bytes() != input_before) Fail("the input world was written");
    if (refused) {
        if (err != PF_Err_BAD_CALLBACK_PARAM) Fail("an output of another size was not refused with 516");
        if (output.bytes() != output_before) Fail("a refused frame wrote its output");
        return 0;
    }
    if (err != PF_Err_NONE) Fail("a frame failed");
    if (!PaddingKept(output, output_before)) Fail("output padding was written");

    const bool keyed = v.ColorkeyEnable != 0;
    const bool inverted = keyed && v.ColorkeyInvert != 0;
    if (v.Softness == 0) {
        World expected(depth, width, height);
        if (keyed)
            KeyedLayer(input, expected, v, inverted);
        else
            CopyPixels(input, expected);
        if (!SamePixels(output, expected)) Fail("Softness 0 is not the (keyed) copy");
    }

    // The same pixels in tight worlds.
    World tight_in(depth, width, height);
    CopyPixels(input, tight_in);
    World tight_out(depth, width, height);
    if (Render(v, tight_in, tight_out) != PF_Err_NONE) Fail("the tight frame failed");
    if (!SamePixels(output, tight_out)) Fail("the result depends on the rows' padding");

    // Keyed kernel on L equals plain kernel on L'.
    if (keyed) {
        World layer(depth, width, height);
        KeyedLayer(input, layer, v, inverted);
        lunsen::ParamSnapshot plain = v;
        plain.ColorkeyEnable = 0;
        World plain_out(depth, width, height);
        if (Render(plain, layer, plain_out) != PF_Err_NONE) Fail("the plain frame failed");
        if (!SamePixels(output, plain_out)) Fail("keyed render differs from the plain render of the keyed layer");
    }
    return 0;
}
