// A plain, pixel-at-a-time rendering of one frame, written out step by step
// (every walker and pattern spelled out on its own) for comparison with the
// engine's pipeline. It shares only what is tested on its own: the sweep and
// run measures, the blend operators, the ramps and the per-depth arithmetic.
// It takes the layer already keyed (L') and the key rule, and works on plain
// vectors, so it needs no host.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/color_key.h"
#include "engine/edge_sweep.h"
#include "tests/engine_map/run_measure_names.h"

namespace lunsen::test {

// Renders a whole frame in its constructor, after which Output only hands out the result. The
// input is keyed into out_, the edge map is swept from that, and then Pipeline visits the flagged
// cells row by row, left to right. Sources come through Src from the untouched input, while blends
// pile up in out_, so the order of cells and steps affects the result. The map is finished before
// the first blend and stays fixed. Within a cell, run, walker and corner steps come first, then
// the average or step corner, then the edge ends.
template <class Px, KeyMode K>
class ReferenceKernel {
public:
    using Pixel = typename Px::Pixel;
    using W = typename Px::Weight;

    ReferenceKernel(int32_t width, int32_t height, std::vector<Pixel> input, int32_t S, int32_t B, int32_t threshold,
                    KeyRule<Px, K> key)
        : w_(width),
          h_(height),
          in_(std::move(input)),
          out_(in_),
          S_(S),
          B_(B),
          key_(key),
          storage_(static_cast<size_t>(EdgeMapStride(width)) * (height + 2), 0) {
        // The sweep below reads out_, so the key must be applied first for removed pixels to form
        // edges.
        for (Pixel& p : out_) p = key_.ApplyKey(p);
        map_.stride = EdgeMapStride(width);
        // The origin sits one row down and four cells in, leaving zeroed cells around the image.
        // Tests at row -1 or column -1 then read 0, which ends walks and fails patterns without
        // bounds checks.
        map_.origin = storage_.data() + map_.stride + 4;
        map_.width = width;
        map_.height = height;
        // Softness 0 means no smoothing: the output is the keyed layer alone, and the weights
        // below, which depend on softness, are not needed.
        if (S_ == 0) return;
        PF_EffectWorld world{};
        world.data = out_.data();
        // The rows of the vector are packed, so the stride is exactly the width in bytes.
        world.rowbytes = static_cast<A_long>(width * sizeof(Pixel));
        world.width = width;
        world.height = height;
        SweepEdgeMap(WorldView<Pixel>(world), Px::ScaleSetting(threshold), map_);
        tip_ = Px::TipWeight(S_);
        half_ = Px::HalfSoftWeight(S_);
        for (int32_t y = 0; y < h_; ++y)
            for (int32_t x = 0; x < w_; ++x)
                if (Cell(x, y) != 0) Pipeline(x, y);
    }

    // The reference is valid only as long as this kernel lives.
    const std::vector<Pixel>& Output() const { return out_; }

private:
    uint8_t Cell(int32_t x, int32_t y) const { return map_.Cell(x, y); }
    // The step lies between this pixel and its right neighbour, so a left edge is asked for as R(x
    // - 1, y); D works the same way downwards.
    bool R(int32_t x, int32_t y) const { return Cell(x, y) & EdgeRight; }
    bool D(int32_t x, int32_t y) const { return Cell(x, y) & EdgeDown; }
    bool DD(int32_t x, int32_t y) const { return Cell(x, y) & EdgeDiagDown; }
    bool DU(int32_t x, int32_t y) const { return Cell(x, y) & EdgeDiagUp; }
    // Neither this nor Dst checks bounds; callers rely on a set flag or a loop limit to stay
    // inside the image.
    Pixel Src(int32_t x, int32_t y) const { return key_.ApplyKey(in_[static_cast<size_t>(y) * w_ + x]); }
    Pixel& Dst(int32_t x, int32_t y) { return out_[static_cast<size_t>(y) * w_ + x]; }
    void Mix(int32_t x, int32_t y, const Pixel& s, W weight) { Px::Blend(Dst(x, y), s, weight); }

