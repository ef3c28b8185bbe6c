#include "cli/truncation_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <vector>

namespace lunsen::cli {

namespace {

// Reads any range of a file whose length is known up front.
class FileBytes {
public:
    explicit FileBytes(const std::string& path) : file_(path, std::ios::binary | std::ios::ate) {
        if (file_) size_ = static_cast<uint64_t>(file_.tellg());
        open_ = static_cast<bool>(file_);
    }
    bool open() const { return open_; }
    uint64_t size() const { return size_; }
    // Whether `count` bytes from `offset` lie in the file.
    bool Holds(uint64_t offset, uint64_t count) const { return offset <= size_ && count <= size_ - offset; }
    // Those bytes, or false where they do not all lie in the file.
    bool Read(uint64_t offset, void* out, uint64_t count) {
        if (!Holds(offset, count)) return false;
        file_.clear();
        file_.seekg(static_cast<std::streamoff>(offset));
        return static_cast<bool>(file_.read(static_cast<char*>(out), static_cast<std::streamsize>(count)));
    }

private:
    std::ifstream file_;
    uint64_t size_ = 0;
    bool open_ = false;
};

uint64_t Unsigned(const unsigned char* p, int bytes, bool bigEndian) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[bigEndian ? i : bytes - 1 - i];
    return v;
}

// a + b, or the largest value where that overflows (an offset far past the end).
uint64_t Sum(uint64_t a, uint64_t b) {
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

std::string Truncated(uint64_t have, uint64_t need, bool atLeast) {
    return "truncated: " + std::to_string(have) + " of " + (atLeast ? "at least " : "") + std::to_string(need) +
           " bytes";
}

// --- TIFF -------------------------------------------------------------------

constexpr uint16_t kImageWidth = 256, kImageLength = 257, kCompression = 259, kStripOffsets = 273,
                   kSamplesPerPixel = 277, kRowsPerStrip = 278, kStripByteCounts = 279, kPlanarConfig = 284,
                   kTileWidth = 322, kTileLength = 323, kTileOffsets = 324, kTileByteCounts = 325;
constexpr uint64_t kNoCompression = 1, kPlanarSeparate = 2;
// More strips or tiles than a picture the renderer takes can have (65536
// rows of one strip each, in 64 planes); past this, no claim is made.
constexpr uint64_t kMostBlocks = uint64_t{1} << 22;

struct TiffEntry {
    uint16_t type = 0;
    uint64_t count = 0;
    unsigned char value[8] = {};  // the values, where they fit, else their offset
};

class TiffDirectory {
public:
    TiffDirectory(FileBytes& file, bool bigEndian, bool big) : file_(file), bigEndian_(bigEndian), big_(big) {}

    // Reads the directory at `offset`. Empty when it was read, else what is
    // wrong (it lies past the end).
    std::string Load(uint64_t offset) {
        const int countBytes = big_ ? 8 : 2, entryBytes = big_ ? 20 : 12;
        unsigned char count[8];
        if (!file_.Read(offset, count, countBytes)) return Truncated(file_.size(), Sum(offset, countBytes), true);
        const uint64_t n = Unsigned(count, countBytes, bigEndian_);
        // libtiff reads no more than this many entries either.
        if (n > std::numeric_limits<uint16_t>::max()) return {};
        std::vector<unsigned char> entries(n * entryBytes);
        const uint64_t at = Sum(offset, countBytes);
        if (!file_.Read(at, entries.data(), entries.size()))
            return Truncated(file_.size(), Sum(at, entries.size()), true);
        end_ = at + entries.size();
        const int inlineBytes = big_ ? 8 : 4;
        for (uint64_t i = 0; i < n; ++i) {
            const unsigned char* e = &entries[i * entryBytes];
            const auto tag = static_cast<uint16_t>(Unsigned(e, 2, bigEndian_));
            TiffEntry entry;
            entry.type = static_cast<uint16_t>(Unsigned(e + 2, 2, bigEndian_));
            entry.count = Unsigned(e + 4, big_ ? 8 : 4, bigEndian_);
            std::memcpy(entry.value, e + (big_ ? 12 : 8), inlineBytes);
            entries_.emplace(tag, entry);  // the first of repeated tags, as libtiff takes
        }
        return {};
    }

    uint64_t end() const { return end_; }
    bool Has(uint16_t tag) const { return entries_.count(tag) != 0; }
    const TiffEntry* Find(uint16_t tag) const {
        const auto it = entries_.find(tag);
        return it == entries_.end() ? nullptr : &it->second;
    }

    // The first value of an integer tag, or `fallback` without one.
    uint64_t Scalar(uint16_t tag, uint64_t fallback) const {
        const TiffEntry* entry = Find(tag);
        const int size = entry ? IntegerSize(entry->type) : 0;
        if (!entry || size == 0 || entry->count == 0 || size > (big_ ? 8 : 4)) return fallback;
        return Unsigned(entry->value, size, bigEndian_);
    }

    // The first `want` values of an integer array tag into `values`. Empty
    // when read; else what is wrong; "-" when the tag is of a kind no claim
    // is made on.
    std::string Array(const TiffEntry& entry, uint64_t want, const char* what, std::vector<uint64_t>& values) {
        const int size = IntegerSize(entry.type);
        if (size == 0) return "-";
        if (entry.count > file_.size())
            return std::string("damaged TIFF file (its ") + what + " list is longer than the file)";
        const uint64_t bytes = entry.count * size;
        std::vector<unsigned char> raw;
        if (bytes <= static_cast<uint64_t>(big_ ? 8 : 4)) {
            raw.assign(entry.value, entry.value + bytes);
        } else {
            const uint64_t offset = Unsigned(entry.value, big_ ? 8 : 4, bigEndian_);
            // libtiff reads the whole array, and fails the file where it cannot.
            if (!file_.Holds(offset, bytes)) return Truncated(file_.size(), Sum(offset, bytes), true);
            end_ = std::max(end_, offset + bytes);
            raw.resize(std::min(want, entry.count) * size);
            if (!file_.Read(offset, raw.data(), raw.size())) return Truncated(file_.size(), offset + bytes, true);
        }
        if (entry.count < want)
            return "damaged TIFF file (its directory lists " + std::to_string(entry.count) + " " + what +
                   "s, the picture has " + std::to_string(want) + ")";
        values.resize(want);
        for (uint64_t i = 0; i < want; ++i) values[i] = Unsigned(&raw[i * size], size, bigEndian_);
        return {};
    }

private:
    // Bytes of one value of an unsigned integer type (SHORT, LONG, IFD,
    // LONG8, IFD8); 0 for the others.
    static int IntegerSize(uint16_t type) {
        switch (type) {
        case 3: return 2;
        case 4:
        case 13: return 4;
        case 16:
        case 18: return 8;
        default: return 0;
        }
    }

    FileBytes& file_;
    bool bigEndian_, big_;
    std::map<uint16_t, TiffEntry> entries_;
    uint64_t end_ = 0;
};

std::string TiffProblem(FileBytes& file, const unsigned char* head, bool bigEndian, bool big) {
    const uint64_t headerBytes = big ? 16 : 8;
    if (file.size() < headerBytes) return Truncated(file.size(), headerBytes, true);
    const uint64_t first = big ? Unsigned(head + 8, 8, bigEndian) : Unsigned(head + 4, 4, bigEndian);
    if (first < headerBytes) return {};  // the reader refuses it
    TiffDirectory directory(file, bigEndian, big);
    if (std::string problem = directory.Load(first); !problem.empty()) return problem;

    const uint64_t width = directory.Scalar(kImageWidth, 0), height = directory.Scalar(kImageLength, 0);
    if (width == 0 || height == 0) return {};
    const uint64_t planes = directory.Scalar(kPlanarConfig, 1) == kPlanarSeparate
                                ? std::max<uint64_t>(directory.Scalar(kSamplesPerPixel, 1), 1)
                                : 1;
    // How many strips or tiles the reader takes the picture to have.
    const bool tiled = directory.Has(kTileWidth) && directory.Has(kTileLength);
    const char* what = tiled ? "tile" : "strip";
    uint64_t blocks = 0;
    if (tiled) {
        const uint64_t across = directory.Scalar(kTileWidth, 0), down = directory.Scalar(kTileLength, 0);
        if (across == 0 || down == 0) return {};
        const uint64_t columns = (width - 1) / across + 1, tileRows = (height - 1) / down + 1;
        if (columns > kMostBlocks || tileRows > kMostBlocks) return {};
        blocks = columns * tileRows;
    } else {
        uint64_t rows = directory.Scalar(kRowsPerStrip, height);
        if (rows == 0 || rows > height) rows = height;
        blocks = (height - 1) / rows + 1;
    }
    if (planes > kMostBlocks || blocks > kMostBlocks / planes) return {};
    blocks *= planes;

    // libtiff takes either tag for either layout.
    const TiffEntry* offsetsEntry = directory.Find(tiled ? kTileOffsets : kStripOffsets);
    if (!offsetsEntry) offsetsEntry = directory.Find(tiled ? kStripOffsets : kTileOffsets);
    const TiffEntry* countsEntry = directory.Find(tiled ? kTileByteCounts : kStripByteCounts);
    if (!countsEntry) countsEntry = directory.Find(tiled ? kStripByteCounts : kTileByteCounts);
    if (!offsetsEntry) return {};  // the reader refuses it
    std::vector<uint64_t> offsets, counts;
    if (std::string problem = directory.Array(*offsetsEntry, blocks, what, offsets); !problem.empty())
        return problem == "-" ? std::string() : problem;
    if (!countsEntry) {
        // libtiff works the counts out of the offsets; for compressed data
        // they come out too large, and the deflate path crashes on them.
        if (directory.Scalar(kCompression, kNoCompression) == kNoCompression) return {};
        return std::string("damaged TIFF file (its directory gives no byte counts for its ") + what + "s)";
    }
    if (std::string problem = directory.Array(*countsEntry, blocks, what, counts); !problem.empty())
        return problem == "-" ? std::string() : problem;

    uint64_t end = directory.end();
    for (uint64_t i = 0; i < blocks; ++i) {
        if (counts[i] == 0)
            return "damaged TIFF file (" + std::string(what) + " " + std::to_string(i) + " holds no data)";
        if (offsets[i] > std::numeric_limits<uint64_t>::max() - counts[i])
            return "damaged TIFF file (" + std::string(what) + " " + std::to_string(i) + " lies outside the file)";
        end = std::max(end, offsets[i] + counts[i]);
    }
    return end > file.size() ? Truncated(file.size(), end, false) : std::string();
}

// --- DPX --------------------------------------------------------------------

constexpr uint64_t kDpxHeaderBytes = 2048;  // file, image, orientation, film and television headers
constexpr uint64_t kDpxElement0 = 780;      // the first image element's description
constexpr uint64_t kDpxElementBytes = 72;
constexpr uint32_t kDpxUndefined = 0xffffffff;

// Components per pixel of a DPX image element descriptor, as OpenImageIO's
// DPX reader counts them.
uint64_t DpxComponents(int descriptor) {
    switch (descriptor) {
    case 50: return 3;  // RGB
    case 51:
    case 52: return 4;   // RGBA, ABGR
    case 100: return 2;  // CbYCrY
    case 101:
    case 102: return 3;  // CbYACrYA, CbYCr
    case 103: return 4;  // CbYCrA
    default:
        if (descriptor >= 150 && descriptor <= 156)
            return static_cast<uint64_t>(descriptor - 148);  // user-defined, 2..8
        return 1;
    }
}

std::string DpxProblem(FileBytes& file, bool bigEndian) {
    unsigned char header[kDpxElement0 + kDpxElementBytes];
    if (!file.Read(0, header, sizeof header)) return Truncated(file.size(), kDpxHeaderBytes, true);
    const auto u16 = [&](size_t at) { return Unsigned(header + at, 2, bigEndian); };
    const auto u32 = [&](size_t at) { return Unsigned(header + at, 4, bigEndian); };
    const uint64_t width = u32(772), height = u32(776);
    const unsigned char* element = header + kDpxElement0;
    const int descriptor = element[20], bits = element[23];
    const uint64_t packing = u16(kDpxElement0 + 24), encoding = u16(kDpxElement0 + 26);
    uint64_t offset = u32(kDpxElement0 + 28);
    uint64_t lineEnd = u32(kDpxElement0 + 32);
    // Nothing to check, run-length data, or a picture far larger than the
    // renderer takes (whose sizes could overflow here).
    constexpr uint64_t kLargest = uint64_t{1} << 24;
    if (width == 0 || height == 0 || width > kLargest || height > kLargest || encoding != 0) return {};
    if (offset == kDpxUndefined) offset = u32(4);
    if (lineEnd == kDpxUndefined) lineEnd = 0;
    // Bytes of one line as the writer lays it out and the reader reads it:
    // 10 bits filled 3 to a 32-bit word, packed bits in 32-bit words, 12
    // bits filled one to 16 bits, and whole bytes for the other depths.
    const uint64_t values = width * DpxComponents(descriptor);
    uint64_t line = 0;
    if ((bits == 10 || bits == 12) && packing == 0)
        line = (values * bits + 31) / 32 * 4;
    else if (bits == 10 && (packing == 1 || packing == 2))
        line = (values + 2) / 3 * 4;
    else if (bits == 12 && (packing == 1 || packing == 2))
        line = values * 2;
    else if (bits == 8 || bits == 16 || bits == 32 || bits == 64)
        line = values * (bits / 8);
    else
        return {};
    // Each line is followed by its padding; the last needs none to be read.
    const uint64_t need = offset + (height - 1) * (line + lineEnd) + line;
    return need > file.size() ? Truncated(file.size(), need, false) : std::string();
}

}  // namespace

std::string TruncationProblem(const std::string& path) {
    FileBytes file(path);
    if (!file.open()) return {};
    unsigned char head[16] = {};
    if (!file.Read(0, head, std::min<uint64_t>(file.size(), sizeof head)) || file.size() < 4) return {};
    const bool le = head[0] == 'I' && head[1] == 'I', be = head[0] == 'M' && head[1] == 'M';
    if (le || be) {
        const uint64_t version = Unsigned(head + 2, 2, be);
        if (version == 42) return TiffProblem(file, head, be, false);
        if (version == 43) return TiffProblem(file, head, be, true);
        return {};
    }
    if (std::memcmp(head, "SDPX", 4) == 0) return DpxProblem(file, true);
    if (std::memcmp(head, "XPDS", 4) == 0) return DpxProblem(file, false);
    return {};
}

}  // namespace lunsen::cli
