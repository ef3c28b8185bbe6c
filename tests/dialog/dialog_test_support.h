// Shared pieces of the Options dialog tests: a temporary plug-in folder, a
// small independent INI reader, and a simulated host whose plug-in "file"
// lives in that folder, so the INI lands there.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "hostsim/hostsim.h"

extern "C" PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                 PF_LayerDef* output, void* extra);

namespace lunsen::dialogtest {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lunsen-dialog-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::optional<std::string> FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// "section/key" -> value, trimmed; later duplicates do not replace earlier ones.
inline std::map<std::string, std::string> IniValues(const std::string& text) {
    auto trim = [](std::string s) {
        const auto first = s.find_first_not_of(" \t\r");
        const auto last = s.find_last_not_of(" \t\r");
        return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
    };
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line, section;
    while (std::getline(lines, line)) {
        line = trim(line);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = trim(line.substr(1, line.size() - 2));
        } else if (const auto eq = line.find('='); eq != std::string::npos) {
            values.emplace(section + "/" + trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
        }
    }
    return values;
}

// The ten stored keys with the values of a snapshot, as the INI holds them.
inline std::map<std::string, std::string> StoredKeys(const int (&v)[10]) {
    return {{"defaults/ColorThreshold", std::to_string(v[0])}, {"defaults/Softness", std::to_string(v[1])},
            {"defaults/Bias", std::to_string(v[2])},           {"defaults/ColorkeyEnable", std::to_string(v[3])},
            {"defaults/KeycolorR", std::to_string(v[4])},      {"defaults/KeycolorG", std::to_string(v[5])},
            {"defaults/KeycolorB", std::to_string(v[6])},      {"defaults/ColorkeyThreshold", std::to_string(v[7])},
            {"defaults/ColorkeyInvert", std::to_string(v[8])}, {"ui/ColorkeyGroup", std::to_string(v[9])}};
}

// One effect instance on a simulated host, set up as a host does before the
// user can press Options; its plug-in file is <dir>/lunsen.aex.
struct EffectHost {
    explicit EffectHost(const TempDir& dir, int major = 13, int minor = 2, A_long appl_id = PF_APPL_ID_AFTER_EFFECTS)
        : host(&EntryPointFunc, appl_id == PF_APPL_ID_PREMIERE ? hostsim::PremierePro() : hostsim::AfterEffects()),
          ini(dir.path() / "lunsen.ini") {
        host.setVersion(major, minor);
        host.setPluginPath((dir.path() / "lunsen.aex").string());
        setupResult = host.globalSetup();
        if (setupResult == PF_Err_NONE) setupResult = host.paramsSetup();
    }

    // The default the host was given for parameter `id` at the last setup.
    A_long SliderDefault(A_long id) {
        const int index = host.paramIndexById(id);
        return index < 0 ? -1 : host.params()[index].u.sd.dephault;
    }

    hostsim::Host host;
    std::filesystem::path ini;
    PF_Err setupResult = PF_Err_NONE;
};

}  // namespace lunsen::dialogtest