    // A cell may carry diagonal flags only; it then enters here but falls through all the blocks
    // and blends nothing.
    void Pipeline(int32_t x, int32_t y) {
        const uint8_t F = Cell(x, y);
        bool leftHandled = false, rightHandled = false, thinApplied = false;
        if (F & EdgeRight) {
            // 1. left run
            const MeasuredRun left = MeasureLeftRun(x, y, S_, map_);
            if (left.length > 0) {
                auto ramp = Px::HalfRamp(left.softness, left.length, B_);
                const Pixel s = Src(x + 1, y);
                for (int32_t c = x; c >= 0; --c) {
                    // The blend comes before the done test, so the ramp's last weight is used too.
                    // The loop limit covers ramps that outlast the image or have a drop of 0.
                    Mix(c, y, s, NextWeight(ramp));
                    if (ramp.done) break;
                }
                leftHandled = true;
            } else if (int32_t n = ThinRunLeft(x, y, map_); n > 0) {
                // The thin run is tried only when no measured run exists, and uses the full-scale
                // ramp with a third of the bias, truncated towards zero: 100 gives 33.
                auto ramp = Px::FullRamp(S_, n, B_ / 3);
                const Pixel s = Src(x + 1, y);
                for (int32_t c = x; c >= 0; --c) {
                    Mix(c, y, s, NextWeight(ramp));
                    if (ramp.done) break;
                }
                // thinApplied also blocks the averaging and step-corner stage further down, which
                // a measured run does not.
                leftHandled = thinApplied = true;
            }
            // 2. right run
            const MeasuredRun right = MeasureRightRun(x, y, S_, map_);
            if (right.length > 0) {
                auto ramp = Px::HalfRamp(right.softness, right.length, B_);
                const Pixel s = Src(x, y);
                for (int32_t c = x + 1; c < w_; ++c) {
                    Mix(c, y, s, NextWeight(ramp));
                    if (ramp.done) break;
                }
                rightHandled = true;
            } else if (int32_t n = ThinRunRight(x, y, map_); n > 0) {
                auto ramp = Px::FullRamp(S_, n, B_ / 3);
                const Pixel s = Src(x, y);
                for (int32_t c = x + 1; c < w_; ++c) {
                    Mix(c, y, s, NextWeight(ramp));
                    if (ramp.done) break;
                }
                rightHandled = thinApplied = true;
            }
            // 3. vertical-edge diagonals, else the tip
            bool diag = false;
            if (R(x, y + 1) && !D(x, y) && !D(x + 1, y)) {
                // Every walker blends as it goes, so all four must run. Joined directly with ||,
                // the first success would skip the others.
                const bool a = VTopRight(x, y);
                const bool b = VBottomLeft(x, y);
                const bool c = VTopLeft(x, y);
                const bool d = VBottomRight(x, y);
                diag = a || b || c || d;
            }
            if (!diag && !((DU(x, y) || DU(x, y - 1)) && (DD(x, y) || DD(x, y - 1)))) {
                // The tip is a fallback for a side that no run has treated. It is dropped when a
                // walker blended, or when both diagonal directions occur at the edge's ends.
                if (!rightHandled) Mix(x + 1, y, Src(x, y), tip_);
                if (!leftHandled) Mix(x, y, Src(x + 1, y), tip_);
            }
            // 4.
            RightCorner(x, y);
        }
        if (F & EdgeDown) {
            // 5. up run
            const MeasuredRun up = MeasureUpRun(x, y, S_, map_);
            if (up.length > 0) {
                auto ramp = Px::HalfRamp(up.softness, up.length, B_);
                const Pixel s = Src(x, y + 1);
                for (int32_t r = y; r >= 0; --r) {
                    Mix(x, r, s, NextWeight(ramp));
                    if (ramp.done) break;
                }
            } else if (int32_t n = ThinRunUp(x, y, map_); n > 0) {
                auto ramp = Px::FullRamp(S_, n, B_ / 3);
                const Pixel s = Src(x, y + 1);
                for (int32_t r = y; r >= 0; --r) {
                    Mix(x, r, s, NextWeight(ramp));
                    if (ramp.done) break;
                }
                thinApplied = true;
            }
            // 6. down run
            const MeasuredRun down = MeasureDownRun(x, y, S_, map_);
            if (down.length > 0) {
                auto ramp = Px::HalfRamp(down.softness, down.length, B_);
                const Pixel s = Src(x, y);
                for (int32_t r = y + 1; r < h_; ++r) {
                    Mix(x, r, s, NextWeight(ramp));
                    if (ramp.done) break;
                }
            } else if (int32_t n = ThinRunDown(x, y, map_); n > 0) {
                auto ramp = Px::FullRamp(S_, n, B_ / 3);
                const Pixel s = Src(x, y);
                for (int32_t r = y + 1; r < h_; ++r) {
                    Mix(x, r, s, NextWeight(ramp));
                    if (ramp.done) break;
                }
                thinApplied = true;
            }
            // 7.
            if (D(x - 1, y) && !R(x - 1, y) && !R(x - 1, y + 1)) {
                // The results are ignored, because a horizontal edge has no tip fallback.
                HRightUp(x, y);
                HLeftDown(x, y);
                HLeftUp(x, y);
                HRightDown(x, y);
            }
            // 8., 9.
            DownCorner(x, y);
            // This pattern needs both steps at the cell, and it follows DownCorner, so both may
            // restore pixels in the same visit.
            if (F & EdgeRight) BothCorner(x, y);
        }
        if (F & (EdgeRight | EdgeDown)) {
            if (!thinApplied) {
                // Either the average or the step corner runs, not both, and neither after a thin
                // run; EdgeEnd runs in all cases.
                if (Average(x, y)) {
                    EnclosedAverage(x, y);
                } else {
                    StepCorner(x, y, F);
                }
            }
            EdgeEnd(x, y, F);
        }
    }

