// The engine's host with nothing but memory, as another program gives it:
// the copy row by row with memcpy, scratch worlds from the heap, and a
// record of the calls, in order. Frames in memory of any depth, with padding after each row.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render_frame.h"

namespace lunsen::test {

class RecordingServices final : public FrameServices {
public:
    std::vector<std::string> calls;  // "copy", "new WxH", "dispose", in order
    int32_t copyResult = 0;          // CopyFrame copies only when this is 0
    int32_t newResult = 0;           // NewScratchWorld makes a world only when this is 0
    bool nullScratch = false;        // the world comes without pixels
    int32_t scratchRows = -1;        // the world claims this height (-1: as asked)

    int32_t CopyFrame(const FrameView& input, const FrameView& output) override {
        calls.push_back("copy");
        if (copyResult != 0) return copyResult;
        const size_t row = static_cast<size_t>(input.width) * BytesPerPixel(input.depth);
        for (int32_t y = 0; y < input.height && row > 0; ++y) {
            std::memcpy(static_cast<uint8_t*>(output.data) + static_cast<ptrdiff_t>(y) * output.rowbytes,
                        static_cast<const uint8_t*>(input.data) + static_cast<ptrdiff_t>(y) * input.rowbytes, row);
        }
        return 0;
    }
    int32_t NewScratchWorld(int32_t width, int32_t height, ScratchWorld& world) override {
        calls.push_back("new " + std::to_string(width) + "x" + std::to_string(height));
        if (newResult != 0) return newResult;
        scratch_.assign(static_cast<size_t>(width) * 4 * height, 0xA5);
        world = ScratchWorld{nullScratch ? nullptr : scratch_.data(), width * 4, width,
                             scratchRows < 0 ? height : scratchRows};
        return 0;
    }
    void DisposeScratchWorld(ScratchWorld& world) override {
        calls.push_back(world.data == (nullScratch ? nullptr : scratch_.data()) ? "dispose" : "dispose of another");
        scratch_.clear();
    }

private:
    std::vector<uint8_t> scratch_;
};

// A frame of `depth` in its own memory, `pad` bytes after each row.
struct MemoryFrame {
    PixelDepth depth;
    int32_t width, height, rowbytes;
    std::vector<uint8_t> bytes;

    MemoryFrame(PixelDepth d, int32_t w, int32_t h, int32_t pad = 0)
        : depth(d),
          width(w),
          height(h),
          rowbytes(w * BytesPerPixel(d) + pad),
          bytes(static_cast<size_t>(rowbytes) * (h > 0 ? h : 0), 0xEE) {}

    FrameView View() { return FrameView{depth, bytes.data(), rowbytes, width, height}; }
    uint8_t* Row(int32_t y) { return bytes.data() + static_cast<size_t>(y) * rowbytes; }
    // The pixels without the padding.
    std::vector<uint8_t> Pixels() const {
        std::vector<uint8_t> out;
        const size_t row = static_cast<size_t>(width) * BytesPerPixel(depth);
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* p = bytes.data() + static_cast<size_t>(y) * rowbytes;
            out.insert(out.end(), p, p + row);
        }
        return out;
    }
};

}  // namespace lunsen::test
