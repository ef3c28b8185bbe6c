#include "cli/sgi_check.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace lunsen::cli {

namespace {

constexpr int kHeaderBytes = 512;
constexpr int kStorageRle = 1;
constexpr uint32_t kMagic = 474;

uint32_t BigEndian(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

// Walks one RLE scanline of `length` bytes as the decoder does: a count
// byte (or word, for 2-byte samples), 0 ends the line; with the high bit
// set that many samples follow, otherwise one sample repeated that many
// times. Clean when every read stays inside the line, exactly `width`
// samples come out, and the line is used up.
bool RleLineIsClean(const std::vector<unsigned char>& line, int bytesPerSample, int width) {
    const size_t length = line.size();
    size_t i = 0;
    long remaining = width;
    while (i < length) {
        if (i + bytesPerSample > length) return false;  // a count cut off
        const uint32_t value = BigEndian(&line[i], bytesPerSample);
        i += bytesPerSample;
        const long count = value & 0x7f;
        if (count == 0) break;
        if (count > remaining) return false;  // past the picture's width
        remaining -= count;
        const size_t take = (value & 0x80) ? count * bytesPerSample : bytesPerSample;
        if (i + take > length) return false;  // samples cut off
        i += take;
    }
    return i == length && remaining == 0;
}

}  // namespace

bool HasSgiMagic(const std::string& path) {
    unsigned char magic[2] = {};
    std::ifstream file(path, std::ios::binary);
    return file.read(reinterpret_cast<char*>(magic), sizeof magic) && BigEndian(magic, 2) == kMagic;
}

std::string SgiFileProblem(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return "cannot open the file";
    const auto fileSize = static_cast<uint64_t>(file.tellg());
    unsigned char header[kHeaderBytes];
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(header), kHeaderBytes)) return "header cut off";
    const int storage = header[2];
    const int bytesPerSample = header[3];
    const uint32_t dimension = BigEndian(header + 4, 2);
    const uint32_t xsize = BigEndian(header + 6, 2), ysize = BigEndian(header + 8, 2);
    const uint32_t zsize = BigEndian(header + 10, 2);
    if (bytesPerSample != 1 && bytesPerSample != 2)
        return std::to_string(bytesPerSample) + " bytes per sample (1 or 2 are possible)";
    if (storage != kStorageRle) return {};
    // The picture the reader makes of the header, and so the scanlines it reads.
    const uint32_t height = dimension == 1 ? 1 : ysize;
    const uint32_t channels = dimension == 3 ? zsize : 1;
    const uint64_t entries = uint64_t{ysize} * zsize;
    if (uint64_t{height} * channels > entries) return "offset table shorter than the picture";
    if (kHeaderBytes + 8 * entries > fileSize) return "offset table cut off";
    std::vector<unsigned char> tables(8 * entries);
    if (!file.read(reinterpret_cast<char*>(tables.data()), static_cast<std::streamsize>(tables.size())))
        return "offset table cut off";
    std::vector<unsigned char> line;
    for (uint32_t c = 0; c < channels; ++c) {
        for (uint32_t y = 0; y < height; ++y) {
            const uint64_t entry = y + uint64_t{c} * height;
            const uint32_t start = BigEndian(&tables[4 * entry], 4);
            const uint32_t length = BigEndian(&tables[4 * (entries + entry)], 4);
            const std::string where = "scanline " + std::to_string(y) + " of channel " + std::to_string(c);
            if (length == 0 || uint64_t{start} + length > fileSize) return where + " lies outside the file";
            line.resize(length);
            file.seekg(start);
            if (!file.read(reinterpret_cast<char*>(line.data()), length)) return where + " cannot be read";
            if (!RleLineIsClean(line, bytesPerSample, static_cast<int>(xsize))) return "damaged RLE data in " + where;
        }
    }
    return {};
}

}  // namespace lunsen::cli