    // ---- diagonal walkers, each written out ----

    // The blend loop shared by every walker once it has counted n moves:
    // pair k is the start moved k times by (mx, my); the first blend mixes
    // source (pair + sOff) into target (pair + tOff), the second, if any,
    // pulls the source back to itself.
    void WalkBlend(int32_t c0, int32_t r0, int32_t mx, int32_t my, int32_t n, int32_t sdx, int32_t sdy, int32_t tdx,
                   int32_t tdy, bool second) {
        // Walkers call this only with n of 2 or more, and both ramps fall by the same drop.
        const auto drop = Px::WalkerDrop(S_, n);
        auto first = DiagonalRamp(Px::kThird, drop, B_);
        auto other = DiagonalRamp(Px::kSelfRestore, drop, B_);
        for (int32_t k = 0; k < n; ++k) {
            const int32_t c = c0 + k * mx, r = r0 + k * my;
            // The source is taken from the input, so the second blend below pulls the pixel back
            // towards its unblended colour.
            const Pixel s = Src(c + sdx, r + sdy);
            Mix(c + tdx, r + tdy, s, NextWeight(first));
            if (second) Mix(c + sdx, r + sdy, s, NextWeight(other));
            // Tested after the second blend so that a pair is finished before the loop ends; the
            // second ramp's done is not consulted.
            if (first.done) break;
        }
    }

