// Smart renders of an area of the layer: whatever rectangle the host asks
// for, every pixel it gets back is the pixel of the whole-frame render. Stair
// runs are measured along their whole length, so a render of a cut-out of the
// layer would differ; the picture's runs cross the borders of the areas asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "render_test_support.h"

namespace lunsen {
namespace {
using hostsim::World;
using testing::RenderHost;

constexpr int kWidth = 97;
constexpr int kHeight = 61;
constexpr PF_LRect kLayer{0, 0, kWidth, kHeight};

// The key colour, on the 8-bit scale, and the picture's other two colours.
constexpr int kKey[3] = {200, 30, 120};
constexpr int kLight[3] = {230, 220, 210};
constexpr int kDark[3] = {20, 40, 60};

void SetPixel(World& world, int x, int y, const int (&rgb)[3]) {
    switch (world.depth()) {
    case effect::PixelDepth::Bits8:
        world.at<PF_Pixel8>(x, y) =
            PF_Pixel8{255, static_cast<A_u_char>(rgb[0]), static_cast<A_u_char>(rgb[1]), static_cast<A_u_char>(rgb[2])};
        break;
    case effect::PixelDepth::Bits16: {
        // The 16-bit scale the key colour is converted to.
        auto w = [](int v) { return static_cast<A_u_short>(v * 32768 / 255); };
        world.at<PF_Pixel16>(x, y) = PF_Pixel16{32768, w(rgb[0]), w(rgb[1]), w(rgb[2])};
        break;
    }
    case effect::PixelDepth::Float32:
        world.at<PF_PixelFloat>(x, y) = PF_PixelFloat{1.0f, rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f};
        break;
    }
}

// A light sky over a dark ground whose edge climbs one row every 14 columns
// (horizontal runs across the column borders at 32 and 64), and a region of
// the key colour in the ground: its left edge steps a column every 7 rows
// (vertical runs across the row border at 30), its bottom edge a row every
// 13 columns.
void DrawPicture(World& world) {
    for (int y = 0; y < world.height(); ++y) {
        for (int x = 0; x < world.width(); ++x) {
            const bool ground = y >= 12 + x / 14;
            const bool key = y >= 22 && y < 47 + x / 13 && x >= 10 + y / 7 && x < 75 - y / 6;
            SetPixel(world, x, y, key ? kKey : ground ? kDark : kLight);
        }
    }
}

// A copy of the layer's pixels in `rect` as a layer of its own.
void CopyArea(const World& from, const PF_LRect& rect, World& to) {
    const int bpp = from.bytesPerPixel();
    for (int y = rect.top; y < rect.bottom; ++y)
        std::memcpy(to.row(y - rect.top), from.row(y) + static_cast<size_t>(rect.left) * bpp,
                    static_cast<size_t>(rect.right - rect.left) * bpp);
}

bool IsEmpty(const PF_LRect& r) { return !(r.left < r.right && r.top < r.bottom); }

PF_LRect Intersection(const PF_LRect& a, const PF_LRect& b) {
    const PF_LRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom)};
    return IsEmpty(r) ? PF_LRect{0, 0, 0, 0} : r;
}

// Whether `outer` holds every pixel of `inner` (an empty inner holds none).
bool Contains(const PF_LRect& outer, const PF_LRect& inner) {
    return IsEmpty(inner) || (outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
                              inner.bottom <= outer.bottom);
}

bool SameRect(const PF_LRect& a, const PF_LRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const PF_LRect& r) {
    std::ostringstream s;
    s << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
    return s.str();
}

PF_LRect WorldRect(const World& world) {
    const PF_EffectWorld& d = *world.def();
    return PF_LRect{d.origin_x, d.origin_y, d.origin_x + d.width, d.origin_y + d.height};
}

// Where `area` (a world placed in the layer by its origin) differs, bit for
// bit, from `whole` over `rect`: the count and the first pixel; empty when
// they agree.
std::string Mismatches(const World& area, const World& whole, const PF_LRect& rect) {
    const int bpp = whole.bytesPerPixel();
    const int ox = area.def()->origin_x, oy = area.def()->origin_y;
    int count = 0, firstX = 0, firstY = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            const uint8_t* got = area.row(y - oy) + static_cast<size_t>(x - ox) * bpp;
            const uint8_t* want = whole.row(y) + static_cast<size_t>(x) * bpp;
            if (std::memcmp(got, want, bpp) == 0) continue;
            if (count++ == 0) firstX = x, firstY = y;
        }
    }
    if (count == 0) return {};
    std::ostringstream s;
    s << count << " pixels, first at (" << firstX << ", " << firstY << ")";
    return s.str();
}

struct NamedRect {
    std::string name;
    PF_LRect rect;
};

