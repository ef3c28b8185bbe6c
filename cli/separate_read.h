// Reading in a process of its own. OpenImageIO's readers of some formats
// abort or corrupt memory on damaged files (DPX: an assertion while opening
// the header; IFF: heap corruption while decoding tiles), which would take
// the whole run down or, worse, spoil other frames in silence. Files of
// those formats are read by a child lunsen process, which hands back the
// file's description and its samples as stored; a crash there fails that
// one frame.
#pragma once
#include <OpenImageIO/imageio.h>

#include <cstddef>
#include <string>
#include <vector>

namespace lunsen::cli {

// The hidden command the child runs: `lunsen __read-image FILE`.
inline constexpr const char kReadImageCommand[] = "__read-image";

// Whether the file is one of those formats, by its first bytes or, when it
// is too short to tell, its extension.
bool NeedsSeparateRead(const std::string& path);

struct SeparateRead {
    OIIO::ImageSpec spec;
    std::string formatName;
    int subimages = 1;
    std::vector<std::byte> stored;  // spec.format samples, spec.nchannels a pixel
};

// Runs `program __read-image path` and takes its result. Throws InputError
// naming path: the child's own message, or that the reader crashed.
SeparateRead ReadInSeparateProcess(const std::string& program, const std::string& path);

// The child's side: reads path here and writes the result to stdout, or
// the one-line error to stderr. Returns the exit status.
int RunReadImageCommand(const std::string& path);

}  // namespace lunsen::cli