    // Starting at -1, i ends one below the number of moves, so i <= 0 rejects walks of fewer than
    // two. From cell (5, 5) with down steps at (6, 4) and (7, 3) but not (8, 2), two moves are
    // made, i is 1 and the pairs at (6, 4) and (7, 3) are blended. The cell where the walk stops
    // is not blended. Pairs thus have their step flag set, which keeps both pixels inside the
    // image.
    bool VTopRight(int32_t x, int32_t y) {
        int32_t c = x + 1, r = y - 1;
        if (!D(c, r)) return false;
        int32_t i = -1;
        while (true) {
            // A diagonal flag of the walking direction beside the step ends the walk before it
            // moves, so it can leave too few moves to blend.
            if (DU(c - 1, r) || DU(c, r)) break;
            ++c;
            --r;
            ++i;
            if (!D(c, r)) break;
        }
        if (i <= 0) return false;
        WalkBlend(x + 1, y - 1, 1, -1, i + 1, 0, 0, 0, 1, true);
        return true;
    }
    bool VBottomLeft(int32_t x, int32_t y) {
        int32_t c = x, r = y + 1;
        if (!D(c, r)) return false;
        int32_t i = -1;
        while (true) {
            if (DU(c - 1, r) || DU(c, r)) break;
            --c;
            ++r;
            ++i;
            if (!D(c, r)) break;
        }
        if (i <= 0) return false;
        // The walkers heading down pass false and skip the second blend; the four heading up use
        // it. Here the lower pixel is the source and the upper one the target.
        WalkBlend(x, y + 1, -1, 1, i + 1, 0, 1, 0, 0, false);
        return true;
    }
    bool VTopLeft(int32_t x, int32_t y) {
        int32_t c = x, r = y - 1;
        if (!D(c, r)) return false;
        int32_t i = -1;
        while (true) {
            // Walks along the other diagonal test the opposite diagonal flag, DD instead of DU.
            if (DD(c - 1, r) || DD(c, r)) break;
            --c;
            --r;
            ++i;
            if (!D(c, r)) break;
        }
        if (i <= 0) return false;
        WalkBlend(x, y - 1, -1, -1, i + 1, 0, 0, 0, 1, true);
        return true;
    }
    bool VBottomRight(int32_t x, int32_t y) {
        int32_t c = x + 1, r = y + 1;
        if (!D(c, r)) return false;
        int32_t i = -1;
        while (true) {
            if (DD(c - 1, r) || DD(c, r)) break;
            ++c;
            ++r;
            ++i;
            if (!D(c, r)) break;
        }
        if (i <= 0) return false;
        WalkBlend(x + 1, y + 1, 1, 1, i + 1, 0, 1, 0, 0, false);
        return true;
    }
    // The horizontal walkers follow right steps, so a pair is two pixels side by side, and the
    // source offset of 1 in x takes the right one.
    bool HRightUp(int32_t x, int32_t y) {
        int32_t c = x, r = y;
        if (!R(c, r)) return false;
        int32_t i = -1;
        while (true) {
            if (DU(c, r) || DU(c, r - 1)) break;
            ++c;
            --r;
            ++i;
            if (!R(c, r)) break;
        }
        if (i <= 0) return false;
        WalkBlend(x, y, 1, -1, i + 1, 1, 0, 0, 0, true);
        return true;
    }
    bool HLeftDown(int32_t x, int32_t y) {
        // The caller has found a down step at x - 1, so x is at least 1 and this column is no
        // lower than -1, inside the zeroed margin.
        int32_t c = x - 2, r = y + 1;
        if (!R(c, r)) return false;
        int32_t i = -1;
        while (true) {
            if (DU(c, r) || DU(c, r - 1)) break;
            --c;
            ++r;
            ++i;
            if (!R(c, r)) break;
        }
        if (i <= 0) return false;
        WalkBlend(x - 2, y + 1, -1, 1, i + 1, 0, 0, 1, 0, false);
        return true;
    }
    bool HLeftUp(int32_t x, int32_t y) {
        int32_t c = x - 2, r = y;
        if (!R(c, r)) return false;
        int32_t i = -1;
        while (true) {
            if (DD(c, r) || DD(c, r - 1)) break;
            --c;
            --r;
            ++i;
            if (!R(c, r)) break;
        }
        if (i <= 0) return false;
        // On the left side the pair's own pixel is the source and its right neighbour the target,
        // the reverse of HRightUp.
        WalkBlend(x - 2, y, -1, -1, i + 1, 0, 0, 1, 0, true);
        return true;
    }
    bool HRightDown(int32_t x, int32_t y) {
        int32_t c = x, r = y + 1;
        if (!R(c, r)) return false;
        int32_t i = -1;
        while (true) {
            if (DD(c, r) || DD(c, r - 1)) break;
            ++c;
            ++r;
            ++i;
            if (!R(c, r)) break;
        }
        if (i <= 0) return false;
        WalkBlend(x, y + 1, 1, 1, i + 1, 1, 0, 0, 0, false);
        return true;
    }

    // ---- corner restores ----

    void Restore(int32_t x, int32_t y) { Mix(x, y, Src(x, y), Px::kHalf); }

