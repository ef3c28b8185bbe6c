// Test pictures drawn as strings, the worlds that hold them at each depth, and
// edge maps laid out as the kernels lay them out (zeroed storage of
// stride x (H + 2) bytes, origin at storage + stride + 4).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/edge_map.h"
#include "engine/edge_sweep.h"
#include "engine/world_view.h"
#include "sdk/pf_world.h"

namespace lunsen::test {

// A host world over its own pixel storage; `padPixels` spare pixels at the end
// of each row give a rowbytes larger than width allows.
template <class Pixel>
class TestWorld {
public:
    TestWorld(int32_t width, int32_t height, int32_t padPixels = 0)
        : rowPixels_(width + padPixels), storage_(static_cast<size_t>(rowPixels_) * static_cast<size_t>(height)) {
        world_.data = storage_.data();
        world_.rowbytes = static_cast<A_long>(rowPixels_ * sizeof(Pixel));
        world_.width = width;
        world_.height = height;
    }
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    int32_t Width() const { return world_.width; }
    int32_t Height() const { return world_.height; }
    Pixel& At(int32_t x, int32_t y) { return storage_[static_cast<size_t>(y) * rowPixels_ + x]; }
    const Pixel& At(int32_t x, int32_t y) const { return storage_[static_cast<size_t>(y) * rowPixels_ + x]; }
    WorldView<Pixel> View() const { return WorldView<Pixel>(world_); }

private:
    int32_t rowPixels_;
    std::vector<Pixel> storage_;
    PF_EffectWorld world_{};
};

// An edge map with exactly the storage a kernel gives it, so a read outside
// that storage shows up under AddressSanitizer.
class TestMap {
public:
    TestMap(int32_t width, int32_t height)
        : storage_(static_cast<size_t>(EdgeMapStride(width)) * static_cast<size_t>(height + 2), 0) {
        map_.stride = EdgeMapStride(width);
        map_.origin = storage_.data() + map_.stride + 4;
        map_.width = width;
        map_.height = height;
    }
    TestMap(const TestMap&) = delete;
    TestMap& operator=(const TestMap&) = delete;

    const EdgeMap& Map() const { return map_; }
    uint8_t Cell(int32_t x, int32_t y) const { return map_.Cell(x, y); }
    const std::vector<uint8_t>& Storage() const { return storage_; }

    // The flags of the image cells, row by row, as hex digits ("3" is
    // EdgeRight | EdgeDown), which makes failures readable.
    std::vector<std::string> Drawn() const {
        std::vector<std::string> rows;
        for (int32_t y = 0; y < map_.height; ++y) {
            std::string row;
            for (int32_t x = 0; x < map_.width; ++x) row += "0123456789abcdef"[map_.Cell(x, y) & 15];
            rows.push_back(row);
        }
        return rows;
    }

private:
    std::vector<uint8_t> storage_;
    EdgeMap map_{};
};

using Palette = std::map<char, PF_Pixel>;

// '.' light ground, '#' dark: they differ by far more than any small threshold.
inline Palette LightDark() { return {{'.', PF_Pixel{255, 230, 230, 230}}, {'#', PF_Pixel{255, 20, 40, 60}}}; }

inline void Paint(TestWorld<PF_Pixel>& world, const std::vector<std::string>& rows, const Palette& palette) {
    for (int32_t y = 0; y < world.Height(); ++y) {
        for (int32_t x = 0; x < world.Width(); ++x) world.At(x, y) = palette.at(rows[y][x]);
    }
}

// 8-bit values on the deeper scales: v * 32768 / 255 and v / 255.
inline PF_Pixel16 To16(const PF_Pixel& p) {
    auto c = [](A_u_char v) { return static_cast<A_u_short>(v * 32768 / 255); };
    return PF_Pixel16{c(p.alpha), c(p.red), c(p.green), c(p.blue)};
}
inline PF_PixelFloat ToFloat(const PF_Pixel& p) {
    auto c = [](A_u_char v) { return static_cast<float>(v) / 255.0f; };
    return PF_PixelFloat{c(p.alpha), c(p.red), c(p.green), c(p.blue)};
}

// A picture swept at 8 bits, with threshold T.
class SweptPicture {
public:
    SweptPicture(const std::vector<std::string>& rows, int32_t threshold = 10, const Palette& palette = LightDark())
        : world_(static_cast<int32_t>(rows.at(0).size()), static_cast<int32_t>(rows.size())),
          map_(world_.Width(), world_.Height()) {
        Paint(world_, rows, palette);
        SweepEdgeMap(world_.View(), threshold, map_.Map());
    }

    const EdgeMap& Map() const { return map_.Map(); }
    uint8_t Cell(int32_t x, int32_t y) const { return map_.Cell(x, y); }
    std::vector<std::string> Drawn() const { return map_.Drawn(); }

private:
    TestWorld<PF_Pixel> world_;
    TestMap map_;
};

}  // namespace lunsen::test