// The fixed areas: the whole layer, the tiles of a 3 x 2 grid, strips one
// pixel wide (at the edges and on tile borders), one pixel, areas reaching
// out of the layer on each side, and areas with nothing of the layer in them.
std::vector<NamedRect> FixedRects() {
    std::vector<NamedRect> rects{{"whole layer", kLayer}};
    const int xs[4] = {0, kWidth / 3, 2 * kWidth / 3, kWidth};
    const int ys[3] = {0, kHeight / 2, kHeight};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i)
            rects.push_back(
                {"tile " + std::to_string(i) + "," + std::to_string(j), PF_LRect{xs[i], ys[j], xs[i + 1], ys[j + 1]}});
    for (int x : {0, xs[1], xs[1] - 1, kWidth - 1})
        rects.push_back({"column " + std::to_string(x), PF_LRect{x, 0, x + 1, kHeight}});
    for (int y : {0, ys[1], kHeight - 1}) rects.push_back({"row " + std::to_string(y), PF_LRect{0, y, kWidth, y + 1}});
    const std::vector<NamedRect> more{
        {"pixel on a run", PF_LRect{33, 14, 34, 15}},
        {"pixel in the corner", PF_LRect{kWidth - 1, kHeight - 1, kWidth, kHeight}},
        {"out on the left", PF_LRect{-9, 10, 20, 40}},
        {"out at the top", PF_LRect{30, -15, 70, 25}},
        {"out on the right", PF_LRect{80, 5, kWidth + 12, 50}},
        {"out at the bottom", PF_LRect{15, 40, 60, kHeight + 7}},
        {"out on every side", PF_LRect{-4, -6, kWidth + 3, kHeight + 5}},
        {"wholly outside, right", PF_LRect{kWidth + 2, 10, kWidth + 30, 40}},
        {"wholly outside, above left", PF_LRect{-40, -30, -1, -2}},
        {"touching the right edge from outside", PF_LRect{kWidth, 0, kWidth + 5, kHeight}},
        {"empty", PF_LRect{0, 0, 0, 0}},
        {"no height", PF_LRect{10, 20, 50, 20}},
        {"inverted", PF_LRect{60, 40, 10, 5}},
    };
    rects.insert(rects.end(), more.begin(), more.end());
    return rects;
}

// Random areas from a fixed seed, each side anywhere from well outside the
// layer to well past it; some come out empty or inverted. Only the
// generator's raw numbers are used, so every standard library draws the same
// areas.
std::vector<NamedRect> RandomRects(int count) {
    std::mt19937 rng(20240611u);
    auto coordinate = [&](int size) { return static_cast<int>(rng() % (size + 41)) - 20; };
    std::vector<NamedRect> rects;
    for (int i = 0; i < count; ++i) {
        PF_LRect r{};
        r.left = coordinate(kWidth);
        r.top = coordinate(kHeight);
        // Mostly small and medium areas, right and below of the corner.
        r.right = r.left + static_cast<int>(rng() % 50) - 3;
        r.bottom = r.top + static_cast<int>(rng() % 35) - 3;
        rects.push_back({"random " + std::to_string(i), r});
    }
    return rects;
}

enum class Key { Off, On, Inverted };

struct AreaCase {
    effect::PixelDepth depth;
    Key key;
};

void PrintTo(const AreaCase& c, std::ostream* os) {
    *os << effect::BitsPerChannel(c.depth) << "-bit, key "
        << (c.key == Key::Off  ? "off"
            : c.key == Key::On ? "on"
                               : "inverted");
}

class AreaRequest : public ::testing::TestWithParam<AreaCase> {
protected:
    AreaRequest() : layer_(GetParam().depth, kWidth, kHeight), whole_(GetParam().depth, kWidth, kHeight) {
        host().setSlider(1, 10);   // threshold
        host().setSlider(2, 100);  // softness: blends reach along the whole run
        host().setSlider(7, 30);   // bias
        host().setColor(4, kKey[0], kKey[1], kKey[2]);
        host().setSlider(5, 6);  // key threshold
        host().setCheckbox(3, GetParam().key != Key::Off);
        host().setCheckbox(6, GetParam().key == Key::Inverted);
        DrawPicture(layer_);
    }

    hostsim::Host& host() { return h_.host; }

    // The host's books once a render is over: nothing held, nothing misused.
    void ExpectBooksClosed() {
        EXPECT_TRUE(host().allSuitesReleased());
        EXPECT_EQ(host().liveWorlds(), 0);
        EXPECT_EQ(host().checkedOutLayers(), 0);
        EXPECT_EQ(host().liveHandles(), 0);
        EXPECT_EQ(host().lockedHandles(), 0);
        EXPECT_EQ(host().badCalls(), 0) << ::testing::PrintToString(host().misuseLog());
    }

