// The renderer's image loading on arbitrary file bytes. The first byte picks
// the file name's extension (OpenImageIO chooses its reader by it, and tries
// the others when that reader refuses), the rest is the file. Opening and
// reading either succeed with a picture of the size the header gave, or fail
// with the renderer's one error: a single line naming the file and the
// reason. No crash, no other exception: files of the formats whose reader
// crashes on damaged input are read, as by the renderer, by a child lunsen
// process, whose crash is such a failure. Pictures whose samples would take
// more than 64 MiB are opened (their header is checked) but not read, which
// keeps the fuzzer inside its memory limit.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/cli_errors.h"
#include "cli/image_file.h"

namespace {

constexpr const char* kExtensions[] = {".png",  ".tif", ".exr", ".jpg", ".bmp", ".tga", ".ppm",
                                       ".hdr",  ".dpx", ".gif", ".psd", ".sgi", ".iff", ".rla",
                                       ".webp", ".dds", ".ico", ".cin", ".pic", ".fits"};
constexpr size_t kExtensionCount = sizeof kExtensions / sizeof kExtensions[0];
constexpr size_t kReadLimit = size_t{64} << 20;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "image_load_fuzz: %s\n", what.c_str());
    std::abort();
}

std::filesystem::path WorkFolder() {
    static const std::filesystem::path dir = [] {
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        static const auto d = base / ("lunsen-image-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(d, ignored);
        });
        return d;
    }();
    return dir;
}

template <class T>
void ReadAs(lunsen::cli::ImageReader& reader) {
    const lunsen::cli::ImageFileInfo& info = reader.info();
    const size_t per_pixel = static_cast<size_t>(std::max(info.fileChannels, info.hasAlpha ? 4 : 3));
    if (static_cast<size_t>(info.width) * info.height * per_pixel * sizeof(T) > kReadLimit) return;
    const lunsen::cli::Raster<T> raster = reader.Read<T>();
    if (raster.width != info.width || raster.height != info.height) Fail("the picture changed size");
    if (raster.channels != (info.hasAlpha ? 4 : 3)) Fail("the picture is not RGB or RGBA");
    if (raster.samples.size() != static_cast<size_t>(raster.width) * raster.height * raster.channels)
        Fail("the samples do not fill the picture");
}

}  // namespace

// OpenImageIO's readers leak a little on some damaged files: the PNG reader
// a copy of its error text (libpng leaves by longjmp, past the copy's
// destructor), the Cineon reader a 16-byte block in open(). Those are the
// library's, a few bytes per bad file, and not ours to mend, so leaks whose
// stack passes through the library are not reported. Leaks of what the
// renderer itself allocates still fail the run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOpenImageIO.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 256 * 1024) return 0;
    const std::string path = (WorkFolder() / (std::string("input") + kExtensions[data[0] % kExtensionCount])).string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    try {
        lunsen::cli::ImageReader reader(path, LUNSEN_CLI_PATH);
        const lunsen::cli::ImageFileInfo& info = reader.info();
        if (info.width <= 0 || info.height <= 0 || info.width > lunsen::cli::kMaxSide ||
            info.height > lunsen::cli::kMaxSide)
            Fail("a picture of impossible size was accepted");
        switch (info.hostDepth) {
        case lunsen::effect::PixelDepth::Bits8: ReadAs<uint8_t>(reader); break;
        case lunsen::effect::PixelDepth::Bits16: ReadAs<uint16_t>(reader); break;
        case lunsen::effect::PixelDepth::Float32: ReadAs<float>(reader); break;
        default: Fail("a depth other than 8, 16 or 32");
        }
    } catch (const lunsen::cli::InputError& e) {
        const std::string message = e.what();
        if (message.rfind("lunsen: " + path + ": ", 0) != 0) Fail("a message that does not name the file: " + message);
        if (message.find_first_of("\r\n") != std::string::npos) Fail("a message of more than one line: " + message);
    } catch (const std::exception& e) {
        Fail(std::string("an exception other than the renderer's error: ") + e.what());
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return 0;
}
