#include "cli/extra_channels.h"

#include <cstring>

namespace lunsen::cli {

size_t ExtraChannels::pixelBytes() const { return offset(types.size()); }

size_t ExtraChannels::offset(size_t i) const {
    size_t bytes = 0;
    for (size_t c = 0; c < i; ++c) bytes += types[c].size();
    return bytes;
}

bool InterleaveForWriter(const OIIO::ImageSpec& writer, const void* colour, OIIO::TypeDesc colourType,
                         int colourChannels, const ExtraChannels& extras, std::vector<std::byte>& out) {
    const int width = writer.width, height = writer.height;
    const size_t count = static_cast<size_t>(width) * height;
    if (writer.nchannels != colourChannels + static_cast<int>(extras.types.size())) return false;
    // The colour channels in the writer's type, converted as a whole as the
    // renderer converts files without further channels, so that their bits
    // are the same.
    const OIIO::TypeDesc colourTo = writer.channelformat(0);
    for (int c = 1; c < colourChannels; ++c)
        if (writer.channelformat(c) != colourTo) return false;
    std::vector<std::byte> converted(count * colourChannels * colourTo.size());
    if (!OIIO::convert_pixel_values(colourType, colour, colourTo, converted.data(),
                                    static_cast<int>(count * colourChannels)))
        return false;
    const size_t colourBytes = colourChannels * colourTo.size();
    const size_t outPixel = writer.pixel_bytes(true);
    out.assign(outPixel * count, std::byte{0});
    for (size_t i = 0; i < count; ++i) std::memcpy(&out[i * outPixel], &converted[i * colourBytes], colourBytes);
    // Each further channel in the type the writer gives it (its own, unless
    // the format holds one type only).
    size_t at = colourBytes;
    const OIIO::stride_t fromPixel = static_cast<OIIO::stride_t>(extras.pixelBytes());
    const OIIO::stride_t toPixel = static_cast<OIIO::stride_t>(outPixel);
    for (size_t e = 0; e < extras.types.size(); ++e) {
        const OIIO::TypeDesc to = writer.channelformat(colourChannels + static_cast<int>(e));
        if (!OIIO::convert_image(1, width, height, 1, extras.samples.data() + extras.offset(e), extras.types[e],
                                 fromPixel, fromPixel * width, OIIO::AutoStride, out.data() + at, to, toPixel,
                                 toPixel * width, OIIO::AutoStride))
            return false;
        at += to.size();
    }
    return true;
}

}  // namespace lunsen::cli
