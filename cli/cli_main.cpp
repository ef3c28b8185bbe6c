/*
 * Runs one command line from its arguments to an exit status. RunCli sets up the process-wide
 * state, then hands the arguments to Dispatch, which picks a command by the first of them and
 * returns that command's status. Failures travel as exceptions: Dispatch catches none, and RunCli
 * turns each std::exception into one line on stderr and a status of 1 or 2.
 */
#include "cli/cli_main.h"

#include <OpenImageIO/imageio.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_errors.h"
#include "cli/effect_instance.h"
#include "cli/file_size_signal.h"
#include "cli/help_text.h"
#include "cli/plugin_locator.h"
#include "cli/render_command.h"
#include "cli/separate_read.h"
#include "cli/signal_guard.h"
#include "cli/stored_defaults.h"
#include "cli/version_command.h"

namespace lunsen::cli {

namespace {

constexpr const char kUsageHint[] = "lunsen: usage: lunsen render IN OUT [OPTIONS]; see 'lunsen --help'";

int Dispatch(const std::vector<std::string>& args, TempFiles& temps, const SignalGuard& guard) {
    if (args.empty()) throw UsageError(kUsageHint);
    const std::string& first = args.front();
    if (first == "--help" || first == "-h" || first == "help") {
        std::fputs(kMainHelp, stdout);
        return kExitOk;
    }
    if (first == "--version" || first == "-V") {
        std::string plugin;
        for (size_t i = 1; i < args.size(); ++i) {
            // A trailing "--plugin" without a value fails this test and ends in the usage error
            // below. When the option is repeated, the last one wins.
            if (args[i] == "--plugin" && i + 1 < args.size()) {
                plugin = args[++i];
            } else if (args[i].rfind("--plugin=", 0) == 0) {
                // Nine characters are the length of "--plugin=", so "--plugin=/a/b" leaves "/a/b".
                plugin = args[i].substr(9);
            } else {
                throw UsageError("lunsen: --version takes only --plugin PATH (got '" + args[i] + "')");
            }
        }
        return RunVersion(plugin);
    }
    // With any other number of arguments this command falls through and is reported as unknown.
    if (first == kReadImageCommand && args.size() == 2) return RunReadImageCommand(args[1]);
    if (first == "render") {
        RenderOptions options = ParseRenderOptions({args.begin() + 1, args.end()});
        // The effect's ranges and defaults are what the plug-in registers.
        const LoadedPlugin plugin = LoadPlugin(options.plugin);
        // Learned before the help is printed, since the help text is built from these controls; so
        // `render --help` needs a plug-in that loads.
        const EffectControls controls = LearnEffectControls(*plugin.library, options.factoryDefaults);
        if (options.help) {
            std::fputs(RenderHelp(controls, options.factoryDefaults).c_str(), stdout);
            return kExitOk;
        }
        ResolveEffectValues(options, controls);
        // Defaults that the command line does not show change the pixels, so
        // this is said once, quiet or not.
        if (const std::string notice = StoredDefaultsNotice(controls.stored()); !notice.empty())
            std::fprintf(stderr, "%s\n", notice.c_str());
        return RunRender(options, *plugin.library, temps, guard);
    }
    // An empty first argument has no first character to look at and is reported as an unknown
    // command.
    if (!first.empty() && first[0] == '-')
        throw UsageError("lunsen: unknown option '" + first + "'; see 'lunsen --help'");
    throw UsageError("lunsen: unknown command '" + first + "'; see 'lunsen --help'");
}

}  // namespace

int RunCli(int argc, char** argv) {
    // The renderer runs frames in parallel itself; OpenEXR's own worker
    // threads would only compete with them (-1: no thread pool at all).
    OIIO::attribute("exr_threads", -1);
    CatchFileSizeSignal();
    // Declared before the guard that is built on it, so it is destroyed after the guard.
    TempFiles temps;
    const SignalGuard guard(temps);
    try {
        return Dispatch(std::vector<std::string>(argv + 1, argv + argc), temps, guard);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s\n", OneLine(e.what()).c_str());
        return kExitUsage;
    } catch (const InputError& e) {
        std::fprintf(stderr, "%s\n", OneLine(e.what()).c_str());
        return kExitFailure;
    } catch (const std::exception& e) {
        // Must follow the two handlers above, whose types also derive from std::exception. Other
        // exceptions do not name the program, so the prefix is added here.
        std::fprintf(stderr, "lunsen: %s\n", OneLine(e.what()).c_str());
        return kExitFailure;
    }
}

}  // namespace lunsen::cli
