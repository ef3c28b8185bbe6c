// The pixel passes read fixed offsets from the block of map cells copied at
// each cell: it must hold what the map holds there at every cell of the
// image, the first and last rows and columns included, for every row stride
// (widths give all four paddings), with rows outside the image clear. The
// rig's map storage is exactly the kernel's, so a block read past its end
// shows under AddressSanitizer.
#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "engine/cell_frame.h"
#include "pass_rig.h"

namespace lunsen::test {
namespace {

using Rig = PassRig<Pixel8>;

template <int DX, int DY>
void CheckOffset(const Rig& rig, const CellFrame<Rig::F>& block, int32_t x, int32_t y) {
    // Frame::At reads rows outside the image directly only inside the
    // storage; Cell gives what those rows mean: clear.
    const uint8_t expected = rig.frame().map.Cell(x + DX, y + DY);
    for (uint8_t flag : {EdgeRight, EdgeDown, EdgeDiagDown, EdgeDiagUp}) {
        const bool got = block.template At<DX, DY>(x, y, flag);
        ASSERT_EQ(got, (expected & flag) != 0)
            << "cell (" << x << ", " << y << ") offset (" << DX << ", " << DY << ") flag " << int{flag};
    }
}

template <int DY, int... DX>
void CheckRow(const Rig& rig, const CellFrame<Rig::F>& block, int32_t x, int32_t y, std::integer_sequence<int, DX...>) {
    (CheckOffset<DX - 3, DY>(rig, block, x, y), ...);
}

template <int... K>
void CheckBlock(const Rig& rig, const CellFrame<Rig::F>& block, int32_t x, int32_t y,
                std::integer_sequence<int, K...>) {
    (CheckRow<K - 3>(rig, block, x, y, std::make_integer_sequence<int, 8>()), ...);
}

TEST(CellFrame, HoldsTheMapAroundEveryCellOfTheImage) {
    std::mt19937 rng(31);
    for (int32_t w = 1; w <= 9; ++w) {
        for (int32_t h : {1, 2, 3, 5}) {
            Rig rig(w, h, PF_Pixel{255, 1, 2, 3});
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) rig.SetCell(x, y, static_cast<uint8_t>(1 + rng() % 15));
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    const CellFrame<Rig::F> block(rig.frame(), x, y);
                    CheckBlock(rig, block, x, y, std::make_integer_sequence<int, 5>());
                    if (HasFatalFailure()) return;
                }
            }
        }
    }
}

}  // namespace
}  // namespace lunsen::test
