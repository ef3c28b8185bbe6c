// How many frames fit in memory at once. A frame's cost is known from its
// file's header before any pixel is decoded; the memory this process may
// still use is the least of the machine's MemAvailable, its control group's
// limit less what the group uses, and RLIMIT_AS / RLIMIT_DATA less what the
// process holds. Frames are admitted against that room one by one, counting
// bytes, so small frames run side by side while a large one waits for room,
// and a frame larger than the whole room fails alone instead of bringing
// the kernel's OOM killer to the whole run.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "effect/pixels.h"

namespace lunsen::cli {

// What of a frame sets its memory: the picture's size and layout, as its
// header gives them, and what the run makes of it.
struct FrameShape {
    int width = 0;
    int height = 0;
    int fileChannels = 3;                                  // colour and alpha as stored, 1..4
    int fileSampleBytes = 1;                               // bytes of one stored colour sample
    bool fileFloat = false;                                // the stored samples are half or float
    int extraBytes = 0;                                    // bytes a pixel of the channels beyond RGBA
    effect::PixelDepth depth = effect::PixelDepth::Bits8;  // render depth
    bool keyed = false;                                    // the key adds an alpha channel to the output
    bool compare = false;                                  // a --compare picture is made as well
    bool readApart = false;                                // read by a child process (DPX, IFF)
};

// The bytes one frame of that shape holds at its peak, with a margin: the
// most of its reading phase (the stored samples and their converted copy)
// and its render phase (the input raster, the two host worlds, the effect's
// edge map, the result raster, and then the encoded file or the compare
// pictures).
uint64_t FrameCost(const FrameShape& shape);

// The shape of the frame in `path` from its header alone (DPX and IFF
// headers are parsed here, as their readers run apart); with no `depth`
// the render depth follows the file. None when the header cannot be read:
// the frame's own read then reports the fault.
std::optional<FrameShape> PeekFrameShape(const std::string& path, std::optional<effect::PixelDepth> depth, bool keyed,
                                         bool compare);

// Where the memory figures are read; tests point these at a folder.
struct MemorySources {
    std::string proc = "/proc";  // meminfo, self/cgroup, self/status
    std::string cgroup = "/sys/fs/cgroup";
    bool rlimits = true;  // also RLIMIT_AS and RLIMIT_DATA of this process
};

struct MemoryRoom {
    uint64_t bytes = 0;
    std::string limit;  // what sets it: "MemAvailable", "the control group's memory limit", ...
};

// The memory this process may still take; none when nothing says.
// `threadReserve` is taken off an address-space limit for the worker
// threads still to start (their stacks and malloc arenas are address space).
std::optional<MemoryRoom> AvailableMemory(const MemorySources& sources = {}, uint64_t threadReserve = 0);

// The least room the limit files of one control group leave: v2 memory.max
// less memory.current, v1 memory.limit_in_bytes less memory.usage_in_bytes,
// each with the reclaimable inactive file cache of memory.stat given back.
// None when the folder sets no limit.
std::optional<uint64_t> CgroupRoom(const std::string& folder);

// "850 MB", "1.1 GB" (powers of 1000, as people read memory sizes).
std::string FormatBytes(uint64_t bytes);
// "7680x4320 float"
std::string ShapeName(const FrameShape& shape);

// The line said when memory runs fewer frames at once than asked.
std::string FewerFramesNotice(int fit, int asked, bool jobsGiven, const FrameShape& shape, uint64_t cost,
                              const MemoryRoom& room);
// The failure of a frame that does not fit even alone.
std::string TooLargeMessage(const std::string& input, const FrameShape& shape, uint64_t cost, const MemoryRoom& room);

// A count of bytes that frames take before they start and give back when
// they end. Safe to use from the worker threads.
class MemoryBudget {
public:
    explicit MemoryBudget(uint64_t total) : total_(total) {}
    uint64_t total() const { return total_; }
    // False at once when `bytes` exceed the whole budget; otherwise waits
    // until they fit beside the frames running, takes them and returns true.
    bool Acquire(uint64_t bytes);
    void Release(uint64_t bytes);
    uint64_t inUse() const;

private:
    const uint64_t total_;
    uint64_t used_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
};

}  // namespace lunsen::cli
