// Shared by the settings and render tests: a temporary folder holding the
// plug-in path the simulated host reports, so the INI file lands there.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "hostsim/hostsim.h"
#include "sdk/pf_entry.h"

extern "C" PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                 PF_LayerDef* output, void* extra);

namespace lunsen::testing {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lunsen-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A simulated host whose plug-in sits in a temporary folder: its INI file
// is <folder>/lunsen.ini.
struct HostWithIni {
    TempDir dir;
    hostsim::Host host{&EntryPointFunc};
    HostWithIni() { host.setPluginPath(dir.file("lunsen.aex")); }
    std::string iniPath() const { return dir.file("lunsen.ini"); }
    void writeIni(const std::string& text) const { WriteFile(iniPath(), text); }
    std::string ini() const { return ReadFile(iniPath()); }
};

}  // namespace lunsen::testing
