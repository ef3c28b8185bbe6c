/*
 * Finds the plug-in file and loads it, turning failures into an InputError that names the path.
 * LoadPlugin first has LocatePlugin settle the path, then opens the library from it.
 */
#include "cli/plugin_locator.h"

#include <filesystem>
#include <system_error>

#include "cli/cli_errors.h"

namespace lunsen::cli {

namespace {

constexpr const char* kPluginName = "lunsen.so";

bool IsFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string LocatePlugin(const std::string& requested) {
    namespace fs = std::filesystem;
    if (!requested.empty()) {
        // A path that was asked for is final: if it is no file, the search ends here instead of
        // falling back to another plug-in.
        if (!IsFile(requested)) throw InputError("lunsen: " + requested + ": no such plug-in file");
        return requested;
    }
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    std::string looked;
    // If the link to the executable cannot be read, this place is skipped and left out of the
    // message below.
    if (!ec) {
        const fs::path beside = self.parent_path() / kPluginName;
        if (IsFile(beside)) return beside.string();
        looked = beside.string();
    }
    const fs::path built = LUNSEN_BUILD_PLUGIN_PATH;
    if (IsFile(built)) return built.string();
    if (!looked.empty()) looked += " or ";
    looked += built.string();
    throw InputError("lunsen: cannot find the plug-in (looked for " + looked + "); give it with --plugin PATH");
}

LoadedPlugin LoadPlugin(const std::string& requested) {
    LoadedPlugin plugin;
    plugin.path = LocatePlugin(requested);
    try {
        plugin.library = std::make_unique<hostrt::PluginLibrary>(plugin.path);
    } catch (const std::exception& e) {
        throw InputError("lunsen: " + plugin.path + ": cannot load the plug-in (" + OneLine(e.what()) + ")");
    }
    return plugin;
}

}  // namespace lunsen::cli
