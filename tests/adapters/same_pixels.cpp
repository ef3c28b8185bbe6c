// same_pixels A B: exit 0 when the two pictures hold the same pixels, 1 with
// the first difference on stderr, 2 when a file cannot be read. Samples are
// compared as stored (straight alpha, no colour conversion): two files of
// one sample type sample for sample, an 8-bit file against a 16-bit one by
// the exact widening v * 257, and a file without alpha as if its alpha were
// full. `--format A` prints A's sample type (uint8, uint16, float, half).
#include <OpenImageIO/imageio.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    OIIO::TypeDesc format;
    std::vector<double> samples;  // RGBA, each on its own file's integer scale (or as float)
};

bool Load(const char* path, Picture& picture) {
    OIIO::ImageSpec hint;
    hint.attribute("oiio:UnassociatedAlpha", 1);
    auto in = OIIO::ImageInput::open(path, &hint);
    if (!in) {
        std::fprintf(stderr, "same_pixels: %s: %s\n", path, OIIO::geterror().c_str());
        return false;
    }
    const OIIO::ImageSpec& spec = in->spec();
    picture.width = spec.width;
    picture.height = spec.height;
    picture.format = spec.format;
    const int channels = spec.nchannels;
    std::vector<float> raw(static_cast<size_t>(spec.width) * spec.height * channels);
    if (!in->read_image(0, 0, 0, channels, OIIO::TypeDesc::FLOAT, raw.data())) {
        std::fprintf(stderr, "same_pixels: %s: %s\n", path, in->geterror().c_str());
        return false;
    }
    // Integer samples go back to their stored values (exact for 8 and 16 bits).
    const double scale = spec.format == OIIO::TypeDesc::UINT8    ? 255.0
                         : spec.format == OIIO::TypeDesc::UINT16 ? 65535.0
                                                                 : 1.0;
    const size_t pixels = static_cast<size_t>(spec.width) * spec.height;
    picture.samples.assign(pixels * 4, scale);
    for (size_t p = 0; p < pixels; ++p)
        for (int c = 0; c < 4 && c < channels; ++c) {
            const double v = raw[p * channels + c] * scale;
            picture.samples[p * 4 + c] = scale == 1.0 ? v : static_cast<double>(static_cast<long>(v + 0.5));
        }
    return true;
}

// The factor that brings a's samples onto b's scale, or 0 when they have none.
double Widening(OIIO::TypeDesc a, OIIO::TypeDesc b) {
    if (a == b) return 1.0;
    if (a == OIIO::TypeDesc::UINT8 && b == OIIO::TypeDesc::UINT16) return 257.0;
    return 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--format") == 0) {
        Picture p;
        if (!Load(argv[2], p)) return 2;
        std::printf("%s\n", p.format.c_str());
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: same_pixels A B | same_pixels --format A\n");
        return 2;
    }
    Picture a, b;
    if (!Load(argv[1], a) || !Load(argv[2], b)) return 2;
    if (a.width != b.width || a.height != b.height) {
        std::fprintf(stderr, "same_pixels: sizes differ: %dx%d and %dx%d\n", a.width, a.height, b.width, b.height);
        return 1;
    }
    double aToB = Widening(a.format, b.format), bToA = Widening(b.format, a.format);
    if (aToB == 0.0 && bToA == 0.0) {
        std::fprintf(stderr, "same_pixels: sample types %s and %s cannot be compared exactly\n", a.format.c_str(),
                     b.format.c_str());
        return 1;
    }
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < a.samples.size(); ++i) {
        const bool same = aToB != 0.0 ? a.samples[i] * aToB == b.samples[i] : a.samples[i] == b.samples[i] * bToA;
        if (!same && differing++ == 0) first = i;
    }
    if (differing == 0) return 0;
    const size_t p = first / 4;
    std::fprintf(stderr, "same_pixels: %zu samples differ; first at (%zu, %zu) channel %zu: %g and %g\n", differing,
                 p % a.width, p / a.width, first % 4, a.samples[first], b.samples[first]);
    return 1;
}
