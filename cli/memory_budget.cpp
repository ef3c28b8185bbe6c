#include "cli/memory_budget.h"

#include <OpenImageIO/imageio.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "cli/image_file.h"
#include "cli/separate_read.h"

namespace lunsen::cli {

namespace {

// Decoder and encoder state, row buffers and allocator slack of one frame
// beyond the per-pixel copies.
constexpr uint64_t kFrameOverhead = 32ull << 20;

uint32_t Big32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t Big16(const unsigned char* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Little32(const unsigned char* p) {
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
uint16_t Little16(const unsigned char* p) { return static_cast<uint16_t>(p[1] << 8 | p[0]); }

// Pictures beyond the renderer's limits are refused by the frame's own read,
// which names the limit; they get no shape here.
bool SaneSize(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= static_cast<uint64_t>(kMaxSide) &&
           height <= static_cast<uint64_t>(kMaxSide) && width * height <= static_cast<uint64_t>(kMaxPixels);
}

// DPX: the image information header at byte 768 (SMPTE 268M), either byte order.
std::optional<FrameShape> DpxShape(const unsigned char* h) {
    const bool big = std::memcmp(h, "SDPX", 4) == 0;
    const auto u32 = [&](int at) { return big ? Big32(h + at) : Little32(h + at); };
    const auto u16 = [&](int at) { return big ? Big16(h + at) : Little16(h + at); };
    const uint32_t width = u32(772), height = u32(776);
    if (!SaneSize(width, height)) return std::nullopt;
    int channels = 4;
    switch (h[800]) {  // the first element's descriptor
    case 1:
    case 2:
    case 3:
    case 4:
    case 6: channels = 1; break;
    case 50:
    case 101:
    case 102: channels = 3; break;
    default: break;
    }
    channels = std::min(4, std::max<int>(channels, u16(770)));
    const int bits = h[803];
    FrameShape shape;
    shape.width = static_cast<int>(width);
    shape.height = static_cast<int>(height);
    shape.fileChannels = channels;
    shape.fileSampleBytes = bits <= 8 ? 1 : bits <= 16 ? 2 : bits <= 32 ? 4 : 8;
    shape.fileFloat = bits >= 32;
    return shape;
}

// Maya IFF: the TBHD chunk that opens the CIMG form.
std::optional<FrameShape> IffShape(const unsigned char* h) {
    if (std::memcmp(h + 12, "TBHD", 4) != 0) return std::nullopt;
    const uint32_t width = Big32(h + 20), height = Big32(h + 24), flags = Big32(h + 32);
    const int channels = (flags & 1 ? 3 : 0) + (flags & 2 ? 1 : 0);
    if (!SaneSize(width, height) || channels == 0) return std::nullopt;
    FrameShape shape;
    shape.width = static_cast<int>(width);
    shape.height = static_cast<int>(height);
    shape.fileChannels = channels;
    shape.fileSampleBytes = Big16(h + 36) ? 2 : 1;
    shape.extraBytes = flags & 4 ? 4 : 0;  // Z, as float
    return shape;
}

std::optional<FrameShape> HeaderShape(const std::string& path) {
    if (NeedsSeparateRead(path)) {
        unsigned char head[808] = {};
        std::ifstream file(path, std::ios::binary);
        file.read(reinterpret_cast<char*>(head), sizeof head);
        const std::streamsize got = file.gcount();
        std::optional<FrameShape> shape;
        if (got >= 808 && (std::memcmp(head, "SDPX", 4) == 0 || std::memcmp(head, "XPDS", 4) == 0))
            shape = DpxShape(head);
        else if (got >= 44 && std::memcmp(head + 8, "CIMG", 4) == 0)
            shape = IffShape(head);
        if (shape) shape->readApart = true;
        return shape;
    }
    std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::open(path);
    if (!input) {
        (void)OIIO::geterror();  // the frame's own read reports it
        return std::nullopt;
    }
    const OIIO::ImageSpec spec = input->spec();
    input->close();
    if (!SaneSize(spec.width, spec.height) || spec.nchannels < 1) return std::nullopt;
    FrameShape shape;
    shape.width = spec.width;
    shape.height = spec.height;
    shape.fileChannels = std::min(spec.nchannels, 4);
    const OIIO::TypeDesc colour = spec.channelformats.empty() ? spec.format : spec.channelformat(0);
    shape.fileSampleBytes = static_cast<int>(colour.size());
    shape.fileFloat = colour.is_floating_point();
    for (int c = 4; c < spec.nchannels; ++c) shape.extraBytes += static_cast<int>(spec.channelformat(c).size());
    shape.depth = HostDepthOf(colour);
    return shape;
}

// "KEY:   123 kB" lines of /proc/meminfo and /proc/self/status, in bytes.
std::optional<uint64_t> KilobytesField(const std::string& file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) != 0) continue;
        std::istringstream fields(line.substr(key.size() + 1));
        uint64_t kb = 0;
        if (fields >> kb) return kb * 1024;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<uint64_t> NumberFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string text;
    if (!(in >> text) || text == "max") return std::nullopt;
    try {
        size_t used = 0;
        const unsigned long long value = std::stoull(text, &used);
        if (used != text.size()) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// "KEY VALUE" lines of memory.stat.
uint64_t StatField(const std::filesystem::path& file, const std::string& key) {
    std::ifstream in(file);
    std::string name;
    uint64_t value = 0;
    while (in >> name >> value)
        if (name == key) return value;
    return 0;
}

// The tightest room of the groups from `group` up to `root`.
std::optional<uint64_t> TightestRoom(const std::filesystem::path& root, const std::string& group) {
    std::optional<uint64_t> room;
    std::filesystem::path dir = root / group.substr(group.empty() || group[0] != '/' ? 0 : 1);
    // A control group namespace shows its own group as the root: the path
    // that /proc/self/cgroup names is then not below it.
    std::error_code error;
    if (!std::filesystem::is_directory(dir, error)) dir = root;
    for (;; dir = dir.parent_path()) {
        if (const std::optional<uint64_t> r = CgroupRoom(dir.string())) room = room ? std::min(*room, *r) : *r;
        if (dir == root || !dir.has_relative_path() || dir.string().size() <= root.string().size()) break;
    }
    return room;
}

std::optional<uint64_t> CgroupLimitRoom(const MemorySources& sources) {
    std::ifstream groups(sources.proc + "/self/cgroup");
    std::string line, v2, v1;
    while (std::getline(groups, line)) {
        if (line.rfind("0::", 0) == 0) {
            v2 = line.substr(3);
            continue;
        }
        // v1: "ID:CONTROLLERS:PATH", the memory controller among CONTROLLERS.
        const size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        std::stringstream controllers(line.substr(first + 1, second - first - 1));
        std::string c;
        while (std::getline(controllers, c, ','))
            if (c == "memory") v1 = line.substr(second + 1);
    }
    std::optional<uint64_t> room;
    const auto take = [&](std::optional<uint64_t> r) {
        if (r) room = room ? std::min(*room, *r) : *r;
    };
    if (!v1.empty()) take(TightestRoom(std::filesystem::path(sources.cgroup) / "memory", v1));
    if (!v2.empty()) take(TightestRoom(sources.cgroup, v2));
    return room;
}

uint64_t RoomUnder(uint64_t limit, uint64_t used) { return limit > used ? limit - used : 0; }

}  // namespace

uint64_t FrameCost(const FrameShape& s) {
    const uint64_t pixels = static_cast<uint64_t>(s.width) * static_cast<uint64_t>(s.height);
    const uint64_t b = static_cast<uint64_t>(effect::BytesPerPixel(s.depth) / 4);  // bytes of a channel
    const uint64_t f = static_cast<uint64_t>(std::max(1, s.fileSampleBytes));
    const uint64_t stored = static_cast<uint64_t>(std::clamp(s.fileChannels, 1, 4));
    const uint64_t in = stored >= 3 ? stored : stored == 2 ? 4 : 3;  // gray is widened to RGB(A)
    const uint64_t out = s.keyed ? 4 : in;
    const uint64_t extra = static_cast<uint64_t>(std::max(0, s.extraBytes));
    // Reading: the samples as stored beside their copy at the render depth
    // (with a float copy to count clipped samples at an integer depth), the
    // widened raster of a gray file, the further channels; read apart, the
    // child's copy as well.
    uint64_t read = stored * f + stored * b + (stored < 3 ? in * b : 0) + extra;
    if (s.fileFloat && s.depth != effect::PixelDepth::Float32) read += stored * 4;
    if (s.readApart) read += stored * f + extra;
    // Rendering: input raster, two host worlds of four channels, the edge
    // map (a byte a pixel), the result raster and the further channels; then
    // the encoded file (as large as the samples when uncompressed) with the
    // result converted to the file's type where it differs, or before that
    // the compare pictures (8-bit: before, after and the composed picture).
    const uint64_t render = in * b + 2 * 4 * b + 1 + out * b + extra;
    const uint64_t encode = out * f + (f != b ? out * f : 0) + extra;
    const uint64_t after = std::max(encode, s.compare ? uint64_t{16} : uint64_t{0});
    const uint64_t perPixel = std::max(read, render + after);
    // An eighth more for allocator rounding and what the formula leaves out.
    const uint64_t bytes = pixels * perPixel;
    return bytes + bytes / 8 + kFrameOverhead;
}

std::optional<FrameShape> PeekFrameShape(const std::string& path, std::optional<effect::PixelDepth> depth, bool keyed,
                                         bool compare) {
    std::optional<FrameShape> shape;
    try {
        shape = HeaderShape(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!shape) return std::nullopt;
    if (shape->readApart) {
        // DPX and IFF give integer samples but for 32-bit DPX.
        shape->depth = shape->fileFloat              ? effect::PixelDepth::Float32
                       : shape->fileSampleBytes == 1 ? effect::PixelDepth::Bits8
                       : shape->fileSampleBytes == 2 ? effect::PixelDepth::Bits16
                                                     : effect::PixelDepth::Float32;
    }
    if (depth) shape->depth = *depth;
    shape->keyed = keyed;
    shape->compare = compare;
    return shape;
}

std::optional<uint64_t> CgroupRoom(const std::string& folder) {
    const std::filesystem::path dir(folder);
    std::optional<uint64_t> room;
    // v1 writes "no limit" as a number near 2^63.
    constexpr uint64_t kNoLimit = 1ull << 60;
    if (const std::optional<uint64_t> max = NumberFile(dir / "memory.max"); max && *max < kNoLimit) {
        const uint64_t current = NumberFile(dir / "memory.current").value_or(0);
        const uint64_t cache = StatField(dir / "memory.stat", "inactive_file");
        room = RoomUnder(*max, current - std::min(current, cache));
    }
    if (const std::optional<uint64_t> limit = NumberFile(dir / "memory.limit_in_bytes"); limit && *limit < kNoLimit) {
        const uint64_t usage = NumberFile(dir / "memory.usage_in_bytes").value_or(0);
        const uint64_t cache = StatField(dir / "memory.stat", "total_inactive_file");
        const uint64_t r = RoomUnder(*limit, usage - std::min(usage, cache));
        room = room ? std::min(*room, r) : r;
    }
    return room;
}

std::optional<MemoryRoom> AvailableMemory(const MemorySources& sources, uint64_t threadReserve) {
    std::optional<MemoryRoom> best;
    const auto take = [&](std::optional<uint64_t> bytes, const char* limit) {
        if (bytes && (!best || *bytes < best->bytes)) best = MemoryRoom{*bytes, limit};
    };
    take(KilobytesField(sources.proc + "/meminfo", "MemAvailable"), "MemAvailable");
    take(CgroupLimitRoom(sources), "the control group's memory limit");
    if (sources.rlimits) {
        const std::string status = sources.proc + "/self/status";
        rlimit limit{};
        if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
            const uint64_t used = KilobytesField(status, "VmSize").value_or(0) + threadReserve;
            take(RoomUnder(limit.rlim_cur, used), "the address-space limit, ulimit -v");
        }
        if (getrlimit(RLIMIT_DATA, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
            const uint64_t used = KilobytesField(status, "VmData").value_or(0) + threadReserve;
            take(RoomUnder(limit.rlim_cur, used), "the data-size limit, ulimit -d");
        }
    }
    return best;
}

std::string FormatBytes(uint64_t bytes) {
    char text[32];
    if (bytes >= 1000ull * 1000 * 1000)
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
    else
        std::snprintf(text, sizeof text, "%llu MB", static_cast<unsigned long long>((bytes + 500000) / 1000000));
    return text;
}

std::string ShapeName(const FrameShape& shape) {
    return std::to_string(shape.width) + "x" + std::to_string(shape.height) + " " +
           (shape.depth == effect::PixelDepth::Bits8    ? "8-bit"
            : shape.depth == effect::PixelDepth::Bits16 ? "16-bit"
                                                        : "float");
}

std::string FewerFramesNotice(int fit, int asked, bool jobsGiven, const FrameShape& shape, uint64_t cost,
                              const MemoryRoom& room) {
    const std::string n = std::to_string(fit);
    return "lunsen: running " + n + (fit == 1 ? " frame" : " frames") + " at once, not " +
           (jobsGiven ? "the " + std::to_string(asked) + " of --jobs" : std::to_string(asked)) + ": each " +
           ShapeName(shape) + " frame needs about " + FormatBytes(cost) + " and " + FormatBytes(room.bytes) +
           " is available (" + room.limit + ")";
}

std::string TooLargeMessage(const std::string& input, const FrameShape& shape, uint64_t cost, const MemoryRoom& room) {
    return "lunsen: " + input + ": not rendered: this " + ShapeName(shape) + " frame needs about " + FormatBytes(cost) +
           " of memory and only " + FormatBytes(room.bytes) + " is available (" + room.limit + ")";
}

bool MemoryBudget::Acquire(uint64_t bytes) {
    if (bytes > total_) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    freed_.wait(lock, [&] { return bytes <= total_ - used_; });
    used_ += bytes;
    return true;
}

void MemoryBudget::Release(uint64_t bytes) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        used_ -= std::min(used_, bytes);
    }
    freed_.notify_all();
}

uint64_t MemoryBudget::inUse() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return used_;
}

}  // namespace lunsen::cli
