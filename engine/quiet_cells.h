// Cells where no pass of the pixel pipeline would change a pixel: straight
// stretches of boundary, and cells of staircases and lines whose neighbours
// leave every pass without work. Many flagged cells of a cel frame are such
// cells; a test of three map words lets the pipeline skip them, and at the
// other cells it names the passes that may blend, so the rest are skipped.
//
// Each pass at a cell needs some arrangement of flags
// near the cell before it blends. The test takes the part of that
// arrangement that lies in rows y - 1 .. y + 1 and columns x - 2 .. x + 1
// (three map words), and, once that part is found, a few cells further out
// (the walkers' second stair cells, one cell of row y - 2); where none is
// present, that pass blends nothing. Each part is necessary, not
// sufficient: a pass may be named and blend nothing, never the reverse.
//
// Nothing here restates a pass. The passes' own preconditions that lie
// within the words (the run measures' first cells, the walkers' spans, the
// crossing diagonals, the average's enclosures, the edge ends) are run on
// the words themselves, through WordCells; the corner and step-corner
// patterns and the walkers' first stair cells are turned into word masks
// at compile time from their tables (engine/corners.h, engine/enclosed.h,
// engine/diagonals.h). What is written here is only which passes run at
// which step flag, as the pipeline runs them.
#pragma once
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/corners.h"
#include "engine/diagonals.h"
#include "engine/edge_map.h"
#include "engine/enclosed.h"
#include "engine/flag_reads.h"
#include "engine/inlining.h"
#include "engine/run_passes.h"
#include "engine/run_walks.h"

namespace lunsen {

// Cells x - 2 .. x + 1 of a map row as one little-endian word (byte k is
// column x - 2 + k); MapWord takes row r of the map. Rows -1 and H are zero
// guard rows, and the columns lie inside the row's stride, so the read stays
// inside the map's storage.
inline uint32_t RowWord(const uint8_t* row, int32_t x) {
    uint32_t w;
    std::memcpy(&w, row + (x - 2), sizeof w);
    return w;
}
inline uint32_t MapWord(const EdgeMap& map, int32_t x, int32_t r) {
    map.CheckFinal(r);
    return RowWord(map.Row(r), x);
}

// The passes of the pixel pipeline, as CellPasses names those that may
// blend at a cell. A pass left out blends nothing there and sets none of the
// state later passes read (each sets it only as it blends), so the pipeline
// may skip it. Pass 3 is the vertical-edge walkers with TipBlend after them.
enum PipelinePass : uint32_t {
    kLeftRunPass = 1u << 0,              // pass 1
    kRightRunPass = 1u << 1,             // pass 2
    kVerticalDiagonalsPass = 1u << 2,    // pass 3
    kRightCornersPass = 1u << 3,         // pass 4
    kUpRunPass = 1u << 4,                // pass 5
    kDownRunPass = 1u << 5,              // pass 6
    kHorizontalDiagonalsPass = 1u << 6,  // pass 7
    kDownCornersPass = 1u << 7,          // pass 8
    kEnclosedPass = 1u << 8,             // pass 10
    kEdgeEndPass = 1u << 9,              // pass 11
    kBothCornersPass = 1u << 10,         // pass 9, at cells with both step flags
};
constexpr uint32_t kEveryPass = (1u << 11) - 1;
// Not a pass: set beside kEnclosedPass where the average's own test
// (QualifiesForAverage, which reads only cells of the three words) holds,
// so pass 10 alone need not run it again.
constexpr uint32_t kAverageHolds = 1u << 11;

namespace quiet {

// Flag bits of column x + dx in a MapWord taken at x.
constexpr uint32_t Bits(int dx, uint32_t flags) { return flags << (8 * (dx + 2)); }
// `pass` where `may` holds, else 0, without a branch.
constexpr uint32_t Pass(bool may, uint32_t pass) { return (0u - static_cast<uint32_t>(may)) & pass; }

// The three words as a reader for At (engine/flag_reads.h), at the cell they
// were taken at: rows y - 1 .. y + 1, columns x - 2 .. x + 1. A pass's test
// that reads further does not compile.
struct WordCells {
    uint32_t u, l, d;

