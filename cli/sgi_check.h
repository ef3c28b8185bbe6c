// A look at an SGI file's RLE data before OpenImageIO decodes it. Its SGI
// reader asserts (ending the process) or reads past its buffers on RLE
// scanlines that overrun their stated length or the picture's width, and it
// ignores a scanline it failed to decode. This walks every scanline the way
// the decoder will, without decoding, and names the first one that would
// go wrong.
#pragma once
#include <string>

namespace lunsen::cli {

// Whether the file starts with the SGI magic number, as OpenImageIO's
// reader takes it.
bool HasSgiMagic(const std::string& path);

// Empty when the file's RLE data (if any) decodes cleanly to its picture;
// otherwise what is wrong, for a message.
std::string SgiFileProblem(const std::string& path);

}  // namespace lunsen::cli
