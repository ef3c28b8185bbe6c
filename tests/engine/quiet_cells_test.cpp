// The quiet-cell test lets the pipeline skip a cell: it must only ever say so
// where the full run of steps would leave every output pixel as it is; and
// at the other cells, the steps limited to the passes it names must give
// exactly the output of all steps. Checked
// on maps of random flags (any arrangement the sweep can leave, and many it
// never would) over random pixels, on such maps with the corner patterns
// stamped in, and on swept cel pictures.
#include <gtest/gtest.h>

#include <random>

#include "engine/corners.h"
#include "engine/pass_memo.h"
#include "engine/pipeline.h"
#include "engine/quiet_cells.h"
#include "pass_rig.h"

namespace lunsen::test {
namespace {

// True when the pipeline at (x, y), a cell inside the image, blends nothing.
bool IsQuietCell(const EdgeMap& map, int32_t x, int32_t y, uint8_t flags) { return CellPasses(map, x, y, flags) == 0; }

using Rig = PassRig<Pixel8>;

PF_Pixel Random8(std::mt19937& rng) {
    const uint32_t v = rng();
    // Alpha from a few levels so every blend case (equal, 0, other) occurs.
    const A_u_char alphas[] = {0, 255, 255, 128};
    return PF_Pixel{alphas[v & 3], static_cast<A_u_char>(v >> 8), static_cast<A_u_char>(v >> 16),
                    static_cast<A_u_char>(v >> 24)};
}

// Runs every step at each flagged cell, on a fresh copy of the output:
// nothing may change at a cell called quiet, and elsewhere the named passes
// alone must give the same output. Counts quiet cells and, among the others,
// those where the steps did blend (so the check can see a change) and those
// where some pass was left out.
struct Tally {
    int quiet = 0;
    int busyChanged = 0;
    int passesLeftOut = 0;
};

//
// The memos' answers must be CellPasses's, asked twice (the second time from
// the table), with tables that outlive one map (their entries hold for any
// map): the frame's own, and one of two slots, where neighbourhoods that
// differ in one word keep meeting in the same slot.
struct Memos {
    PassMemo frame;
    BasicPassMemo<1> tiny;
};

void CheckCells(Rig& rig, int32_t w, int32_t h, Tally& tally, Memos& memos) {
    const std::vector<PF_Pixel> before = rig.Output();
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t flags = rig.Cell(x, y);
            if ((flags & (EdgeRight | EdgeDown)) == 0) continue;
            const bool quiet = IsQuietCell(rig.frame().map, x, y, flags);
            const uint32_t passes = CellPasses(rig.frame().map, x, y, flags);
            ASSERT_EQ(quiet, passes == 0);
            for (int ask = 0; ask < 2; ++ask) {
                ASSERT_EQ(memos.frame.Passes(rig.frame().map, x, y, flags), passes)
                    << "cell (" << x << ", " << y << ")";
                ASSERT_EQ(memos.tiny.Passes(rig.frame().map, x, y, flags), passes) << "cell (" << x << ", " << y << ")";
            }
            RunPixelPasses(rig.frame(), x, y, flags);
            const bool changed = rig.Output() != before;
            if (quiet) {
                ++tally.quiet;
                ASSERT_FALSE(changed) << "cell (" << x << ", " << y << ") flags " << int{flags}
                                      << " was called quiet but the steps blended";
            } else {
                if (changed) ++tally.busyChanged;
                if (passes != kEveryPass) {
                    ++tally.passesLeftOut;
                    const std::vector<PF_Pixel> all = rig.Output();
                    rig.Output() = before;
                    RunPixelPasses(rig.frame(), x, y, flags, passes);
                    ASSERT_TRUE(rig.Output() == all) << "cell (" << x << ", " << y << ") flags " << int{flags}
                                                     << " passes " << passes << ": a pass left out would blend";
                }
            }
            rig.Output() = before;
        }
    }
}

TEST(QuietCells, NoStepBlendsAtACellCalledQuietOnRandomMaps) {
    std::mt19937 rng(4242);
    Tally tally;
    Memos memos;
    for (int round = 0; round < 300; ++round) {
        const int32_t w = 3 + static_cast<int32_t>(rng() % 14), h = 3 + static_cast<int32_t>(rng() % 12);
        Rig rig(w, h, PF_Pixel{255, 1, 2, 3}, round % 3 ? 70 : 100, round % 5 ? 0 : 40);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                // Output unlike input, so that a restore shows too.
                rig.In(x, y) = Random8(rng);
                rig.Out(x, y) = Random8(rng);
                // Flags only where the sweep can set them: no step out of
                // the last column or row, no diagonal out of either.
                const uint32_t bits = rng();
                const int density = 2 + round % 3;  // one in 2, 3 or 4
                uint8_t flags = 0;
                if (x < w - 1 && bits % density == 0) flags |= EdgeRight;
                if (y < h - 1 && (bits >> 4) % density == 0) flags |= EdgeDown;
                if (x < w - 1 && y < h - 1) {
                    if ((bits >> 8) % 2 == 0) flags |= EdgeDiagDown;
                    if ((bits >> 12) % 2 == 0) flags |= EdgeDiagUp;
                }
                rig.SetCell(x, y, flags);
            }
        }
        CheckCells(rig, w, h, tally, memos);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(tally.quiet, 500);
    EXPECT_GT(tally.busyChanged, 500);
    EXPECT_GT(tally.passesLeftOut, 500);
}

