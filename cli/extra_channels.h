// Channels of a file beyond its colour and alpha (an EXR's Z, extra layers,
// object ids): the effect never sees them; they are carried through, each
// in its own sample type, to outputs whose format holds them.
#pragma once
#include <OpenImageIO/imageio.h>

#include <cstddef>
#include <string>
#include <vector>

namespace lunsen::cli {

struct ExtraChannels {
    std::vector<std::string> names;
    std::vector<OIIO::TypeDesc> types;
    std::vector<std::byte> samples;  // pixel after pixel, each channel in its own type, in order

    bool empty() const { return names.empty(); }
    size_t pixelBytes() const;
    // The byte offset of channel i within a pixel.
    size_t offset(size_t i) const;
};

// The samples of `colour` (interleaved, colourChannels of `colourType` a
// pixel) followed by the extra channels, converted channel by channel to
// the types the writer's spec gives, in its native per-pixel layout.
// False when a conversion fails.
bool InterleaveForWriter(const OIIO::ImageSpec& writer, const void* colour, OIIO::TypeDesc colourType,
                         int colourChannels, const ExtraChannels& extras, std::vector<std::byte>& out);

}  // namespace lunsen::cli
