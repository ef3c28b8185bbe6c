// The real DLL under wine: its PiPL resource as the host reads it, its one
// export, and GLOBAL_SETUP through it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "resources/pipl_bytes.h"
#include "sdk/pf_entry.h"
#include "win_test_support.h"

namespace {

// Ties the loaded DLL to a test's scope, so it is freed even when a failed ASSERT returns early.
// Resource bytes and the entry pointer come from this module and must not be used after it goes.
struct LoadedPlugin {
    HMODULE module = LoadLibraryA(lunsen::wintest::PluginPath().c_str());
    ~LoadedPlugin() {
        if (module) FreeLibrary(module);
    }
};

TEST(WinPipl, ResourceHoldsTheExactBytes) {
    LoadedPlugin plugin;
    ASSERT_NE(plugin.module, nullptr) << lunsen::wintest::PluginPath();
    HRSRC found = FindResourceExA(plugin.module, "PIPL", MAKEINTRESOURCEA(lunsen::kPiplResourceId),
                                  MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ASSERT_NE(found, nullptr);
    HGLOBAL loaded = LoadResource(plugin.module, found);
    ASSERT_NE(loaded, nullptr);
    // The pointer leads into the loaded module itself, so there is nothing to free here.
    const auto* data = static_cast<const uint8_t*>(LockResource(loaded));
    const DWORD size = SizeofResource(plugin.module, found);
    const std::vector<uint8_t> expected = lunsen::BuildPiplBytes();
    ASSERT_EQ(size, expected.size());
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), expected);
    // The lookup above spells the language out, and this line keeps the constant in step with it.
    EXPECT_EQ(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), lunsen::kPiplLanguage);
}

TEST(WinPipl, EntryPointRunsGlobalSetup) {
    LoadedPlugin plugin;
    ASSERT_NE(plugin.module, nullptr);
    // A missing export stays null through both casts, so the ASSERT below catches it before the
    // call.
    auto entry =
        reinterpret_cast<PF_EntryPointFunc>(reinterpret_cast<void*>(GetProcAddress(plugin.module, "EntryPointFunc")));
    ASSERT_NE(entry, nullptr);

    // GLOBAL_SETUP needs a basic suite and asks it for nothing.
    SPBasicSuite basic{};
    // Any request for a suite gets null and a nonzero error.
    basic.AcquireSuite = [](const char*, A_long, const void** suite) -> SPErr {
        *suite = nullptr;
        return 1;
    };
    basic.ReleaseSuite = [](const char*, A_long) -> SPErr { return 0; };
    PF_InData in{};
    PF_OutData out{};
    in.pica_basicP = &basic;
    in.appl_id = PF_APPL_ID_AFTER_EFFECTS;
    in.version = {13, 2};
    EXPECT_EQ(entry(PF_Cmd_GLOBAL_SETUP, &in, &out, nullptr, nullptr, nullptr), PF_Err_NONE);
    EXPECT_EQ(out.my_version, lunsen::kPluginVersion);
    // Literal values make a change of flags in the plugin fail here until both agree.
    EXPECT_EQ(out.out_flags, 0x06000030);
    EXPECT_EQ(out.out_flags2, 0x08801419);

    // Only the suite pointer changes, so the error comes from its absence.
    in.pica_basicP = nullptr;
    EXPECT_EQ(entry(PF_Cmd_GLOBAL_SETUP, &in, &out, nullptr, nullptr, nullptr), PF_Err_BAD_CALLBACK_PARAM);
}

}  // namespace
