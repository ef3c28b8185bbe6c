/*
 * Prints lunsen's own version, then loads the plug-in, runs its global setup and prints the
 * version reported there.
 */
#include "cli/version_command.h"

#include <cstdio>
#include <memory>

#include "cli/cli_errors.h"
#include "cli/effect_instance.h"
#include "cli/plugin_locator.h"
#include "cli/plugin_version.h"
#include "version/lunsen_version.h"

namespace lunsen::cli {

int RunVersion(const std::string& plugin) {
    std::printf("lunsen %s\n", version::kText);
    // Flushed before loading, so this line is already out if the plug-in crashes the process.
    std::fflush(stdout);
    const LoadedPlugin loaded = LoadPlugin(plugin);
    const std::string& path = loaded.path;
    // Declared after loaded, so it is destroyed first, while loaded still holds the library.
    hostrt::Host host(loaded.library->entry());
    host.setPluginPath(path);
    const PF_Err err = host.globalSetup();
    if (err != PF_Err_NONE)
        throw InputError("lunsen: " + path + ": the plug-in failed at global setup: " +
                         DescribePluginError(err, host.outData().return_msg));
    std::printf("plug-in %s at %s\n", FormatPluginVersion(host.outData().my_version).c_str(), path.c_str());
    return kExitOk;
}

}  // namespace lunsen::cli