// Sets the flags a corner pattern (or another arrangement) needs around
// (x, y) and clears those it must not see, inside the image only, so that
// the rare arrangements that make a pass blend occur often enough.
void Stamp(Rig& rig, int32_t w, int32_t h, int32_t x, int32_t y, uint8_t own, const FlagAt* set, int setCount,
           const FlagAt* clear, int clearCount) {
    auto put = [&](int32_t c, int32_t r, uint8_t flag, bool on) {
        if (c < 0 || r < 0 || c >= w || r >= h) return;
        if ((flag & (EdgeRight | EdgeDiagDown | EdgeDiagUp)) && c == w - 1) return;
        if ((flag & (EdgeDown | EdgeDiagDown | EdgeDiagUp)) && r == h - 1) return;
        const uint8_t old = rig.Cell(c, r);
        rig.SetCell(c, r, on ? old | flag : old & ~flag);
    };
    // The cell's own step flags exactly as the pass needs them.
    if (x < w - 1) put(x, y, EdgeRight, (own & EdgeRight) != 0);
    if (y < h - 1) put(x, y, EdgeDown, (own & EdgeDown) != 0);
    for (int i = 0; i < setCount; ++i) put(x + set[i].dx, y + set[i].dy, set[i].flag, true);
    for (int i = 0; i < clearCount; ++i) put(x + clear[i].dx, y + clear[i].dy, clear[i].flag, false);
}

// Maps of random flags with the corner-restore patterns and the first
// step-corner arrangement stamped in at random cells, each with the step
// flag its pass runs at.
TEST(QuietCells, NoStepBlendsAtACellCalledQuietNearCornerPatterns) {
    std::mt19937 rng(777);
    Tally tally;
    Memos memos;
    for (int round = 0; round < 400; ++round) {
        const int32_t w = 6 + static_cast<int32_t>(rng() % 10), h = 6 + static_cast<int32_t>(rng() % 8);
        Rig rig(w, h, PF_Pixel{255, 1, 2, 3}, 70, round % 4 ? 0 : 40);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                // Output unlike input, so that a restore shows too.
                rig.In(x, y) = Random8(rng);
                rig.Out(x, y) = Random8(rng);
                const uint32_t bits = rng();
                uint8_t flags = 0;
                if (x < w - 1 && bits % 4 == 0) flags |= EdgeRight;
                if (y < h - 1 && (bits >> 4) % 4 == 0) flags |= EdgeDown;
                if (x < w - 1 && y < h - 1) {
                    if ((bits >> 8) % 3 == 0) flags |= EdgeDiagDown;
                    if ((bits >> 12) % 3 == 0) flags |= EdgeDiagUp;
                }
                rig.SetCell(x, y, flags);
            }
        }
        for (int stamp = 0; stamp < 3; ++stamp) {
            const int32_t x = static_cast<int32_t>(rng() % w), y = static_cast<int32_t>(rng() % h);
            const uint32_t kind = rng() % 9;
            if (kind < 3) {
                const CornerPattern& p = kRightCornerPatterns[kind];
                Stamp(rig, w, h, x, y, EdgeRight, p.set.data(), p.setCount, p.clear.data(), 3);
            } else if (kind < 6) {
                const CornerPattern& p = kDownCornerPatterns[kind - 3];
                Stamp(rig, w, h, x, y, EdgeDown, p.set.data(), p.setCount, p.clear.data(), 3);
            } else if (kind < 8) {
                const CornerPattern& p = kBothCornerPatterns[kind - 6];
                Stamp(rig, w, h, x, y, EdgeRight | EdgeDown, p.set.data(), p.setCount, p.clear.data(), 3);
            } else {
                // A step under a boundary that runs on two pixels to the right.
                const FlagAt set[] = {{1, -2, EdgeDown}, {2, -2, EdgeDown}, {0, -1, EdgeRight}};
                const FlagAt clear[] = {{0, -2, EdgeDiagDown}, {1, -1, EdgeDown}, {1, -1, EdgeRight}, {0, 0, EdgeDown}};
                Stamp(rig, w, h, x, y, EdgeRight, set, 3, clear, 4);
            }
        }
        CheckCells(rig, w, h, tally, memos);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(tally.quiet, 500);
    EXPECT_GT(tally.busyChanged, 500);
    EXPECT_GT(tally.passesLeftOut, 500);
}

TEST(QuietCells, NoStepBlendsAtACellCalledQuietOnSweptPictures) {
    std::mt19937 rng(99);
    Tally tally;
    Memos memos;
    const std::vector<PF_Pixel> palette{{255, 240, 235, 220}, {255, 20, 20, 20}, {0, 9, 9, 9}, {160, 200, 40, 40}};
    for (int round = 0; round < 20; ++round) {
        const int32_t w = 24 + round, h = 18 + round / 2;
        const std::vector<PF_Pixel> picture = CelPicture(w, h, palette, rng);
        Rig rig(w, h, palette[0]);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) rig.In(x, y) = rig.Out(x, y) = picture[static_cast<size_t>(y) * w + x];
        SweepEdgeMap(rig.frame().output, 10, rig.frame().map);
        // Output unlike input from here on, so that a restore shows too.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) rig.Out(x, y) = Random8(rng);
        CheckCells(rig, w, h, tally, memos);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(tally.quiet, 200);
    EXPECT_GT(tally.busyChanged, 200);
    EXPECT_GT(tally.passesLeftOut, 200);
}

}  // namespace
}  // namespace lunsen::test
