// lunsen-sample: draws the bundled sample pictures, a small cel-style scene
// with flat colours and hard (aliased) edges of every slope, the kind of
// picture lunsen is made for.
//
//   lunsen-sample FOLDER   writes FOLDER/cel.png (640x360 RGBA: a sky with a
//                          transparent porthole and a half-transparent cloud)
//                          and FOLDER/cel-key.png (640x360 RGB: the cat alone
//                          on a flat #00FF00 key background)
//
// Every shape is point-sampled at pixel centres, one colour per shape, so no
// edge carries anti-aliasing of its own. The drawing is fixed: the same
// program always writes the same bytes.
#include <OpenImageIO/imageio.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr double kPi = 3.14159265358979323846;

struct Rgba {
    uint8_t r, g, b, a;
};

using Shape = std::function<bool(double x, double y)>;

class Canvas {
public:
    explicit Canvas(Rgba fill) : pixels_(static_cast<size_t>(kWidth) * kHeight, fill) {}

    // Straight-alpha "over" of one flat colour wherever the shape covers a
    // pixel centre.
    void Paint(const Shape& inside, Rgba c) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (inside(x + 0.5, y + 0.5)) Over(pixels_[static_cast<size_t>(y) * kWidth + x], c);
    }
    // Sets the pixels as given, alpha included (to cut holes).
    void Replace(const Shape& inside, Rgba c) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (inside(x + 0.5, y + 0.5)) pixels_[static_cast<size_t>(y) * kWidth + x] = c;
    }

    bool Write(const std::string& path, int channels) const {
        std::vector<uint8_t> bytes;
        bytes.reserve(pixels_.size() * channels);
        for (const Rgba& p : pixels_) {
            bytes.push_back(p.r), bytes.push_back(p.g), bytes.push_back(p.b);
            if (channels == 4) bytes.push_back(p.a);
        }
        std::unique_ptr<OIIO::ImageOutput> out = OIIO::ImageOutput::create(path);
        if (!out) return false;
        OIIO::ImageSpec spec(kWidth, kHeight, channels, OIIO::TypeDesc::UINT8);
        if (channels == 4) spec.attribute("oiio:UnassociatedAlpha", 1);  // store the bytes as they are
        spec.attribute("png:compressionLevel", 9);
        return out->open(path, spec) && out->write_image(OIIO::TypeDesc::UINT8, bytes.data()) && out->close();
    }

private:
    static void Over(Rgba& dst, Rgba src) {
        if (src.a == 255 || dst.a == 0) {
            dst = src;
            return;
        }
        const int a = src.a + dst.a * (255 - src.a) / 255;
        const auto mix = [&](int s, int d) {
            return static_cast<uint8_t>((s * src.a + d * dst.a * (255 - src.a) / 255 + a / 2) / a);
        };
        dst = Rgba{mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), static_cast<uint8_t>(a)};
    }

    std::vector<Rgba> pixels_;
};

Shape Ellipse(double cx, double cy, double rx, double ry) {
    return [=](double x, double y) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
}

Shape Ring(double cx, double cy, double rx, double ry, double width) {
    return [=](double x, double y) {
        return Ellipse(cx, cy, rx, ry)(x, y) && !Ellipse(cx, cy, rx - width, ry - width)(x, y);
    };
}

// A straight stroke of the given width from (x0, y0) to (x1, y1), square ends.
Shape Line(double x0, double y0, double x1, double y1, double width) {
    return [=](double x, double y) {
        const double dx = x1 - x0, dy = y1 - y0, length = std::hypot(dx, dy);
        const double along = ((x - x0) * dx + (y - y0) * dy) / length;
        const double across = std::abs((x - x0) * dy - (y - y0) * dx) / length;
        return along >= 0 && along <= length && across <= width / 2;
    };
}

Shape Triangle(double ax, double ay, double bx, double by, double cx, double cy) {
    return [=](double x, double y) {
        const auto side = [&](double px, double py, double qx, double qy) {
            return (qx - px) * (y - py) - (qy - py) * (x - px);
        };
        const double s1 = side(ax, ay, bx, by), s2 = side(bx, by, cx, cy), s3 = side(cx, cy, ax, ay);
        return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
    };
}

// Everything below a wavy horizon.
Shape Hill(double base, double amplitude, double period, double phase) {
    return [=](double x, double y) { return y >= base + amplitude * std::sin(2 * kPi * x / period + phase); };
}

// An arc of an ellipse between two angles (radians, y down), as a stroke.
Shape Arc(double cx, double cy, double rx, double ry, double from, double to, double width) {
    return [=](double x, double y) {
        const double angle = std::atan2((y - cy) / ry, (x - cx) / rx);
        return angle >= from && angle <= to && Ring(cx, cy, rx + width / 2, ry + width / 2, width)(x, y);
    };
}

