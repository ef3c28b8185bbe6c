/*
 * Builds the before/after picture from two 8-bit RGBA copies. DisplayCopy brings each sample type
 * to that form, and ComposeCompare does the rest: it finds the busiest window in the first
 * picture, shrinks both for the full views, and pastes full and magnified views onto one RGB
 * canvas. The window is found at full resolution and used for both pictures, so the magnified
 * views show the same area. Transparency stays in the copies until Paste blends it over the
 * checkerboard.
 */
#include "cli/compare_picture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace lunsen::cli {

namespace {

constexpr int kMargin = 8;
constexpr int kGap = 8;
constexpr int kCheck = 8;  // checkerboard square, in pixels
constexpr uint8_t kBackground = 32;
constexpr uint8_t kFrame[3] = {255, 214, 0};

// Reads three colour samples from each pixel, so the raster needs at least three channels.
template <class T, class Scale>
Raster<uint8_t> Display(const Raster<T>& raster, Scale scale) {
    Raster<uint8_t> out(raster.width, raster.height, 4);
    const size_t count = static_cast<size_t>(raster.width) * raster.height;
    for (size_t i = 0; i < count; ++i) {
        const T* in = raster.samples.data() + i * raster.channels;
        uint8_t* o = out.samples.data() + i * 4;
        for (int c = 0; c < 3; ++c) o[c] = scale(in[c]);
        o[3] = raster.hasAlpha() ? scale(in[3]) : 255;
    }
    return out;
}

// The picture over the checkerboard, at (left, top) of canvas, each source
// pixel drawn zoom x zoom.
void Paste(Raster<uint8_t>& canvas, const Raster<uint8_t>& picture, Window from, int left, int top, int zoom) {
    for (int y = 0; y < from.height * zoom; ++y) {
        for (int x = 0; x < from.width * zoom; ++x) {
            const uint8_t* p = picture.pixel(from.x + x / zoom, from.y + y / zoom);
            const int cx = left + x, cy = top + y;
            // The pattern follows canvas coordinates, not picture coordinates, so its squares keep
            // their size in the magnified views.
            const int check = ((cx / kCheck) + (cy / kCheck)) % 2 ? 102 : 153;
            uint8_t* o = canvas.pixel(cx, cy);
            // Colour is not premultiplied; adding 127 rounds to nearest. For example, 255 at alpha
            // 128 over 102 gives (32640 + 12954 + 127) / 255 = 179.
            for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>((p[c] * p[3] + check * (255 - p[3]) + 127) / 255);
        }
    }
}

// A one-pixel frame just outside the window, clipped to the picture drawn at
// (left, top) with the given size.
void Frame(Raster<uint8_t>& canvas, Window w, int left, int top, int width, int height) {
    // Clips to the view, not the canvas, so a window touching the picture's edge loses that side
    // of its frame instead of drawing into the margin or the other view.
    const auto dot = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* o = canvas.pixel(left + x, top + y);
        std::copy(kFrame, kFrame + 3, o);
    };
    for (int x = w.x - 1; x <= w.x + w.width; ++x) dot(x, w.y - 1), dot(x, w.y + w.height);
    for (int y = w.y - 1; y <= w.y + w.height; ++y) dot(w.x - 1, y), dot(w.x + w.width, y);
}

}  // namespace

Raster<uint8_t> DisplayCopy(const Raster<uint8_t>& raster) {
    return Display(raster, [](uint8_t v) { return v; });
}

Raster<uint8_t> DisplayCopy(const Raster<uint16_t>& raster) {
    // Rounds to nearest: 32768 becomes 128 and 65535 becomes 255. The product stays within 32
    // unsigned bits.
    return Display(raster, [](uint16_t v) { return static_cast<uint8_t>((v * 255u + 32767u) / 65535u); });
}

Raster<uint8_t> DisplayCopy(const Raster<float>& raster) {
    return Display(raster, [](float v) {
        const float clamped = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;  // NaN goes to 0
        return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
    });
}

