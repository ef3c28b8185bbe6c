// One frame's passes without a host: input and output worlds over vectors,
// an edge map in storage of exactly the kernel's size (so a stray read shows
// under AddressSanitizer), filled by the sweep from a drawn picture or by
// hand, and the Frame the passes take.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/edge_sweep.h"
#include "engine/frame.h"
#include "engine/pixel16.h"
#include "engine/pixel8.h"
#include "engine/pixel_float.h"
#include "kernel_rig.h"

namespace lunsen::test {

template <class PxT, KeyMode K = KeyMode::None>
class PassRig {
public:
    using Px = PxT;
    using Pixel = typename Px::Pixel;
    using F = Frame<Px, K>;

    // A picture drawn from strings through an 8-bit palette; the output
    // starts as the (keyed) copy and the map is swept from it.
    PassRig(const std::vector<std::string>& rows, const std::map<char, PF_Pixel>& palette, int32_t S = 70,
            int32_t B = 0, int32_t threshold = 10, KeyRule<Px, K> key = {})
        : width_(static_cast<int32_t>(rows.at(0).size())),
          height_(static_cast<int32_t>(rows.size())),
          in_(Draw<Pixel>(rows, palette)),
          out_(in_),
          storage_(static_cast<size_t>(EdgeMapStride(width_)) * (height_ + 2), 0) {
        for (Pixel& p : out_) p = key.ApplyKey(p);
        Init(S, B, key);
        SweepEdgeMap(frame_.output, Px::ScaleSetting(threshold), frame_.map);
    }

    // A blank picture of one colour and an empty map to set flags in by hand.
    PassRig(int32_t width, int32_t height, const Pixel& colour, int32_t S = 70, int32_t B = 0)
        : width_(width),
          height_(height),
          in_(static_cast<size_t>(width) * height, colour),
          out_(in_),
          storage_(static_cast<size_t>(EdgeMapStride(width_)) * (height_ + 2), 0) {
        Init(S, B, {});
    }

    const F& frame() const { return frame_; }
    Pixel& In(int32_t x, int32_t y) { return in_[Index(x, y)]; }
    Pixel& Out(int32_t x, int32_t y) { return out_[Index(x, y)]; }
    const std::vector<Pixel>& Output() const { return out_; }
    std::vector<Pixel>& Output() { return out_; }
    uint8_t Cell(int32_t x, int32_t y) const { return frame_.map.Cell(x, y); }
    void SetCell(int32_t x, int32_t y, uint8_t flags) { frame_.map.Row(y)[x] = flags; }
    void AddFlag(int32_t x, int32_t y, uint8_t flag) { frame_.map.Row(y)[x] |= flag; }

private:
    size_t Index(int32_t x, int32_t y) const { return static_cast<size_t>(y) * width_ + x; }

    void Init(int32_t S, int32_t B, const KeyRule<Px, K>& key) {
        inDef_.data = in_.data();
        inDef_.rowbytes = static_cast<A_long>(width_ * sizeof(Pixel));
        inDef_.width = width_;
        inDef_.height = height_;
        outDef_ = inDef_;
        outDef_.data = out_.data();
        EdgeMap map;
        map.stride = EdgeMapStride(width_);
        map.origin = storage_.data() + map.stride + 4;
        map.width = width_;
        map.height = height_;
        frame_ = F{WorldView<Pixel>(inDef_), WorldView<Pixel>(outDef_), map, &rows_, width_, height_, S, B, B / 3,
                   Px::TipWeight(S),         Px::HalfSoftWeight(S),     key};
    }

    int32_t width_, height_;
    std::vector<Pixel> in_, out_;
    std::vector<uint8_t> storage_;
    PF_EffectWorld inDef_{}, outDef_{};
    FinalRows rows_;  // the map is swept (or drawn) whole before the passes
    F frame_{WorldView<Pixel>(inDef_), WorldView<Pixel>(outDef_), EdgeMap{}, &rows_, 0, 0, 0, 0, 0, {}, {}, {}};
};

// '.' light ground, '#' dark, 'T' a third colour; all far apart.
inline std::map<char, PF_Pixel> Ground() {
    return {{'.', PF_Pixel{255, 230, 230, 230}}, {'#', PF_Pixel{255, 20, 40, 60}}, {'T', PF_Pixel{255, 200, 30, 90}}};
}

}  // namespace lunsen::test