constexpr Rgba kInk{28, 24, 36, 255};
constexpr Rgba kFur{246, 158, 72, 255};
constexpr Rgba kFurDark{200, 104, 40, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kPink{240, 120, 150, 255};

// The cat: head, ears, stripes, eyes, nose, mouth and whiskers of every
// slope, and a ball at its side.
void DrawCat(Canvas& c) {
    const double cx = 300, cy = 215;
    c.Paint(Triangle(222, 180, 240, 88, 290, 150), kFur);  // left ear
    c.Paint(Triangle(378, 180, 360, 88, 310, 150), kFur);  // right ear
    c.Paint(Triangle(236, 160, 244, 110, 272, 148), kPink);
    c.Paint(Triangle(364, 160, 356, 110, 328, 148), kPink);
    c.Paint(Ellipse(cx, cy, 100, 80), kFur);
    c.Paint(Ring(cx, cy, 100, 80, 4), kInk);
    c.Paint(Line(240, 88, 222, 180, 4), kInk);
    c.Paint(Line(240, 88, 290, 150, 4), kInk);
    c.Paint(Line(360, 88, 378, 180, 4), kInk);
    c.Paint(Line(360, 88, 310, 150, 4), kInk);
    for (int i = -1; i <= 1; ++i)
        c.Paint(Triangle(cx + 22 * i - 7, 136, cx + 22 * i + 7, 136, cx + 22 * i, 170), kFurDark);
    c.Paint(Ellipse(262, 205, 17, 22), kWhite);
    c.Paint(Ellipse(338, 205, 17, 22), kWhite);
    c.Paint(Ellipse(266, 209, 9, 14), kInk);
    c.Paint(Ellipse(334, 209, 9, 14), kInk);
    c.Paint(Ellipse(269, 203, 3, 4), kWhite);
    c.Paint(Ellipse(337, 203, 3, 4), kWhite);
    c.Paint(Triangle(290, 236, 310, 236, 300, 248), kPink);
    c.Paint(Arc(288, 250, 12, 9, 0.1, 2.6, 2.5), kInk);
    c.Paint(Arc(312, 250, 12, 9, 0.5, 3.0, 2.5), kInk);
    // Whiskers: nearly flat to steep, one and two pixels wide.
    const double slopes[] = {-0.05, 0.12, 0.3};
    for (int i = 0; i < 3; ++i) {
        const double dy = slopes[i] * 120;
        c.Paint(Line(250, 240 + 9 * i, 130, 240 + 9 * i + dy, i == 1 ? 2.0 : 1.2), kInk);
        c.Paint(Line(350, 240 + 9 * i, 470, 240 + 9 * i + dy, i == 1 ? 2.0 : 1.2), kInk);
    }
    // A ball with a stripe.
    c.Paint(Ellipse(470, 300, 34, 34), Rgba{220, 40, 60, 255});
    c.Paint(Line(440, 318, 500, 282, 9), Rgba{255, 236, 90, 255});
    c.Paint(Ring(470, 300, 34, 34, 3), kInk);
}

void DrawScene(Canvas& c) {
    c.Paint(Ellipse(560, 64, 38, 38), Rgba{255, 214, 64, 255});  // sun
    for (int i = 0; i < 8; ++i) {
        const double a = i * kPi / 4 + 0.2;
        c.Paint(Line(560 + 50 * std::cos(a), 64 + 50 * std::sin(a), 560 + 70 * std::cos(a), 64 + 70 * std::sin(a), 5),
                Rgba{255, 214, 64, 255});
    }
    c.Paint(Hill(250, 22, 410, 0.6), Rgba{84, 150, 96, 255});
    c.Paint(Hill(290, 12, 230, 2.0), Rgba{104, 186, 88, 255});
    // A porthole cut out of the sky: fully transparent.
    c.Replace(Ellipse(92, 84, 58, 50), Rgba{0, 0, 0, 0});
    c.Paint(Ring(92, 84, 58, 50, 5), Rgba{70, 78, 100, 255});
    // A half-transparent cloud drifting over sky and porthole alike.
    const Shape cloud = [](double x, double y) {
        return Ellipse(120, 60, 34, 26)(x, y) || Ellipse(152, 46, 39, 30)(x, y) || Ellipse(184, 62, 31, 24)(x, y) ||
               (x >= 120 && x <= 184 && y >= 60 && y <= 86);
    };
    c.Paint(cloud, Rgba{255, 255, 255, 170});
    // Grass blades along the front hill.
    for (int i = 0; i < 14; ++i) {
        const double x = 24 + i * 45.0;
        c.Paint(Line(x, 352, x + 10 + (i % 3) * 6, 318 - (i % 4) * 5, 3), Rgba{60, 120, 60, 255});
    }
    DrawCat(c);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lunsen-sample FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    Canvas cel(Rgba{126, 192, 238, 255});
    DrawScene(cel);
    Canvas keyed(Rgba{0, 255, 0, 255});
    DrawCat(keyed);
    for (const auto& [canvas, name, channels] : {std::tuple{&cel, "/cel.png", 4}, {&keyed, "/cel-key.png", 3}}) {
        if (!canvas->Write(folder + name, channels)) {
            std::fprintf(stderr, "lunsen-sample: cannot write %s%s: %s\n", folder.c_str(), name,
                         OIIO::geterror().c_str());
            return 1;
        }
    }
    return 0;
}