    // The patterns are tried in order and only the first match restores. Tests on nearer rows come
    // before those on farther ones: R(x + 1, y - 3) is read only after a flag at y - 2 was found,
    // so the row index stays at -1 or above. Keep that order when editing.
    void RightCorner(int32_t x, int32_t y) {
        if (D(x, y - 1) && D(x - 1, y - 1) && D(x - 1, y) && R(x - 2, y) && D(x - 2, y - 1) && R(x - 2, y - 1) &&
            D(x - 2, y - 2) && !DD(x, y) && !R(x - 1, y) && !DD(x - 2, y - 1)) {
            Restore(x - 1, y);
        } else if (R(x - 1, y) && D(x, y - 1) && R(x, y - 1) && D(x + 1, y - 1) && R(x + 1, y - 1) && R(x, y - 2) &&
                   R(x + 1, y - 3) && !DU(x, y - 1) && !D(x + 1, y - 2) && !DU(x + 1, y - 3)) {
            Restore(x + 1, y - 1);
        } else if (R(x - 1, y) && D(x, y - 1) && R(x - 1, y - 1) && D(x - 1, y - 1) && R(x - 2, y - 1) &&
                   R(x - 1, y - 2) && D(x - 1, y - 3) && !DD(x - 1, y - 1) && !D(x - 1, y - 2) && !DD(x - 2, y - 3)) {
            Restore(x - 1, y - 1);
        }
    }
    void DownCorner(int32_t x, int32_t y) {
        if (D(x, y - 1) && R(x, y - 1) && D(x + 1, y - 1) && D(x + 1, y - 2) && D(x - 1, y - 1) && R(x - 2, y) &&
            !DU(x, y - 1) && !R(x - 1, y) && !DU(x - 2, y)) {
            // Like the other patterns, this restores a pixel that has a flag of its own set, so it
            // lies inside the image.
            Restore(x, y);
        } else if (R(x - 1, y) && D(x, y - 1) && D(x - 1, y - 1) && R(x - 1, y - 1) && D(x - 1, y - 2) &&
                   D(x - 2, y - 1) && R(x - 3, y - 1) && !DD(x - 1, y - 1) && !R(x - 2, y - 1) && !DD(x - 3, y - 2)) {
            Restore(x - 1, y - 1);
        } else if (R(x - 1, y) && R(x - 1, y - 1) && R(x, y - 1) && D(x, y - 2) && R(x - 1, y - 2) && D(x - 1, y - 2) &&
                   R(x - 2, y - 2) && !D(x, y - 1) && !DD(x - 1, y - 2) && !DD(x, y)) {
            Restore(x, y - 1);
        }
    }
    // Both patterns use the same short-circuit guard: rows at y - 2 are read only once a flag at y
    // - 1 is known to be set.
    void BothCorner(int32_t x, int32_t y) {
        if (R(x, y - 1) && D(x, y - 1) && D(x + 1, y - 1) && D(x + 1, y - 2) && R(x + 2, y - 1) && D(x + 2, y - 1) &&
            !R(x + 1, y - 1) && !DU(x + 2, y - 2) && !DU(x, y - 1)) {
            Restore(x + 1, y - 1);
        } else if (R(x, y - 1) && R(x, y - 2) && R(x - 1, y - 1) && D(x, y - 2) && D(x + 1, y - 2) && R(x + 1, y - 2) &&
                   !D(x, y - 1) && !DU(x, y - 2) && !DU(x - 1, y)) {
            Restore(x, y - 1);
        }
    }

    // ---- pass 10 and 11 ----

    bool Average(int32_t x, int32_t y) const {
        const bool l = R(x - 1, y), r = R(x, y), t = D(x, y - 1), b = D(x, y);
        const bool ul = DD(x - 1, y - 1), ur = DU(x, y - 1), ll = DU(x - 1, y), lr = DD(x, y);
        const int count = l + r + t + b;
        // With three closed sides, the two diagonals on the side facing the opening must be set:
        // open on the left needs upper right and lower right. All four diagonals set fails, since
        // the count is not 4 either.
        if (count == 3 && !(ul && ur && ll && lr)) {
            if (!l) return ur && lr;
            if (!r) return ul && ll;
            if (!t) return ll && lr;
            return ul && ur;
        }
        // With four closed sides, one flag from each diagonal direction is enough.
        return count == 4 && (ul || lr) && (ur || ll);
    }