Window BusiestWindow(const Raster<uint8_t>& display, int threshold) {
    const int w = display.width, h = display.height;
    const auto differs = [&](const uint8_t* a, const uint8_t* b) {
        // Alpha counts too, so an edge in transparency alone is found. A difference equal to the
        // threshold is no edge.
        for (int c = 0; c < 4; ++c)
            if (std::abs(a[c] - b[c]) > threshold) return true;
        return false;
    };
    // Summed-area table of edge pixels, one row and column of zeros in front.
    std::vector<int> sums(static_cast<size_t>(w + 1) * (h + 1), 0);
    const auto at = [&](int x, int y) -> int& { return sums[static_cast<size_t>(y) * (w + 1) + x]; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = display.pixel(x, y);
            const bool edge = (x + 1 < w && differs(p, display.pixel(x + 1, y))) ||
                              (y + 1 < h && differs(p, display.pixel(x, y + 1)));
            // The sums above and to the left both contain the area diagonally before this pixel,
            // so it is taken off once. The extra row and column of zeros spare the first pixels a
            // special case.
            at(x + 1, y + 1) = (edge ? 1 : 0) + at(x, y + 1) + at(x + 1, y) - at(x, y);
        }
    }
    Window best{0, 0, std::min(w, kCompareWindow), std::min(h, kCompareWindow)};
    // Below any possible count, so the first window is taken even in a picture without edges.
    int most = -1;
    for (int y = 0; y + best.height <= h; ++y) {
        for (int x = 0; x + best.width <= w; ++x) {
            // Four lookups give the count for a window of any size, which keeps trying every
            // position cheap.
            const int count =
                at(x + best.width, y + best.height) - at(x, y + best.height) - at(x + best.width, y) + at(x, y);
            if (count > most) most = count, best.x = x, best.y = y;
        }
    }
    return best;
}

Raster<uint8_t> Shrink(const Raster<uint8_t>& picture, int factor) {
    if (factor <= 1) return picture;
    // Rounded up, so leftover pixels get a block of their own: a width of 1025 at factor 2 gives
    // 513, the last column averaging one source column.
    Raster<uint8_t> out((picture.width + factor - 1) / factor, (picture.height + factor - 1) / factor, 4);
    for (int oy = 0; oy < out.height; ++oy) {
        for (int ox = 0; ox < out.width; ++ox) {
            uint64_t weighted[3] = {0, 0, 0}, alpha = 0, count = 0;
            for (int y = oy * factor; y < std::min(picture.height, (oy + 1) * factor); ++y) {
                for (int x = ox * factor; x < std::min(picture.width, (ox + 1) * factor); ++x) {
                    const uint8_t* p = picture.pixel(x, y);
                    // Weighting by alpha keeps the hidden colour of transparent pixels out of the
                    // average. A pixel of 200 at alpha 255 beside a fully transparent one gives
                    // colour 200 at alpha 128.
                    for (int c = 0; c < 3; ++c) weighted[c] += uint64_t{p[c]} * p[3];
                    alpha += p[3];
                    ++count;
                }
            }
            uint8_t* o = out.pixel(ox, oy);
            // A fully transparent block has no weight to divide by and becomes black.
            for (int c = 0; c < 3; ++c) o[c] = alpha ? static_cast<uint8_t>((weighted[c] + alpha / 2) / alpha) : 0;
            o[3] = static_cast<uint8_t>((alpha + count / 2) / count);
        }
    }
    return out;
}

Raster<uint8_t> ComposeCompare(const Raster<uint8_t>& fullBefore, const Raster<uint8_t>& fullAfter, int threshold) {
    const Window fullCrop = BusiestWindow(fullBefore, threshold);
    const int zw = fullCrop.width * kCompareZoom, zh = fullCrop.height * kCompareZoom;
    // The full views, shrunk where the picture is large; the frame of the
    // magnified window shrinks with them.
    const int side = std::max(fullBefore.width, fullBefore.height);
    // The smallest whole factor that fits the longer side: 1024 gives 1, 1025 gives 2.
    const int factor = std::max((side + kCompareOverview - 1) / kCompareOverview, 1);
    const Raster<uint8_t> before = Shrink(fullBefore, factor), after = Shrink(fullAfter, factor);
    const int w = before.width, h = before.height;
    const Window crop{fullCrop.x / factor, fullCrop.y / factor, (fullCrop.width + factor - 1) / factor,
                      (fullCrop.height + factor - 1) / factor};
    // Whichever pair is wider sets the width. A 32x32 picture has views of 32 and 128 pixels, so
    // the canvas is 16 + 264 = 280 wide and 16 + 32 + 8 + 128 = 184 high.
    const int width = 2 * kMargin + std::max(2 * w + kGap, 2 * zw + kGap);
    const int height = 2 * kMargin + h + kGap + zh;
    Raster<uint8_t> canvas(width, height, 3);
    std::fill(canvas.samples.begin(), canvas.samples.end(), kBackground);

    const Window whole{0, 0, w, h};
    const int top = kMargin, zoomTop = kMargin + h + kGap;
    Paste(canvas, before, whole, kMargin, top, 1);
    Paste(canvas, after, whole, kMargin + w + kGap, top, 1);
    // Drawn after the views, which would otherwise cover the frames.
    Frame(canvas, crop, kMargin, top, w, h);
    Frame(canvas, crop, kMargin + w + kGap, top, w, h);
    const int zoomLeft = (width - 2 * zw - kGap) / 2;  // the magnified pair is centred
    Paste(canvas, fullBefore, fullCrop, zoomLeft, zoomTop, kCompareZoom);
    Paste(canvas, fullAfter, fullCrop, zoomLeft + zw + kGap, zoomTop, kCompareZoom);
    return canvas;
}

}  // namespace lunsen::cli