    template <int DX, int DY>
    bool At(int32_t, int32_t, uint8_t flag) const {
        static_assert(DX >= -2 && DX <= 1 && DY >= -1 && DY <= 1, "a cell outside the three words");
        const uint32_t w = DY < 0 ? u : DY == 0 ? l : d;
        return (w & Bits(DX, flag)) != 0;
    }
};

// The tests of a pattern that fall on the three words (rows y - 1 .. y + 1,
// columns x - 2 .. x + 1): flags that must be set and flags that must be
// clear, word by word (0: u, 1: l, 2: d). Tests elsewhere are left out, so
// the words' part is necessary for the whole pattern, not sufficient.
struct WordTests {
    uint32_t set[3] = {};
    uint32_t clear[3] = {};

    constexpr void Add(int dx, int dy, uint32_t flag, bool mustBeSet) {
        if (dx < -2 || dx > 1 || dy < -1 || dy > 1) return;
        (mustBeSet ? set : clear)[dy + 1] |= Bits(dx, flag);
    }
};

// All of `set` and none of `clear` in each word, as one test without a branch.
template <WordTests T>
constexpr bool Holds(uint32_t u, uint32_t l, uint32_t d) {
    return (((u & (T.set[0] | T.clear[0])) ^ T.set[0]) | ((l & (T.set[1] | T.clear[1])) ^ T.set[1]) |
            ((d & (T.set[2] | T.clear[2])) ^ T.set[2])) == 0;
}

constexpr WordTests WordsOf(const CornerPattern& p) {
    WordTests t;
    for (int k = 0; k < p.setCount; ++k) t.Add(p.set[k].dx, p.set[k].dy, p.set[k].flag, true);
    for (const FlagAt& c : p.clear) t.Add(c.dx, c.dy, c.flag, false);
    return t;
}
constexpr WordTests WordsOf(const OrderedPattern& p) {
    WordTests t;
    for (int k = 0; k < p.count; ++k) t.Add(p.tests[k].dx, p.tests[k].dy, p.tests[k].flag, p.tests[k].set);
    return t;
}

// A walker's start cell: it carries the turn flag, and neither of its stop
// cells the stop flag.
constexpr WordTests FirstStairCell(const WalkGeometry& g) {
    WordTests t;
    t.Add(g.start.dx, g.start.dy, g.turn, true);
    t.Add(g.start.dx + g.stop1.dx, g.start.dy + g.stop1.dy, g.stop, false);
    t.Add(g.start.dx + g.stop2.dx, g.start.dy + g.stop2.dy, g.stop, false);
    return t;
}

// Whether the words' part of one of `patterns` holds.
template <const auto& kPatterns, size_t... I>
constexpr bool AnyPatternHolds(uint32_t u, uint32_t l, uint32_t d, std::index_sequence<I...>) {
    return (static_cast<uint32_t>(Holds<WordsOf(kPatterns[I])>(u, l, d)) | ...) != 0;
}
template <const auto& kPatterns>
constexpr bool AnyPatternHolds(uint32_t u, uint32_t l, uint32_t d) {
    return AnyPatternHolds<kPatterns>(u, l, d, std::make_index_sequence<kPatterns.size()>());
}

// What the three map words alone say about a cell: the passes (bits of
// PipelinePass) that may blend, and the further cells still to be read
// before the rest can be named (the walkers' second stair cells, one cell of
// row y - 2). Packed in one word: passes in bits 0 .. 10, those candidates
// from kFirstWalker up.
constexpr uint32_t kFirstWalker = 1u << 16;  // walker k of pass 3: kFirstWalker << k (k < 4)
constexpr uint32_t kTwoUpCandidate = 1u << 20;
constexpr uint32_t kPassBits = kEveryPass | kAverageHolds;

// Where the candidate bits of a pass's walkers start: pass 3's at
// kFirstWalker, pass 7's above kTwoUpCandidate, so that a cell with both
// step flags carries the candidates of both.
constexpr uint32_t CandidateBase(VerticalWalkers) { return kFirstWalker; }
constexpr uint32_t CandidateBase(HorizontalWalkers) { return kTwoUpCandidate << 1; }

// The walker G's second stair cell, from a start cell that holds: it carries
// the turn flag and neither of its stop cells the stop flag. Rows outside
// the image read as clear (the cells lie two rows away at most).
template <WalkGeometry G>
bool SecondStairCell(const EdgeMap& map, int32_t x, int32_t y) {
    const int32_t c = x + G.start.dx + G.move.dx, r = y + G.start.dy + G.move.dy;
    return HasFar(map, c, r, G.turn) && !HasFar(map, c + G.stop1.dx, r + G.stop1.dy, G.stop) &&
           !HasFar(map, c + G.stop2.dx, r + G.stop2.dy, G.stop);
}

// A pass's walkers whose first stair cell holds in the words: walker k of
// the list as bit CandidateBase << k.
template <WalkGeometry... G>
uint32_t FirstStairCandidates(Walkers<G...> list, uint32_t u, uint32_t l, uint32_t d) {
    uint32_t bits = 0, k = 0;
    ((bits |= static_cast<uint32_t>(Holds<FirstStairCell(G)>(u, l, d)) << k++), ...);
    return bits * CandidateBase(list);
}

// Whether one of those candidates' second stair cell holds, in list order.
template <WalkGeometry... G>
LUNSEN_ALWAYS_INLINE bool AnySecondStairCell(Walkers<G...> list, uint32_t words, const EdgeMap& map, int32_t x,
                                             int32_t y) {
    uint32_t k = 0;
    bool any = false;
    ((any = any || ((words & CandidateBase(list) << k) != 0 && SecondStairCell<G>(map, x, y)), ++k), ...);
    return any;
}

// The passes that may blend at an EdgeDown cell without EdgeRight, from the
// words u, l, d: rows y - 1, y, y + 1. Only met neighbourhoods are tested
// (PassMemo keeps the answers), so the passes' tests run here as they are.
inline uint32_t DownStepWords(uint32_t u, uint32_t l, uint32_t d) {
    const WordCells c{u, l, d};
    uint32_t passes = 0;
    passes |= Pass(walks::DownRunCanStart(c, 0, 0), kDownRunPass);
    passes |= Pass(walks::UpRunCanStart(c, 0, 0), kUpRunPass);  // row 0: its row above is a guard row
    passes |= Pass(EdgeEndBlends(c, 0, 0, EdgeDown), kEdgeEndPass);
    passes |= Pass(AnyPatternHolds<kDownCornerPatterns>(u, l, d), kDownCornersPass);
    // Pass 10: the average, or the step-corner arrangement of EdgeDown cells.
    passes |= Pass(QualifiesForAverage(c, 0, 0) || Holds<WordsOf(kStepCornerPatterns[3])>(u, l, d), kEnclosedPass);
    // Pass 7: its span, and a walker's first stair cell; the second is read
    // later.
    if (StepSpansTwoColumns(c, 0, 0)) passes |= FirstStairCandidates(HorizontalWalkers{}, u, l, d);
    return passes;
}

// The rest of a down cell's passes: pass 7 where a candidate walker's second
// stair cell holds.
inline uint32_t ResolveDownStep(uint32_t words, const EdgeMap& map, int32_t x, int32_t y) {
    uint32_t passes = words & kPassBits;
    if (AnySecondStairCell(HorizontalWalkers{}, words, map, x, y)) passes |= kHorizontalDiagonalsPass;
    return passes;
}

// The passes that may blend at an EdgeRight cell without EdgeDown, tested
// as above. The first step-corner arrangement also needs a boundary under
// (x + 1, y - 2), read later.
inline uint32_t RightStepWords(uint32_t u, uint32_t l, uint32_t d) {
    const WordCells c{u, l, d};
    uint32_t passes = 0;
    passes |= Pass(walks::LeftRunCanStart(c, 0, 0), kLeftRunPass);
    passes |= Pass(walks::RightRunCanStart(c, 0, 0), kRightRunPass);
    passes |= Pass(AnyPatternHolds<kRightCornerPatterns>(u, l, d), kRightCornersPass);
    // Pass 10: the average, or the second step-corner arrangement (the
    // third needs EdgeDown at the cell).
    passes |= Pass(QualifiesForAverage(c, 0, 0) || Holds<WordsOf(kStepCornerPatterns[1])>(u, l, d), kEnclosedPass);
    passes |= Pass(Holds<WordsOf(kStepCornerPatterns[0])>(u, l, d), kTwoUpCandidate);
    passes |= Pass(EdgeEndBlends(c, 0, 0, EdgeRight), kEdgeEndPass);
    // Pass 3: TipBlend blends unless a diagonal boundary crosses the step;
    // where one does, only the walkers can, given their span and first stair
    // cells.
    if (!DiagonalCrossesStep(c, 0, 0)) {
        passes |= kVerticalDiagonalsPass;
    } else if (StepSpansTwoRows(c, 0, 0)) {
        passes |= FirstStairCandidates(VerticalWalkers{}, u, l, d);
    }
    return passes;
}

// The rest of a right cell's passes: pass 10 where the boundary two rows up
// is there (inside the map when y > 2), pass 3 where a candidate walker's
// second stair cell holds.
inline uint32_t ResolveRightStep(uint32_t words, const EdgeMap& map, int32_t x, int32_t y) {
    uint32_t passes = words & kPassBits;
    if (words & kTwoUpCandidate && y > 2 && Has(map, x + 1, y - 2, EdgeDown)) passes |= kEnclosedPass;
    if (AnySecondStairCell(VerticalWalkers{}, words, map, x, y)) passes |= kVerticalDiagonalsPass;
    return passes;
}

// A cell with both step flags runs the passes of each and pass 9. Its pass
// 10 tries the step-corner arrangements of an EdgeRight cell, the third
// (which needs both flags) among them. A pass named where it cannot blend
// costs only time, so the answers of the two single-flag tests are joined
// (the down cell's arrangement is named too, needlessly).
inline uint32_t BothStepWords(uint32_t u, uint32_t l, uint32_t d) {
    uint32_t passes = RightStepWords(u, l, d) | DownStepWords(u, l, d);
    passes |= Pass(Holds<WordsOf(kStepCornerPatterns[2])>(u, l, d), kEnclosedPass);
    passes |= Pass(AnyPatternHolds<kBothCornerPatterns>(u, l, d), kBothCornersPass);
    return passes;
}
inline uint32_t ResolveBothStep(uint32_t words, const EdgeMap& map, int32_t x, int32_t y) {
    return ResolveRightStep(words, map, x, y) | ResolveDownStep(words, map, x, y);
}

// The word part for a cell with step flags `steps` (EdgeRight, EdgeDown or both).
inline uint32_t StepWords(uint8_t steps, uint32_t u, uint32_t l, uint32_t d) {
    const uint32_t average = Pass(QualifiesForAverage(WordCells{u, l, d}, 0, 0), kAverageHolds);
    if (steps == EdgeDown) return DownStepWords(u, l, d) | average;
    if (steps == EdgeRight) return RightStepWords(u, l, d) | average;
    return BothStepWords(u, l, d) | average;
}
// The rest, from the word part.
inline uint32_t ResolveStep(uint8_t steps, uint32_t words, const EdgeMap& map, int32_t x, int32_t y) {
    if (steps == EdgeDown) return ResolveDownStep(words, map, x, y);
    if (steps == EdgeRight) return ResolveRightStep(words, map, x, y);
    return ResolveBothStep(words, map, x, y);
}

}  // namespace quiet

// The passes that may blend at (x, y), a cell inside the image; 0 where the
// pipeline blends nothing, every pass at a cell without a step flag. The
// main loop asks through PassMemo (engine/pass_memo.h), which gives the same
// answers from its table.
inline uint32_t CellPasses(const EdgeMap& map, int32_t x, int32_t y, uint8_t flags) {
    const uint8_t steps = flags & (EdgeRight | EdgeDown);
    if (steps == 0) return kEveryPass;
    const uint32_t u = MapWord(map, x, y - 1), l = MapWord(map, x, y), d = MapWord(map, x, y + 1);
    return quiet::ResolveStep(steps, quiet::StepWords(steps, u, l, d), map, x, y);
}

}  // namespace lunsen
