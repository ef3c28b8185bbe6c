/*
 * Takes one frame from its input path to finished files. RenderFrame vets the path, opens the
 * reader and picks the sample type, and RenderAt does the rest in that type: read, make the colour
 * straight, run the effect between two host worlds, compose the compare picture, encode and
 * commit. Losses worth telling are gathered as notes and returned, while failures leave as
 * exceptions. Source and result are changed in place along the way, so the order of the steps
 * decides whether each one sees straight or premultiplied colour.
 */
#include "cli/frame_render.h"

#include <new>
#include <optional>

#include "cli/cli_errors.h"
#include "cli/compare_picture.h"
#include "cli/image_file.h"
#include "cli/path_checks.h"
#include "cli/sample_mapping.h"

namespace lunsen::cli {

namespace {

// The general case answers for uint8_t, and would for a new sample type too: one without its own
// specialization is taken as 8 bits without an error.
template <class T>
constexpr effect::PixelDepth kDepthOf = effect::PixelDepth::Bits8;
template <>
constexpr effect::PixelDepth kDepthOf<uint16_t> = effect::PixelDepth::Bits16;
template <>
constexpr effect::PixelDepth kDepthOf<float> = effect::PixelDepth::Float32;

// Whether the file's colour is to be taken (or written) as premultiplied.
bool TreatAsPremultiplied(AlphaTreatment treatment, bool formatConvention) {
    switch (treatment) {
    case AlphaTreatment::kStraight: return false;
    case AlphaTreatment::kPremultiplied: return true;
    case AlphaTreatment::kByFormat: return formatConvention;
    }
    return false;
}

// Whether the key removed some pixel: a pixel that was not transparent in
// the input and is in the output (a removed pixel that no blend reached).
template <class T>
bool AnyPixelRemoved(const Raster<T>& source, const Raster<T>& result) {
    // Both rasters must have the same size, and the result four channels. The hasAlpha test comes
    // first because a three-channel source has no sample 3 to read.
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            if (result.pixel(x, y)[3] == T(0) && (!source.hasAlpha() || source.pixel(x, y)[3] > T(0))) return true;
    return false;
}

// Why a keyed render may have removed nothing, and what to try. A key that
// --key did not turn on is named with its origin.
std::string KeyHint(const std::string& input, const std::string& keyName, effect::PixelDepth depth, int keyThreshold) {
    std::string text = "lunsen: " + input + ": " + (keyName == "--key" ? "the key" : keyName) + " removed no pixel";
    // At 16 bits with threshold 2 this shorter text is given; with threshold 0 the longer one
    // below.
    if (depth == effect::PixelDepth::Bits8 || keyThreshold > 0)
        return text + " (none lies within --key-threshold " + std::to_string(keyThreshold) + " of the key colour)";
    const std::string bits = std::to_string(effect::BitsPerChannel(depth));
    return text + ": at " + bits + " bits --key-threshold 0 takes only the key colour exactly, " + "which " + bits +
           "-bit samples rarely hit; try --key-threshold 1, or --depth 8";
}

template <class T>
std::vector<std::string> RenderAt(const FrameTask& task, const RenderOptions& options, ImageReader& reader,
                                  EffectInstance& instance, TempFiles& temps) {
    const ImageFileInfo& info = reader.info();
    Raster<T> source = reader.Read<T>();
    const ExtraChannels extras = reader.ReadExtras();
    std::vector<std::string> notes;
    if (!extras.empty() && !OutputHoldsExtraChannels(task.output)) {
        std::string names;
        for (const std::string& n : extras.names) names += (names.empty() ? "" : ",") + n;
        notes.push_back("lunsen: " + task.input + ": channels " + names + " not written: " + task.output +
                        "'s format holds only colour and alpha");
    }
    if (info.subimages > 1)
        notes.push_back("lunsen: " + task.input + ": holds " + std::to_string(info.subimages) +
                        " pictures (parts or pages); only the first is rendered");
    // A limit of 0 means none. A 16-bit input going to PNM gives 2 * 8 = 16 > 8 and is noted; an
    // 8-bit one is not.
    if (const int limit = OutputBitsLimit(task.output);
        limit && !info.format.is_floating_point() && static_cast<int>(info.format.size()) * 8 > limit)
        notes.push_back("lunsen: " + task.output + ": written with " + std::to_string(limit) +
                        " bits per sample, the most this format is written with here");
    // The count is set by Read<T>, so this must follow it. It stays 0 unless a floating-point file
    // is read into an integer type, which happens only when options.depth overrides the file's own
    // depth.
    if (reader.clippedSamples() > 0)
        notes.push_back("lunsen: " + task.input + ": " + std::to_string(reader.clippedSamples()) +
                        " samples outside 0..1 were clipped to render at " +
                        std::to_string(effect::BitsPerChannel(kDepthOf<T>)) +
                        " bits; render without --depth to keep them");
    // In place, so the key check and the compare picture below also see straight colour.
    if (source.hasAlpha() && TreatAsPremultiplied(options.alpha, info.associatedAlpha)) Unpremultiply(source);

    hostrt::World input(kDepthOf<T>, info.width, info.height);
    hostrt::World output(kDepthOf<T>, info.width, info.height);
    RasterToWorld(source, input);
    instance.Render(input, output, task.input);

    // The key makes pixels transparent, so keyed output gains an alpha channel.
    Raster<T> result(info.width, info.height, source.hasAlpha() || options.effect.keyEnable ? 4 : 3);
    WorldToRaster(output, result);
    // keyEnable also guarantees the fourth channel that AnyPixelRemoved reads from the result.
    if (options.effect.keyEnable && !options.effect.keyInvert && !AnyPixelRemoved(source, result))
        notes.push_back(KeyHint(task.input, options.keyName, kDepthOf<T>, options.effect.keyThreshold));

    // Composed before Premultiply alters the result, and left uncommitted until the main output is
    // in place.
    std::optional<AtomicOutput> compareFile;
    if (!task.compare.empty()) {
        const Raster<uint8_t> picture =
            ComposeCompare(DisplayCopy(source), DisplayCopy(result), options.effect.threshold);
        compareFile.emplace(temps, task.compare);
        compareFile->Write(EncodeImageFile(task.compare, picture, OIIO::TypeDesc::UINT8, false, nullptr));
    }

    // Decided anew for the output: by format, a premultiplied EXR rendered to PNG stays straight
    // here, while one rendered to TIFF is multiplied again.
    const bool premultiply =
        result.hasAlpha() &&
        TreatAsPremultiplied(options.alpha, HoldsPremultiplied(OutputFormatName(task.output), info.associatedAlpha));
    if (premultiply) Premultiply(result);
    AtomicOutput outputFile(temps, task.output);
    ClipReport clipped;
    // The writer is asked for the input's sample type, not the render depth: an 8-bit file
    // rendered at 16 bits is still requested as 8.
    outputFile.Write(EncodeImageFile(task.output, result, info.format, premultiply, &info.spec, &extras, &clipped));
    if (const std::string note = ClipNote(task.output, OutputFormatName(task.output), clipped); !note.empty())
        notes.push_back(note);

    // Both files are fully encoded and written by now, so an encoding failure in either has thrown
    // before anything was renamed.
    if (!outputFile.Commit()) return {};  // interrupted: nothing goes into place
    if (compareFile) compareFile->Commit();
    return notes;
}

}  // namespace

std::vector<std::string> RenderFrame(const FrameTask& task, const RenderOptions& options, EffectInstance& instance,
                                     TempFiles& temps) {
    if (!Exists(task.input)) throw InputError("lunsen: " + task.input + ": no such file");
    // A FIFO or a device would be read without end (/dev/zero) or block.
    if (!IsRegularFile(task.input))
        throw InputError("lunsen: " + task.input + ": not a picture file (a folder, FIFO or device)");
    try {
        ImageReader reader(task.input, options.separateReader);
        // A depth given in the options wins over the one derived from the file.
        switch (options.depth.value_or(reader.info().hostDepth)) {
        case effect::PixelDepth::Bits8: return RenderAt<uint8_t>(task, options, reader, instance, temps);
        case effect::PixelDepth::Bits16: return RenderAt<uint16_t>(task, options, reader, instance, temps);
        case effect::PixelDepth::Float32: break;
        }
        return RenderAt<float>(task, options, reader, instance, temps);
    } catch (const std::bad_alloc&) {
        // Covers the reader as well as the render; an InputError thrown inside passes through
        // unchanged.
        throw InputError("lunsen: " + task.input + ": not enough memory for this picture");
    }
}

}  // namespace lunsen::cli
