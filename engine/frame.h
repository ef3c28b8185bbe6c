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
#include "engine/world_view.h"

namespace lunsen {

template <class PixelTraits, KeyMode K>
struct Frame {
    using Px = PixelTraits;
    using Pixel = typename Px::Pixel;
    using Weight = typename Px::Weight;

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
    Pixel Source(int32_t x, int32_t y) const { return key.ApplyKey(input.At(x, y)); }
    Pixel& Out(int32_t x, int32_t y) const { return output.At(x, y); }
    void Blend(int32_t x, int32_t y, const Pixel& source, Weight w) const { Px::Blend(output.At(x, y), source, w); }
    // Restore: the output pixel moves part of the way back to its own source.
    void Restore(int32_t x, int32_t y, Weight w) const { Blend(x, y, Source(x, y), w); }

    // Flags of cell (c, r); outside the image every flag is clear.
    //
    // @near_cell: the passes name rows -1 .. H and, in row H, columns up to
    // W, all inside the map's storage, whose guard rows and columns are zero;
    // so Has reads the byte directly. Only the corner patterns name rows -2
    // and -3, before the storage; they use HasFar, which reads those as clear.
    bool Has(int32_t c, int32_t r, uint8_t flag) const { return (map.Near(c, r) & flag) != 0; }
    bool HasFar(int32_t c, int32_t r, uint8_t flag) const { return (map.Cell(c, r) & flag) != 0; }

    // Flags of cell (x + DX, y + DY), an offset fixed in the code (the pixel
    // steps read these from a copy of the cells around (x, y), see
    // engine/cell_frame.h). Rows two and three above may lie above the map.
    template <int DX, int DY>
    bool At(int32_t x, int32_t y, uint8_t flag) const {
        if constexpr (DY < -1) {
            return HasFar(x + DX, y + DY, flag);
        } else {
            return Has(x + DX, y + DY, flag);
        }
    }
};

// R, D, DD and DU of cell (x + DX, y + DY) of any frame.
template <int DX, int DY, class F>
bool HasR(const F& f, int32_t x, int32_t y) {
    return f.template At<DX, DY>(x, y, EdgeRight);
}
template <int DX, int DY, class F>
bool HasD(const F& f, int32_t x, int32_t y) {
    return f.template At<DX, DY>(x, y, EdgeDown);
}
template <int DX, int DY, class F>
bool HasDD(const F& f, int32_t x, int32_t y) {
    return f.template At<DX, DY>(x, y, EdgeDiagDown);
}
template <int DX, int DY, class F>
bool HasDU(const F& f, int32_t x, int32_t y) {
    return f.template At<DX, DY>(x, y, EdgeDiagUp);
}

// The three flags a pixel's run passes leave for TipBlend and pass 10.
struct PixelState {
    bool leftHandled = false;
    bool rightHandled = false;
    bool thinApplied = false;
};

}  // namespace lunsen
