// Damaged image files that the image-loading fuzzer found to trouble
// OpenImageIO's readers: each is refused with the renderer's one-line error
// naming the file, and nothing crashes. The inputs live in
// tests/regress/oiio-damaged-headers/.
#include <gtest/gtest.h>

#include <string>

#ifndef LUNSEN_NO_CLI
#include "cli/cli_errors.h"
#include "cli/image_file.h"
#endif

// OpenImageIO leaks a few bytes on some of these files (its PNG reader's
// error text, left behind by libpng's longjmp; a block in the Cineon
// reader's open). They are the library's; this keeps LeakSanitizer quiet
// about them and only them. Full unwinding on allocation keeps the
// library's frames in the leak's stack even where the system's C++ library,
// built without frame pointers, sits between.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOpenImageIO.so\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace {

struct DamagedFile {
    const char* file;
    const char* reason;  // the start of what the renderer says after the file name
};

void PrintTo(const DamagedFile& d, std::ostream* os) { *os << d.file; }

const DamagedFile kDamaged[] = {
    // A Cineon header the reader cannot parse; the reader also leaks in open().
    {"cineon_open_leak.cin", "cannot read image"},
    // PNG bytes under a GIF name: the GIF reader refuses, the PNG reader then
    // fails inside libpng.
    {"png_in_gif_name.gif", "cannot read image"},
};

class DamagedImage : public testing::TestWithParam<DamagedFile> {};

TEST_P(DamagedImage, IsRefusedWithOneLineNamingTheFile) {
#ifdef LUNSEN_NO_CLI
    GTEST_SKIP() << "built without the renderer";
#else
    const std::string path = std::string(LUNSEN_SOURCE_DIR) + "/tests/regress/oiio-damaged-headers/" + GetParam().file;
    try {
        lunsen::cli::ImageReader reader(path);
        ADD_FAILURE() << "a damaged file opened as a " << reader.info().width << "x" << reader.info().height
                      << " picture";
    } catch (const lunsen::cli::InputError& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind("lunsen: " + path + ": " + GetParam().reason, 0), 0u) << message;
        EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << message;
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(FoundByFuzzing, DamagedImage, testing::ValuesIn(kDamaged),
                         [](const testing::TestParamInfo<DamagedFile>& info) {
                             std::string name = info.param.file;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
