// What the passes of one frame share: the input (only read) and output
// worlds, the edge map and how far down it is final, the per-frame values
// and the key rule.
// Every source colour a pass mixes in comes through Source(), which reads the
// input and applies the key; every blend goes to the output through Blend().
#pragma once
#include <cstdint>

#include "engine/color_key.h"
#include "engine/edge_map.h"
#include "engine/final_rows.h"
#include "engine/flag_reads.h"
#include "engine/world_view.h"

namespace lunsen {

template <class PixelTraits, KeyMode K>
struct Frame {
    using Px = PixelTraits;
    using Pixel = typename Px::Pixel;
    using Weight = typename Px::Weight;
    static constexpr KeyMode kKeyMode = K;

    WorldView<Pixel> input;
    WorldView<Pixel> output;
    EdgeMap map;
    // Map and output rows above the frontier are final; a pass that goes
    // below the rows the main loop keeps final (kVisitLead) reaches first.
    FinalRows* rows;
    int32_t width;
    int32_t height;
    int32_t softness;  // S
    int32_t bias;      // B
    int32_t thinBias;  // B / 3, for thin-line ramps
    Weight tipWeight;
    Weight halfSoftWeight;
    KeyRule<Px, K> key;

    // The input pixel as a pass may mix it in.
    Pixel Source(int32_t x, int32_t y) const { return key.ApplyKey(input.PixelAt(x, y)); }
    Pixel& Out(int32_t x, int32_t y) const {
        rows->CheckOutputRow(y);
        return output.PixelAt(x, y);
    }
    void Blend(int32_t x, int32_t y, const Pixel& source, Weight w) const { Px::Blend(Out(x, y), source, w); }
    // Restore: the output pixel moves part of the way back to its own source.
    void Restore(int32_t x, int32_t y, Weight w) const { Blend(x, y, Source(x, y), w); }

    // Flag of cell (x + DX, y + DY), for At (engine/flag_reads.h); the pixel
    // passes read these from a copy of the cells around (x, y), see
    // engine/cell_frame.h.
    template <int DX, int DY>
    bool At(int32_t x, int32_t y, uint8_t flag) const {
        return lunsen::At<DX, DY>(map, x, y, flag);
    }
};

// The three flags a pixel's run passes leave for TipBlend and pass 10.
struct PixelState {
    bool leftHandled = false;
    bool rightHandled = false;
    bool thinApplied = false;
};

}  // namespace lunsen
