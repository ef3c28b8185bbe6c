// The Win64 OpenFX bundle under wine: loaded from the bundle's folder with
// LoadLibrary as a Windows host loads it, its only exports the two OpenFX
// entry points, and one frame through the test host, as the shared renderer
// gives it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "adapters/effect_controls.h"
#include "adapters/rgba_render.h"
#include "ofx_test_host.h"
#include "win_test_support.h"

namespace {

std::string BundleBinary() {
    return lunsen::wintest::WindowsPath(LUNSEN_BINARY_DIR "/lunsen.ofx.bundle/Contents/Win64/lunsen.ofx");
}

// Holds one reference to the module for the length of a test. Pointers from Find lead into the
// module, so they must not be used after this object is gone. In the render test it is declared
// before the host and the instance, and so is destroyed after them.
struct LoadedBundle {
    HMODULE module = LoadLibraryA(BundleBinary().c_str());
    ~LoadedBundle() {
        if (module) FreeLibrary(module);
    }
    template <class F>
    F Find(const char* name) const {
        // The step through void* keeps compilers from warning about a cast between unrelated
        // function types. A name the module lacks gives null, so callers check the result before
        // calling it.
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
};

// The names in the module's export table.
std::vector<std::string> ExportedNames(HMODULE module) {
    // An HMODULE is the address where the image is mapped, so the relative addresses in its
    // headers are simply added to it.
    const auto* base = reinterpret_cast<const uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    std::vector<std::string> names;
    if (dir.Size == 0) return names;
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    // The name table holds 32-bit offsets from the base, not pointers. Functions exported by
    // ordinal alone have no entry here.
    const auto* rvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        names.emplace_back(reinterpret_cast<const char*>(base + rvas[i]));
    // Sorting fixes the order for the comparison with a literal list, which must itself be in byte
    // order: "N" in the first name comes before "P" in the second.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WinOfxBundle, ExportsOnlyTheTwoEntryPoints) {
    LoadedBundle bundle;
    ASSERT_NE(bundle.module, nullptr) << BundleBinary() << " (error " << GetLastError() << ")";
    EXPECT_EQ(ExportedNames(bundle.module), (std::vector<std::string>{kOfxGetNumberOfPluginsName, kOfxGetPluginName}));
    const auto count = bundle.Find<OfxGetNumberOfPluginsFunc>(kOfxGetNumberOfPluginsName);
    const auto plugin = bundle.Find<OfxGetPluginFunc>(kOfxGetPluginName);
    ASSERT_TRUE(count && plugin);
    EXPECT_EQ(count(), 1);
    ASSERT_NE(plugin(0), nullptr);
    EXPECT_STREQ(plugin(0)->pluginApi, kOfxImageEffectPluginApi);
    EXPECT_STREQ(plugin(0)->pluginIdentifier, "org.lunsen.smooth");
    EXPECT_EQ(plugin(1), nullptr);
}

TEST(WinOfxBundle, RendersAFrameAsTheSharedRenderer) {
    LoadedBundle bundle;
    ASSERT_NE(bundle.module, nullptr) << BundleBinary();
    const auto plugin = bundle.Find<OfxGetPluginFunc>(kOfxGetPluginName);
    ASSERT_TRUE(plugin);
    ofx_test::TestHost host(plugin(0));
    ASSERT_EQ(host.Load(), kOfxStatOK);
    ASSERT_EQ(host.Describe(), kOfxStatOK);
    ASSERT_EQ(host.DescribeInContext(kOfxImageEffectContextFilter), kOfxStatOK);
    OfxStatus status = kOfxStatFailed;
    std::unique_ptr<ofx_test::Effect> instance = host.CreateInstance(kOfxImageEffectContextFilter, status);
    ASSERT_EQ(status, kOfxStatOK);

    // Vertical bars of two colours one pixel apart in each row: stair steps
    // everywhere. Rows top first, as MLT hands them (negative row bytes).
    const int w = 24, h = 16;
    std::vector<uint8_t> in(static_cast<size_t>(w) * h * 4), out(in.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &in[(static_cast<size_t>(y) * w + x) * 4];
            // The edge moves right one pixel every second row: x = 8 in rows 0 and 1, x = 15 in
            // rows 14 and 15.
            const bool left = x < w / 3 + y / 2;
            p[0] = left ? 230 : 20, p[1] = left ? 40 : 200, p[2] = 60, p[3] = 255;
        }
    ofx_test::Image source;
    // OpenFX expects the address of the bottom row, which is last in this buffer, at byte 15 * 24
    // * 4 = 1440. The row step of -96 then walks back up to byte 0.
    source.data = in.data() + (h - 1) * w * 4;
    source.rowBytes = -w * 4;
    source.bounds = OfxRectI{0, 0, w, h};
    ofx_test::Image output = source;
    output.data = out.data() + (h - 1) * w * 4;
    ASSERT_EQ(host.Render(*instance, source, output), kOfxStatOK);
    EXPECT_EQ(host.imagesHeld(), 0);
    EXPECT_EQ(host.DestroyInstance(std::move(instance)), kOfxStatOK);
    EXPECT_EQ(host.Unload(), kOfxStatOK);

    std::vector<uint8_t> expected(in.size());
    lunsen::adapters::RgbaRenderer renderer;
    // No parameter was set on the instance, so the frames match only while the plugin's own
    // defaults equal kDefaultSettings.
    ASSERT_EQ(renderer.Render(lunsen::PixelDepth::Bits8, in.data(), expected.data(), w, h,
                              lunsen::adapters::kDefaultSettings),
              "");
    // Without this check, a renderer and a plugin that both merely copied the input would pass.
    EXPECT_NE(expected, in) << "the frame has edges to smooth";
    EXPECT_EQ(out, expected);
}

}  // namespace
