/*
 * Derives rectangles on the render's plane along two separate paths. UnmappedBox stays in doubles
 * and carries a box back through the affine's inverse. ReadArea first rounds its boxes outward to
 * whole pixels, then joins and clips them. Nothing is stored between calls, so their order does
 * not matter.
 */
#include "adapters/toonz/toonz_area.h"

#include <algorithm>
#include <cmath>

namespace lunsen::adapters::toonz {
namespace {

// Coordinates beyond this are no picture's (the hosts' infinite box).
constexpr double kFarAway = 1e12;

bool Finite(const toonz_rect_t& r) {
    // The negated test also turns away NaN, which fails any less-than comparison.
    for (double v : {r.x0, r.y0, r.x1, r.y1})
        if (!(std::fabs(v) < kFarAway)) return false;
    return true;
}

PixelRect Hull(const PixelRect& a, const PixelRect& b) {
    return PixelRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

PixelRect Widened(const PixelRect& r, int64_t by) { return PixelRect{r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by}; }

// The upstream's pixels, standing for "everything" when its box is infinite.
PixelRect Upstream(const toonz_rect_t& r) {
    if (!(r.x1 > r.x0 && r.y1 > r.y0)) return PixelRect{0, 0, 0, 0};
    const auto far = static_cast<int64_t>(kFarAway);
    const auto side = [far](double v, bool low) {
        if (!(std::fabs(v) < kFarAway)) return (v < 0) ? -far : far;
        return static_cast<int64_t>(low ? std::floor(v) : std::ceil(v));
    };
    return PixelRect{side(r.x0, true), side(r.y0, true), side(r.x1, false), side(r.y1, false)};
}

}  // namespace

PixelRect Outward(const toonz_rect_t& r) {
    if (!Finite(r) || !(r.x1 > r.x0 && r.y1 > r.y0)) return PixelRect{0, 0, 0, 0};
    return PixelRect{static_cast<int64_t>(std::floor(r.x0)), static_cast<int64_t>(std::floor(r.y0)),
                     static_cast<int64_t>(std::ceil(r.x1)), static_cast<int64_t>(std::ceil(r.y1))};
}

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    const PixelRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    // Disjoint inputs cross over: 0..10 and 20..30 give x0 = 20, x1 = 10. Folding them to zeros
    // keeps negative widths from callers.
    return r.Empty() ? PixelRect{0, 0, 0, 0} : r;
}

toonz_rect_t UnmappedBox(const toonz_rect_t& upstream, const toonz_affine_t& m) {
    const double det = m.a11 * m.a22 - m.a12 * m.a21;
    if (!Finite(upstream) || !(std::fabs(det) > 1e-12)) return upstream;
    // The inverse of x' = A x + t is x = A^-1 (x' - t).
    const auto unmap = [&](double x, double y, double& ux, double& uy) {
        x -= m.a13, y -= m.a23;
        ux = (m.a22 * x - m.a12 * y) / det;
        uy = (-m.a21 * x + m.a11 * y) / det;
    };
    const double xs[2] = {upstream.x0, upstream.x1}, ys[2] = {upstream.y0, upstream.y1};
    // Starts inside out, so the first corner sets all four sides. All corners are needed, since a
    // rotation or shear can make any of them the extreme.
    toonz_rect_t box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (double x : xs)
        for (double y : ys) {
            double ux = 0, uy = 0;
            unmap(x, y, ux, uy);
            box.x0 = std::min(box.x0, ux), box.y0 = std::min(box.y0, uy);
            box.x1 = std::max(box.x1, ux), box.y1 = std::max(box.y1, uy);
        }
    return box;
}

PixelRect ReadArea(const PixelRect& out, const toonz_rect_t& upstream, const toonz_rect_t& camera, int64_t maxSide) {
    const PixelRect source = Upstream(upstream);
    const PixelRect cam = Outward(camera);
    // An empty camera is all zeros and would drag the hull to the origin.
    if (!cam.Empty()) {
        const PixelRect whole = Intersect(Hull(cam, out), source);
        if (whole.Width() <= maxSide && whole.Height() <= maxSide) return whole;
    }
    // A tile spanning 100..200 reads 36..264, cut to the source.
    return Intersect(Widened(out, kTileMargin), source);
}

}  // namespace lunsen::adapters::toonz
