// OpenImageIO's DPX reader (2.4) leaves out the samples in the last 32-bit
// word of each row of a 10-bit file packed three to a word (filled, method
// A) when a row's sample count is not a multiple of three, such as RGBA
// rows of a width one more than a multiple of three: those samples come out
// as 0 or as whatever its buffer held. This decodes them from the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace lunsen::cli {

// Puts the samples of each row's last word back into `samples` (the
// reader's 16-bit samples of the whole picture, `channels` a pixel), as the
// reader maps 10 bits to 16 (the bits repeated). Does nothing for any other
// file, or where the header does not describe a plain picture of this size;
// false when the file could not be read where the header says the rows lie.
bool RepairDpxRowEnds(const std::string& path, int width, int height, int channels, uint16_t* samples);

}  // namespace lunsen::cli
