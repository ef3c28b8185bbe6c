/*
 * Checks the DPX header against the one layout it handles, then reads the last word of each row
 * from the file and overwrites the matching samples in the caller's buffer. Files of another kind
 * leave the buffer alone and count as success.
 */
#include "cli/dpx_row_ends.h"

#include <array>
#include <fstream>
#include <vector>

namespace lunsen::cli {

namespace {

uint32_t Word(const unsigned char* p, bool bigEndian) {
    return bigEndian ? uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]
                     : uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// Header fields (file information at 0, image information at 768, its
// first element at 780).
constexpr size_t kHeaderBytes = 820;
constexpr size_t kImageOffset = 4, kElementCount = 770, kPixelsPerLine = 772, kLines = 776;
constexpr size_t kBitDepth = 803, kPacking = 804, kEncoding = 806, kElementData = 808, kEndOfLinePadding = 812;

}  // namespace

bool RepairDpxRowEnds(const std::string& path, int width, int height, int channels, uint16_t* samples) {
    const size_t perRow = static_cast<size_t>(width) * channels;
    // Samples in a partly filled last word: four RGBA pixels make 16 samples, so the sixth word
    // holds one.
    const size_t tail = perRow % 3;
    if (tail == 0 || width <= 0 || height <= 0) return true;
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, kHeaderBytes> h{};
    if (!in.read(reinterpret_cast<char*>(h.data()), h.size())) return true;
    // Read as big-endian whatever the file's order, so which of the two values appears tells the
    // byte order of the other fields.
    const uint32_t magic = Word(h.data(), true);
    if (magic != 0x53445058 && magic != 0x58504453) return true;  // "SDPX", "XPDS"
    const bool big = magic == 0x53445058;
    const auto u16 = [&](size_t at) { return big ? h[at] << 8 | h[at + 1] : h[at + 1] << 8 | h[at]; };
    // Only what was checked to be read wrong: one element, 10 bits, filled
    // method A, not run-length encoded, of this size.
    if (u16(kElementCount) != 1 || h[kBitDepth] != 10 || u16(kPacking) != 1 || u16(kEncoding) != 0 ||
        Word(&h[kPixelsPerLine], big) != static_cast<uint32_t>(width) ||
        Word(&h[kLines], big) != static_cast<uint32_t>(height))
        return true;
    uint32_t offset = Word(&h[kElementData], big);
    // Without a usable offset in the element, the file header's own image offset serves.
    if (offset == 0 || offset == 0xFFFFFFFF) offset = Word(&h[kImageOffset], big);
    uint32_t padding = Word(&h[kEndOfLinePadding], big);
    if (padding == 0xFFFFFFFF) padding = 0;
    const size_t words = (perRow + 2) / 3;
    // Rows start on a word boundary, followed by any padding; 64 bits keep the offsets of large
    // pictures from overflowing.
    const uint64_t rowBytes = uint64_t{words} * 4 + padding;
    for (int y = 0; y < height; ++y) {
        unsigned char last[4];
        in.seekg(static_cast<std::streamoff>(offset + rowBytes * y + (words - 1) * 4));
        // Rows already repaired keep their new samples when a later one cannot be read.
        if (!in.read(reinterpret_cast<char*>(last), 4)) return false;
        const uint32_t word = Word(last, big);
        uint16_t* row = samples + perRow * y;
        for (size_t k = 0; k < tail; ++k) {
            // The first sample sits in the top ten bits and the next ten bits lower; the two
            // lowest bits are unused.
            const uint32_t v = word >> (22 - 10 * k) & 1023;
            // Repeating the top bits fills the 16-bit range: 1023 becomes 65535 and 512 becomes
            // 32800.
            row[perRow - tail + k] = static_cast<uint16_t>(v << 6 | v >> 4);
        }
    }
    return true;
}

}  // namespace lunsen::cli