    // One area render of `r`, checked against the whole-frame render.
    void CheckArea(const NamedRect& r) {
        SCOPED_TRACE(r.name + " " + Text(r.rect));
        const PF_LRect wanted = Intersection(r.rect, kLayer);
        const int deletions = host().preRenderDeletions();
        hostsim::AreaRender area = host().smartRenderArea(layer_, r.rect);
        ASSERT_EQ(area.err, PF_Err_NONE);
        ExpectBooksClosed();
        EXPECT_EQ(host().preRenderDeletions(), deletions + 1);

        // Pre-render: the maximum is the whole layer whatever was asked; the
        // result lies in the layer and holds what was asked of it, and says
        // so when it holds more than was asked.
        const PF_PreRenderOutput pre = host().lastPreRenderOutput();
        EXPECT_TRUE(SameRect(pre.max_result_rect, kLayer)) << Text(pre.max_result_rect);
        EXPECT_TRUE(Contains(kLayer, pre.result_rect)) << Text(pre.result_rect);
        EXPECT_TRUE(Contains(pre.result_rect, wanted)) << Text(pre.result_rect);
        EXPECT_EQ((pre.flags & PF_RenderOutputFlag_RETURNS_EXTRA_PIXELS) != 0, !Contains(r.rect, pre.result_rect))
            << "flags " << pre.flags << ", result " << Text(pre.result_rect);
        // An area that misses the layer needs no pixels: nothing is rendered.
        if (IsEmpty(wanted)) {
            EXPECT_TRUE(IsEmpty(pre.result_rect)) << Text(pre.result_rect);
            EXPECT_EQ(area.output, nullptr);
        }

        if (!area.output) {
            EXPECT_TRUE(IsEmpty(wanted)) << "nothing rendered for " << Text(wanted);
            return;
        }
        // The output covers what was asked within the layer, lies within the
        // result pre-render reported, and every pixel of it, the extra ones
        // too, is the whole render's.
        const PF_LRect got = WorldRect(*area.output);
        ASSERT_TRUE(Contains(got, wanted)) << "output " << Text(got);
        ASSERT_TRUE(Contains(pre.result_rect, got)) << "output " << Text(got);
        EXPECT_EQ(Mismatches(*area.output, whole_, got), "") << "output " << Text(got);
    }

    RenderHost h_;
    World layer_;
    World whole_;
};

TEST_P(AreaRequest, EveryAreaGivesTheWholeRendersPixels) {
    ASSERT_EQ(host().smartRender(layer_, whole_), PF_Err_NONE);
    ExpectBooksClosed();
    const std::vector<uint8_t> picture = layer_.bytes();

    // The picture is one the effect changes, and one whose cut-outs rendered
    // as layers of their own come out otherwise: this test would see an area
    // rendered from its own pixels only.
    EXPECT_NE(whole_.pixelBytes(), layer_.pixelBytes());
    int cutOutsDiffering = 0;
    for (const NamedRect& r : FixedRects()) {
        if (IsEmpty(r.rect) || !Contains(kLayer, r.rect) || SameRect(r.rect, kLayer)) continue;
        World cut(GetParam().depth, r.rect.right - r.rect.left, r.rect.bottom - r.rect.top);
        World cutRendered(GetParam().depth, cut.width(), cut.height());
        CopyArea(layer_, r.rect, cut);
        ASSERT_EQ(host().smartRender(cut, cutRendered), PF_Err_NONE) << r.name;
        cutRendered.setOrigin(r.rect.left, r.rect.top);
        cutOutsDiffering += !Mismatches(cutRendered, whole_, r.rect).empty();
    }
    EXPECT_GT(cutOutsDiffering, 0) << "no cut-out renders differently from the whole";

    for (const NamedRect& r : FixedRects()) CheckArea(r);
    for (const NamedRect& r : RandomRects(40)) CheckArea(r);
    EXPECT_EQ(layer_.bytes(), picture) << "the layer was written";
}

INSTANTIATE_TEST_SUITE_P(
    DepthsAndKeys, AreaRequest,
    ::testing::Values(AreaCase{effect::PixelDepth::Bits8, Key::Off}, AreaCase{effect::PixelDepth::Bits8, Key::On},
                      AreaCase{effect::PixelDepth::Bits8, Key::Inverted},
                      AreaCase{effect::PixelDepth::Bits16, Key::Off}, AreaCase{effect::PixelDepth::Bits16, Key::On},
                      AreaCase{effect::PixelDepth::Bits16, Key::Inverted},
                      AreaCase{effect::PixelDepth::Float32, Key::Off}, AreaCase{effect::PixelDepth::Float32, Key::On},
                      AreaCase{effect::PixelDepth::Float32, Key::Inverted}));

}  // namespace
}  // namespace lunsen
