#include "cli/image_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <fstream>
#include <optional>
#include <type_traits>

#include <OpenImageIO/filesystem.h>

#include "cli/cli_errors.h"
#include "cli/dpx_row_ends.h"
#include "cli/memory_file.h"
#include "cli/metadata_keep.h"
#include "cli/separate_read.h"
#include "cli/sgi_check.h"
#include "cli/truncation_check.h"

namespace lunsen::cli {

effect::PixelDepth HostDepthOf(OIIO::TypeDesc format) {
    switch (format.basetype) {
    case OIIO::TypeDesc::UINT8:
    case OIIO::TypeDesc::INT8: return effect::PixelDepth::Bits8;
    case OIIO::TypeDesc::UINT16:
    case OIIO::TypeDesc::INT16: return effect::PixelDepth::Bits16;
    default: return effect::PixelDepth::Float32;  // half, float, double and the wide integers
    }
}

namespace {

InputError Failure(const std::string& path, const std::string& what, const std::string& detail) {
    std::string text = "lunsen: " + path + ": " + what;
    const std::string reason = OneLine(detail);
    if (!reason.empty()) text += " (" + reason + ")";
    return InputError(text);
}

std::string ChannelList(const OIIO::ImageSpec& spec) {
    std::string names;
    for (int c = 0; c < spec.nchannels; ++c) {
        if (c) names += ',';
        names += c < static_cast<int>(spec.channelnames.size()) ? spec.channelnames[c] : "?";
    }
    return names;
}

// Whether a WebP file holds lossless (VP8L) image data: its RIFF chunks,
// after the 12-byte file header, name the kind.
bool IsLosslessWebp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char riff[12];
    if (!file.read(riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WEBP", 4) != 0)
        return false;
    constexpr int kMostChunks = 64;
    for (int i = 0; i < kMostChunks; ++i) {
        unsigned char chunk[8];
        if (!file.read(reinterpret_cast<char*>(chunk), sizeof chunk)) return false;
        if (std::memcmp(chunk, "VP8L", 4) == 0) return true;
        if (std::memcmp(chunk, "VP8 ", 4) == 0) return false;
        const uint32_t size = chunk[4] | chunk[5] << 8 | chunk[6] << 16 | static_cast<uint32_t>(chunk[7]) << 24;
        file.seekg(size + (size & 1), std::ios::cur);
    }
    return false;
}

// How many pictures the file holds. EXR says so in its header; elsewhere a
// reader of its own seeks through them, since a failed seek can leave a
// reader unable to decode even the first picture (WebP).
int CountSubimages(const std::string& path, const OIIO::ImageSpec& spec) {
    if (const int stated = spec.get_int_attribute("oiio:subimages", 0); stated > 0) return stated;
    constexpr int kMostCounted = 100000;
    std::unique_ptr<OIIO::ImageInput> probe = OIIO::ImageInput::open(path);
    int count = 1;
    while (probe && count < kMostCounted && probe->seek_subimage(count, 0)) ++count;
    if (probe) probe->geterror();
    OIIO::geterror();
    return count;
}

// How many of the samples lie outside 0..1 (NaN counts as outside).
size_t CountOutsideUnit(OIIO::TypeDesc type, const std::vector<std::byte>& raw) {
    std::vector<float> values(raw.size() / type.size());
    if (!OIIO::convert_pixel_values(type, raw.data(), OIIO::TypeDesc::FLOAT, values.data(),
                                    static_cast<int>(values.size())))
        return 0;
    return static_cast<size_t>(
        std::count_if(values.begin(), values.end(), [](float v) { return !(v >= 0.0f && v <= 1.0f); }));
}

// Whether the writer of files of that name's format has the feature.
bool OutputSupports(const std::string& path, const char* feature) {
    const std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(path);
    if (!output) {
        OIIO::geterror();  // drop the message of the failed lookup
        return false;
    }
    return output->supports(feature) != 0;
}

template <class T>
OIIO::TypeDesc TypeOf();
template <>
OIIO::TypeDesc TypeOf<uint8_t>() {
    return OIIO::TypeDesc::UINT8;
}
template <>
OIIO::TypeDesc TypeOf<uint16_t>() {
    return OIIO::TypeDesc::UINT16;
}
template <>
OIIO::TypeDesc TypeOf<float>() {
    return OIIO::TypeDesc::FLOAT;
}

// OpenImageIO's readers may also throw on a damaged header: its SGI reader
// sizes its offset tables from the header before looking at the file, and
// throws where they cannot be allocated. Such a file fails as one the reader
// refuses, with the SGI check's reason where it has one.
std::unique_ptr<OIIO::ImageInput> OpenInput(const std::string& path, const OIIO::ImageSpec& config) {
    try {
        return OIIO::ImageInput::open(path, &config);
    } catch (const std::exception& e) {
        OIIO::geterror();  // drop whatever the reader had noted
        if (HasSgiMagic(path))
            if (const std::string problem = SgiFileProblem(path); !problem.empty())
                throw Failure(path, "damaged SGI file", problem);
        throw Failure(path, "cannot read image", e.what());
    }
}

}  // namespace

ImageReader::ImageReader(const std::string& path, const std::string& separateReader) : path_(path) {
    if (!separateReader.empty() && NeedsSeparateRead(path)) {
        SeparateRead read = ReadInSeparateProcess(separateReader, path);
        Describe(read.spec, read.formatName);
        info_.subimages = read.subimages;
        stored_ = std::move(read.stored);
        return;
    }
    OIIO::ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    input_ = OpenInput(path, config);
    if (!input_) {
        const std::string message = OIIO::geterror();
        // A file cut short is named as such, rather than by the field the
        // reader tripped over (a TIFF directory written last is cut off first).
        if (const std::string problem = TruncationProblem(path); !problem.empty()) throw Failure(path, problem, "");
        throw Failure(path, "cannot read image", message);
    }
    // Frames run in parallel already; each reads (and converts) on its own
    // thread rather than fanning out into OpenImageIO's pool.
    input_->threads(1);
    Describe(input_->spec(), input_->format_name());
    // The count of pictures, so that none is dropped without a word.
    info_.subimages = CountSubimages(path, input_->spec());
}

void ImageReader::Describe(const OIIO::ImageSpec& spec, const std::string& formatName) {
    const std::string& path = path_;
    if (spec.deep) throw Failure(path, "deep images are not supported", "");
    if (spec.width <= 0 || spec.height <= 0 || spec.depth != 1) throw Failure(path, "not a 2-D picture", "");
    const std::string size = std::to_string(spec.width) + "x" + std::to_string(spec.height);
    if (spec.width > kMaxSide || spec.height > kMaxSide)
        throw Failure(path, "picture too large (" + size + "; at most " + std::to_string(kMaxSide) + " pixels a side)",
                      "");
    if (static_cast<long long>(spec.width) * spec.height > kMaxPixels)
        throw Failure(path, "picture too large (" + size + "; at most " + std::to_string(kMaxPixels) + " pixels)", "");
    const int n = spec.nchannels;
    // OpenImageIO's GIF reader names an alpha channel one past the last
    // (RGBA with alpha_channel 4); the last channel, named A, is the alpha.
    int alpha = spec.alpha_channel;
    if (alpha >= n)
        alpha =
            n > 0 && spec.channelnames.size() == static_cast<size_t>(n) && spec.channelnames[n - 1] == "A" ? n - 1 : -1;
    // EXR and TIFF files may hold further channels after R, G, B (and A):
    // the effect takes the colour, the rest is carried through.
    int colour = n;
    const auto named = [&](int c, const char* name) {
        return c < static_cast<int>(spec.channelnames.size()) && spec.channelnames[c] == name;
    };
    if (n > 4 && (formatName == "openexr" || formatName == "tiff") && named(0, "R") && named(1, "G") && named(2, "B"))
        colour = alpha == 3 && named(3, "A") ? 4 : 3;
    const bool layoutOk = (colour == 1 && alpha < 0) || (colour == 2 && alpha == 1) || (colour == 3 && alpha < 0) ||
                          (colour == 4 && alpha == 3);
    if (!layoutOk)
        throw Failure(path,
                      "unsupported channel layout (" + std::to_string(n) + " channels: " + ChannelList(spec) +
                          "); lunsen reads RGB, RGBA, gray and gray+alpha, in EXR and TIFF with further channels "
                          "after RGB(A)",
                      "");
    info_.extraNames.assign(spec.channelnames.begin() + colour, spec.channelnames.begin() + n);
    info_.extraTypes.clear();
    for (int c = colour; c < n; ++c) info_.extraTypes.push_back(spec.channelformat(c));
    // OpenImageIO's SGI reader cannot be trusted with damaged RLE data.
    if (formatName == "sgi")
        if (const std::string problem = SgiFileProblem(path); !problem.empty())
            throw Failure(path, "damaged SGI file", problem);
    // Nor can its TIFF and DPX readers be trusted with data cut short
    // (truncation_check.h): such files are refused before decoding.
    if (formatName == "tiff" || formatName == "dpx")
        if (const std::string problem = TruncationProblem(path); !problem.empty()) throw Failure(path, problem, "");
    info_.width = spec.width;
    info_.height = spec.height;
    info_.fileChannels = colour;
    info_.hasAlpha = alpha >= 0;
    // The colour's own type, where channels differ (a half RGBA with a float Z).
    info_.format = spec.channelformats.empty() ? spec.format : spec.channelformat(0);
    info_.formatName = formatName;
    // Straight files are marked as such by the reader when asked to keep
    // them straight; EXR, and TIFF marked associated, hold premultiplied
    // colour.
    const bool markedStraight = spec.get_int_attribute("oiio:UnassociatedAlpha", 0) != 0;
    info_.associatedAlpha = info_.hasAlpha && HoldsPremultiplied(info_.formatName, !markedStraight);
    info_.hostDepth = HostDepthOf(info_.format);
    info_.spec = spec;
    // The WebP reader does not say whether the file was lossless; its
    // writer keeps it so when told.
    if (formatName == "webp" && IsLosslessWebp(path)) info_.spec.attribute("compression", "lossless");
    info_.spec.alpha_channel = alpha;
}

void ImageReader::CheckReadWhole() {
    // Some readers (JPEG) fill what a cut-off file lacks with grey, report
    // success and leave only a message behind; good files leave none.
    if (const std::string message = input_->geterror(); !message.empty())
        throw Failure(path_, "cannot read pixels", message);
}

ExtraChannels ImageReader::ReadExtras() {
    ExtraChannels extras;
    if (info_.extraNames.empty() || !input_) return extras;
    extras.names = info_.extraNames;
    extras.types = info_.extraTypes;
    const size_t count = static_cast<size_t>(info_.width) * info_.height;
    const size_t pixel = extras.pixelBytes();
    extras.samples.resize(count * pixel);
    for (size_t e = 0; e < extras.types.size(); ++e) {
        const int c = info_.fileChannels + static_cast<int>(e);
        const size_t size = extras.types[e].size();
        std::vector<std::byte> one(count * size);
        if (!input_->read_image(0, 0, c, c + 1, extras.types[e], one.data()))
            throw Failure(path_, "cannot read pixels", input_->geterror());
        CheckReadWhole();
        const size_t at = extras.offset(e);
        for (size_t i = 0; i < count; ++i) std::memcpy(&extras.samples[i * pixel + at], &one[i * size], size);
    }
    return extras;
}

std::vector<std::byte> ImageReader::ReadStored() {
    if (!input_) return std::move(stored_);
    const OIIO::TypeDesc fileType = info_.spec.format;
    std::vector<std::byte> raw(static_cast<size_t>(info_.width) * info_.height * info_.fileChannels * fileType.size());
    if (!input_->read_image(0, 0, 0, info_.fileChannels, fileType, raw.data()))
        throw Failure(path_, "cannot read pixels", input_->geterror());
    CheckReadWhole();
    if (info_.formatName == "dpx" && fileType == OIIO::TypeDesc::UINT16 && info_.spec.nchannels == info_.fileChannels &&
        !RepairDpxRowEnds(path_, info_.width, info_.height, info_.fileChannels,
                          reinterpret_cast<uint16_t*>(raw.data())))
        throw Failure(path_, "cannot read pixels", "the rows end past the end of the file");
    return raw;
}

ImageReader::~ImageReader() {
    if (input_) input_->close();
}

template <class T>
Raster<T> ImageReader::Read() {
    const int n = info_.fileChannels;
    const size_t count = static_cast<size_t>(info_.width) * info_.height;
    std::vector<T> stored(count * n);
    const OIIO::TypeDesc fileType = info_.spec.format;
    if (!input_ || (info_.spec.channelformats.empty() && fileType != TypeOf<T>())) {
        // Read as stored, then convert here: OpenImageIO would convert on
        // its shared thread pool, beside the renderer's own frame threads.
        const std::vector<std::byte> raw = ReadStored();
        if (fileType.is_floating_point() && !std::is_floating_point_v<T>) clipped_ = CountOutsideUnit(fileType, raw);
        if (!OIIO::convert_pixel_values(fileType, raw.data(), TypeOf<T>(), stored.data(), static_cast<int>(count * n)))
            throw Failure(path_, "cannot convert pixels", OIIO::geterror());
    } else if (!input_->read_image(0, 0, 0, n, TypeOf<T>(), stored.data())) {
        throw Failure(path_, "cannot read pixels", input_->geterror());
    } else {
        CheckReadWhole();
    }
    if (n >= 3) {
        Raster<T> raster;
        raster.width = info_.width;
        raster.height = info_.height;
        raster.channels = n;
        raster.samples = std::move(stored);
        return raster;
    }
    // Gray (and gray + alpha) to RGB(A).
    Raster<T> raster(info_.width, info_.height, n == 2 ? 4 : 3);
    for (size_t i = 0; i < count; ++i) {
        T* out = raster.samples.data() + i * raster.channels;
        out[0] = out[1] = out[2] = stored[i * n];
        if (n == 2) out[3] = stored[i * n + 1];
    }
    return raster;
}

template Raster<uint8_t> ImageReader::Read<uint8_t>();
template Raster<uint16_t> ImageReader::Read<uint16_t>();
template Raster<float> ImageReader::Read<float>();

// A writer may report success and leave a file that no reader opens
// (OpenImageIO 2.4's TIFF writer given a stream and Exif fields, its
// JPEG 2000 writer): the encoded file is opened again before it may replace
// anything, and one that does not open as the picture written fails.
void CheckReadsBack(const std::string& path, const std::string& format, const std::vector<unsigned char>& bytes,
                    const std::string& memoryPath, int width, int height) {
    std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::create(format);
    if (!input) return;
    OIIO::Filesystem::IOMemReader reader(const_cast<unsigned char*>(bytes.data()), bytes.size());
    std::string source = memoryPath;
    if (source.empty()) {
        if (!input->supports("ioproxy")) return;
        input->set_ioproxy(&reader);
        source = path;
    }
    OIIO::ImageSpec spec;
    if (!input->open(source, spec))
        throw Failure(path, "cannot write", "the file written does not read back: " + input->geterror());
    if (spec.width != width || spec.height != height)
        throw Failure(path, "cannot write", "the file written reads back as another size");
}

template <class T>
std::vector<unsigned char> EncodeImageFile(const std::string& path, const Raster<T>& raster, OIIO::TypeDesc format,
                                           bool premultiplied, const OIIO::ImageSpec* like, const ExtraChannels* extras,
                                           ClipReport* clipped) {
    // The file is made in memory: a writer that meets a full disk may leave
    // a cut file and report success (PNG) or end the process (JPEG). Writers
    // that take a stream get one; the others write to a memory file by name.
    // Both outlive the writer, which may still touch them as it goes.
    std::vector<unsigned char> bytes;
    OIIO::Filesystem::IOVecOutput stream(bytes);
    std::optional<MemoryFile> memory;
    std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(path);
    if (!output) throw Failure(path, "cannot write this file type", OIIO::geterror());
    output->threads(1);
    OIIO::ImageSpec spec(raster.width, raster.height, raster.channels, format);
    if (like) {
        spec.extra_attribs = like->extra_attribs;
        spec.erase_attribute("oiio:UnassociatedAlpha");
        // Where the pixels lie (EXR's data window) and the frame around
        // them (its display window), for formats that keep them.
        spec.x = like->x;
        spec.y = like->y;
        spec.full_x = like->full_x;
        spec.full_y = like->full_y;
        spec.full_width = like->full_width;
        spec.full_height = like->full_height;
    }
    // The input's bits per sample are kept from 8 up (10-bit DPX, 16-bit
    // PPM). Below 8 the smoothed values would be rounded away, so such a
    // source, like a file without the attribute, is stored at the sample
    // type's full depth: writers that take the depth from here (PNM) would
    // store 8 bits otherwise.
    if (!format.is_floating_point() && spec.get_int_attribute("oiio:BitsPerSample", 0) < 8)
        spec.attribute("oiio:BitsPerSample", static_cast<int>(format.size() * 8));
    spec.alpha_channel = raster.hasAlpha() ? 3 : -1;
    spec.channelnames =
        raster.hasAlpha() ? std::vector<std::string>{"R", "G", "B", "A"} : std::vector<std::string>{"R", "G", "B"};
    if (like) {
        // The colour keeps its channel names (an EXR layer's diffuse.R...),
        // and a tiled input its tile size where the writer writes tiles.
        const int likeColour = like->nchannels - (extras ? static_cast<int>(extras->names.size()) : 0);
        spec.channelnames = ColourChannelNames(*like, likeColour, raster.channels);
        KeepTiles(*like, output->supports("tiles") != 0, spec);
    }
    const bool withExtras = extras && !extras->empty() && output->supports("nchannels");
    if (withExtras) {
        spec.nchannels += static_cast<int>(extras->names.size());
        spec.channelnames.insert(spec.channelnames.end(), extras->names.begin(), extras->names.end());
        spec.channelformats.assign(raster.channels, format);
        spec.channelformats.insert(spec.channelformats.end(), extras->types.begin(), extras->types.end());
    }
    // Marked unassociated, writers of straight-only formats (PNG) store the
    // samples as they are instead of dividing them by alpha first.
    const std::string name = output->format_name();
    // OpenImageIO 2.4's PNM writer stores 16-bit samples wrongly (its own
    // copy of a 16-bit PPM does not read back); PNM files get 8 bits.
    if (name == "pnm") spec.attribute("oiio:BitsPerSample", 8);
    // "lossless" is WebP's word (see IsLosslessWebp); other writers would
    // take it for a compression they do not know.
    if (name != "webp" && spec.get_string_attribute("compression") == "lossless") spec.erase_attribute("compression");
    // Writers of formats without alpha (JPEG) would drop it in silence.
    if (raster.hasAlpha() && !output->supports("alpha"))
        throw Failure(path, "cannot write", name + " files hold no alpha channel, and this picture has one");
    if (raster.hasAlpha() && !(premultiplied && RecordsAlphaConvention(name)))
        spec.attribute("oiio:UnassociatedAlpha", 1);

    std::string target = path;
    // OpenImageIO 2.4's TIFF writer, given a stream, writes a file whose
    // directory cannot be read back once Exif fields are among the
    // attributes (as in every TIFF it reads): it writes to a memory file.
    if (output->supports("ioproxy") && name != "tiff") {
        output->set_ioproxy(&stream);
    } else {
        memory.emplace(path);
        target = memory->path();
    }
    if (!output->open(target, spec)) throw Failure(path, "cannot write", output->geterror());
    // Converted here to what the writer stores (it may have chosen another
    // type than asked), for the reason given in ImageReader::Read.
    const OIIO::TypeDesc stored = output->spec().format;
    bool wrote = false;
    if (withExtras) {
        std::vector<std::byte> interleaved;
        wrote = InterleaveForWriter(output->spec(), raster.samples.data(), TypeOf<T>(), raster.channels, *extras,
                                    interleaved) &&
                output->write_image(OIIO::TypeDesc::UNKNOWN, interleaved.data());
    } else if (stored == TypeOf<T>() || !output->spec().channelformats.empty()) {
        wrote = output->write_image(TypeOf<T>(), raster.samples.data());
    } else {
        std::vector<std::byte> converted(raster.samples.size() * stored.size());
        // Float samples stored as integers lose what lies outside 0..1.
        if constexpr (std::is_floating_point_v<T>)
            if (clipped && !stored.is_floating_point())
                *clipped = CountClipped(raster.samples.data(), raster.samples.size());
        wrote = OIIO::convert_pixel_values(TypeOf<T>(), raster.samples.data(), stored, converted.data(),
                                           static_cast<int>(raster.samples.size())) &&
                output->write_image(stored, converted.data());
    }
    const bool closed = output->close();
    if (!wrote || !closed) {
        if (memory) memory->CheckSizeLimit();
        throw Failure(path, "cannot write", output->geterror());
    }
    if (memory) bytes = memory->Contents();
    CheckReadsBack(path, name, bytes, memory ? memory->path() : std::string(), raster.width, raster.height);
    return bytes;
}

template std::vector<unsigned char> EncodeImageFile(const std::string&, const Raster<uint8_t>&, OIIO::TypeDesc, bool,
                                                    const OIIO::ImageSpec*, const ExtraChannels*, ClipReport*);
template std::vector<unsigned char> EncodeImageFile(const std::string&, const Raster<uint16_t>&, OIIO::TypeDesc, bool,
                                                    const OIIO::ImageSpec*, const ExtraChannels*, ClipReport*);
template std::vector<unsigned char> EncodeImageFile(const std::string&, const Raster<float>&, OIIO::TypeDesc, bool,
                                                    const OIIO::ImageSpec*, const ExtraChannels*, ClipReport*);

std::string OutputFormatName(const std::string& path) {
    const std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(path);
    if (!output) {
        OIIO::geterror();  // drop the message of the failed lookup
        return {};
    }
    return output->format_name();
}

bool OutputHoldsAlpha(const std::string& path) { return OutputSupports(path, "alpha"); }

bool HoldsPremultiplied(const std::string& formatName, bool fileSays) {
    return formatName == "openexr" || (formatName == "tiff" && fileSays);
}

bool RecordsAlphaConvention(const std::string& formatName) { return formatName == "tiff" || formatName == "openexr"; }

bool OutputHoldsExtraChannels(const std::string& path) { return OutputSupports(path, "nchannels"); }

int OutputBitsLimit(const std::string& path) { return OutputFormatName(path) == "pnm" ? 8 : 0; }

}  // namespace lunsen::cli