    void EnclosedAverage(int32_t x, int32_t y) {
        Pixel n[4];
        int k = 0;
        // Neighbours outside the image are left out, so a corner pixel averages two. The order
        // left, right, up, down matters to float sums.
        if (x > 0) n[k++] = Src(x - 1, y);
        if (x < w_ - 1) n[k++] = Src(x + 1, y);
        if (y > 0) n[k++] = Src(x, y - 1);
        if (y < h_ - 1) n[k++] = Src(x, y + 1);
        // The centre is the pixel as blended so far, while its neighbours are unblended input.
        Px::AverageEnclosed(Dst(x, y), n, k, half_);
    }

    void StepRestore(int32_t x, int32_t y) {
        // Pixels in column 0 are left as blended.
        if (x != 0) Mix(x, y, Src(x, y), Px::kThreeQuarters);
    }

    void StepCorner(int32_t x, int32_t y, uint8_t F) {
        if (F & EdgeRight) {
            // The limits on x and y come first and keep the tests two rows up and two columns
            // right inside the image. As in the corner restores, only the first match acts.
            if (x < w_ - 3 && y > 2 && !DD(x, y - 2) && D(x + 1, y - 2) && D(x + 2, y - 2) && R(x, y - 1) &&
                !D(x + 1, y - 1) && !R(x + 1, y - 1)) {
                StepRestore(x + 1, y - 1);
            } else if (D(x - 1, y - 1) && D(x, y - 1) && !DU(x, y - 1) && !R(x - 1, y) && !D(x, y) && R(x, y + 1)) {
                StepRestore(x, y);
            } else if (R(x, y - 1) && !D(x, y - 1) && !R(x - 1, y) && D(x - 1, y) && D(x, y) && !DD(x, y)) {
                StepRestore(x, y);
            }
        } else if (R(x - 1, y - 1) && !D(x, y - 1) && R(x - 1, y) && !DU(x - 1, y) && D(x + 1, y)) {
            StepRestore(x, y);
        }
    }

    // Softens the place where an edge runs into a boundary crossing it. If both pixels of the step
    // have a boundary on that side and the step does not continue beyond it, each pixel's colour
    // is blended at a sixth into the pixel across. A diagonal flag leading outwards on one side
    // cancels that side only.
    void EdgeEnd(int32_t x, int32_t y, uint8_t F) {
        const W sixth = Px::kSixth;
        if (F & EdgeRight) {
            if (D(x, y - 1) && D(x + 1, y - 1) && !R(x, y - 1)) {
                if (!DD(x - 1, y - 1)) Mix(x, y - 1, Src(x, y), sixth);
                if (!DU(x + 1, y - 1)) Mix(x + 1, y - 1, Src(x + 1, y), sixth);
            }
            if (D(x, y) && D(x + 1, y) && !R(x, y + 1)) {
                if (!DU(x - 1, y)) Mix(x, y + 1, Src(x, y), sixth);
                if (!DD(x + 1, y)) Mix(x + 1, y + 1, Src(x + 1, y), sixth);
            }
        }
        // The same test turned by ninety degrees, with right steps as the crossing boundary. A
        // cell with both flags can go through both blocks.
        if (F & EdgeDown) {
            if (R(x - 1, y) && R(x - 1, y + 1) && !D(x - 1, y)) {
                if (!DD(x - 1, y - 1)) Mix(x - 1, y, Src(x, y), sixth);
                if (!DU(x - 1, y + 1)) Mix(x - 1, y + 1, Src(x, y + 1), sixth);
            }
            if (R(x, y) && R(x, y + 1) && !D(x + 1, y)) {
                if (!DU(x, y - 1)) Mix(x + 1, y, Src(x, y), sixth);
                if (!DD(x, y + 1)) Mix(x + 1, y + 1, Src(x, y + 1), sixth);
            }
        }
    }

    int32_t w_, h_;
    // Members are initialised in declaration order, and out_ is copied from in_, so in_ must stay
    // first.
    std::vector<Pixel> in_, out_;
    int32_t S_, B_;
    KeyRule<Px, K> key_;
    std::vector<uint8_t> storage_;
    EdgeMap map_{};
    // These stay zero when softness is 0, where no cell is processed.
    W tip_{}, half_{};
};

}  // namespace lunsen::test
