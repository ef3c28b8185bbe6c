// What of an input file's description the output keeps beyond its
// attributes: the tile size, the names of the colour channels, and, across
// the child process of separate_read.h, the exact value of every attribute.
#pragma once
#include <OpenImageIO/imageio.h>

#include <cstddef>
#include <string>
#include <vector>

namespace lunsen::cli {

// The exact bytes of the attributes that are not strings. OpenImageIO's XML
// form of a spec does not give some of them back (a timecode reads back as
// 00:00:00:01 with its user bits lost), so these travel beside it.
std::string PackBinaryAttributes(const OIIO::ImageSpec& spec);
// Puts them back into `spec` in place of what the XML gave. False (spec
// untouched) when the bytes are not a whole pack.
bool UnpackBinaryAttributes(const unsigned char* data, size_t size, OIIO::ImageSpec& spec);

// The names the colour channels of an output with `channels` (3 or 4)
// channels are written with: those of the input's `likeColour` colour
// channels (an EXR's diffuse.R, diffuse.G, diffuse.B or N.x, N.y, N.z), and
// an alpha added by the key in their layer; R, G, B (and A) where the input
// had gray or other counts of colour channels.
std::vector<std::string> ColourChannelNames(const OIIO::ImageSpec& like, int likeColour, int channels);

// Gives `spec` the input's tile size when the writer writes tiles, so a
// tiled EXR (or TIFF) stays tiled; a scanline input leaves it scanline.
void KeepTiles(const OIIO::ImageSpec& like, bool writerTiles, OIIO::ImageSpec& spec);

}  // namespace lunsen::cli
