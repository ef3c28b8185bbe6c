// Image files through OpenImageIO, exactly as stored.
//
// Reading asks OpenImageIO to leave straight (unassociated) alpha alone, and
// writing says the data is straight, so that no format quietly multiplies or
// divides colour by alpha behind the renderer's back. Gray and gray+alpha
// files are widened to RGB and RGBA on reading; any other layout is refused.
#pragma once
#include <OpenImageIO/imageio.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "cli/clip_report.h"
#include "cli/extra_channels.h"
#include "cli/raster.h"
#include "effect/pixels.h"

namespace lunsen::cli {

// Largest picture the renderer takes (effect/pixels.h's kMaxSide a side, at
// most kMaxPixels), so that a corrupt or hostile header cannot make it
// allocate without bound (16-byte float pixels: 4 GiB each for the input and
// output worlds at the limit).
using effect::kMaxSide;
inline constexpr long long kMaxPixels = 1LL << 28;

// The host depth a file's samples render at: 8 bits for 8-bit integers, 16
// for 16-bit, float for half, float, double and the wide integers.
effect::PixelDepth HostDepthOf(OIIO::TypeDesc format);

struct ImageFileInfo {
    int width = 0;
    int height = 0;
    int fileChannels = 0;                    // colour and alpha, 1..4 as stored
    std::vector<std::string> extraNames;     // further channels (EXR, TIFF), after those
    std::vector<OIIO::TypeDesc> extraTypes;  // and their sample types
    bool hasAlpha = false;
    OIIO::TypeDesc format;                                     // the file's sample type
    std::string formatName;                                    // OpenImageIO's name: "png", "openexr", ...
    bool associatedAlpha = false;                              // the file's alpha convention is premultiplied
    effect::PixelDepth hostDepth = effect::PixelDepth::Bits8;  // from the sample type
    int subimages = 1;     // pictures in the file (EXR parts, TIFF pages); the first is read
    OIIO::ImageSpec spec;  // as read, for the metadata written back
};

// An open input file. All failures throw InputError naming the file.
class ImageReader {
public:
    // With separateReader (the lunsen program), files of the formats that
    // separate_read.h names are read by a child process of it, whole, here.
    explicit ImageReader(const std::string& path, const std::string& separateReader = {});
    ~ImageReader();
    const ImageFileInfo& info() const { return info_; }
    // The pixels as RGB(A) samples of type T, converted by OpenImageIO from
    // the file's type where they differ (8-bit to 16 as v * 257, and so on).
    template <class T>
    Raster<T> Read();
    // The samples as stored: info().spec.format, fileChannels a pixel. Once.
    std::vector<std::byte> ReadStored();
    // The further channels, each in its own type.
    ExtraChannels ReadExtras();
    // After Read of a float file at an integer depth: how many samples lay
    // outside 0..1 and were clipped.
    size_t clippedSamples() const { return clipped_; }

private:
    // Checks what the file holds and fills info_ (but subimages).
    void Describe(const OIIO::ImageSpec& spec, const std::string& formatName);
    // Throws when the reader left a message behind after a successful read.
    void CheckReadWhole();

    std::string path_;
    std::unique_ptr<OIIO::ImageInput> input_;  // null when read apart
    std::vector<std::byte> stored_;            // the samples, when read apart
    ImageFileInfo info_;
    size_t clipped_ = 0;
};

// The bytes of the file `path` would hold with raster in the format its
// extension names, with the file sample type `format`; the samples are
// stored as given. `premultiplied` says what they are, for formats that
// record it (TIFF; EXR is always premultiplied). Metadata of `like` (the
// input's spec) is carried over, and so are `extras` after the colour
// channels where the format holds more channels (OutputHoldsExtraChannels),
// and so are the colour channels' names and the tile size (metadata_keep.h).
// With `clipped`, float samples that the writer stores as integers are
// counted there where they lie outside 0..1. Nothing is written to disk
// here. Throws InputError naming path.
template <class T>
std::vector<unsigned char> EncodeImageFile(const std::string& path, const Raster<T>& raster, OIIO::TypeDesc format,
                                           bool premultiplied, const OIIO::ImageSpec* like,
                                           const ExtraChannels* extras = nullptr, ClipReport* clipped = nullptr);

// Whether files of that name's format hold channels beyond RGBA.
bool OutputHoldsExtraChannels(const std::string& path);

// The one rule on alpha conventions. EXR holds premultiplied colour; TIFF
// says which it holds (`fileSays`: premultiplied, for a TIFF being read; for
// one being written, what the input held, so it is written as it was
// read); the other formats hold straight colour.
bool HoldsPremultiplied(const std::string& formatName, bool fileSays);
// The formats that record in the file which of the two they hold.
bool RecordsAlphaConvention(const std::string& formatName);

// OpenImageIO's name of the format a file of that name is written in
// ("png", "openexr", ...), by its extension; empty if there is none.
std::string OutputFormatName(const std::string& path);

// Bits per sample that files of that name's format get at most, where the
// writer cannot keep more; 0 when it keeps what it is given.
int OutputBitsLimit(const std::string& path);

// Whether files of that name's format can hold an alpha channel.
bool OutputHoldsAlpha(const std::string& path);

}  // namespace lunsen::cli
