#include "cli/render_command.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "cli/cli_errors.h"
#include "cli/cpu_count.h"
#include "cli/image_file.h"
#include "cli/path_checks.h"
#include "cli/plugin_locator.h"
#include "cli/progress_meter.h"
#include "cli/sequence_runner.h"

namespace lunsen::cli {

namespace {

// Whether IN is one picture whatever its name holds: without --frames, an IN
// that names an existing file is that file, so "take#2.png" is not a pattern.
bool InputIsOneFile(const RenderOptions& options) { return !options.frames && IsRegularFile(options.input); }

// Whether the file name holds '#' or a printf form, well formed or not.
bool NameLooksLikePattern(const std::string& path) {
    try {
        return FindFramePattern(path).has_value();
    } catch (const UsageError&) {
        return true;
    }
}

}  // namespace

std::vector<FrameTask> PlanFrames(const RenderOptions& options) {
    const bool oneFile = InputIsOneFile(options);
    const std::optional<FramePattern> in = oneFile ? std::nullopt : FindFramePattern(options.input);
    if (!in) {
        // One picture: OUT and --compare are file names as they stand. Only
        // when IN's name holds no pattern at all is a pattern in OUT taken for
        // a mistake; after "take#2.png" a '#' in OUT is more likely IN's name.
        if (!(oneFile && NameLooksLikePattern(options.input)) && FindFramePattern(options.output))
            throw UsageError("lunsen: OUT " + options.output + " has a frame pattern but IN " + options.input +
                             " does not");
        if (options.frames) throw UsageError("lunsen: --frames needs a frame pattern in IN (such as f_####.png)");
        return {FrameTask{options.input, options.output, options.compare, std::nullopt}};
    }
    const std::optional<FramePattern> out = FindFramePattern(options.output);
    if (!out) throw UsageError("lunsen: IN " + options.input + " is a sequence; OUT needs a frame pattern too");
    std::optional<FramePattern> compare;
    if (!options.compare.empty()) {
        compare = FindFramePattern(options.compare);
        if (!compare) throw UsageError("lunsen: --compare needs a frame pattern too when IN is a sequence");
    }

    std::vector<long long> frames;
    if (options.frames) {
        if (options.frames->last - options.frames->first >= kMaxFrames)
            throw UsageError("lunsen: --frames covers more than " + std::to_string(kMaxFrames) + " frames");
        for (long long f = options.frames->first; f <= options.frames->last; ++f) frames.push_back(f);
    } else {
        frames = DiscoverFrames(*in);
        if (frames.empty()) throw InputError("lunsen: " + options.input + ": no files match this frame pattern");
        if (static_cast<long long>(frames.size()) > kMaxFrames)
            throw UsageError("lunsen: more than " + std::to_string(kMaxFrames) + " frames match " + options.input);
    }
    std::vector<FrameTask> tasks;
    tasks.reserve(frames.size());
    for (long long f : frames)
        tasks.push_back(FrameTask{in->PathOf(f), out->PathOf(f), compare ? compare->PathOf(f) : std::string(), f});
    return tasks;
}

namespace {

std::string FrameName(const FrameTask& task) {
    return task.frame ? "frame " + std::to_string(*task.frame) : "the picture";
}

// No planned file may be one of the run's inputs, nor be written twice:
// in a sequence, frame 0's output could otherwise replace frame 10's input
// before frame 10 is read.
void CheckNoOverlap(const std::vector<FrameTask>& tasks) {
    FileIndex inputs, outputs;
    for (size_t i = 0; i < tasks.size(); ++i) inputs.Add(tasks[i].input, static_cast<long long>(i));
    for (size_t i = 0; i < tasks.size(); ++i) {
        const FrameTask& task = tasks[i];
        const long long j = inputs.Find(task.output);
        if (j == static_cast<long long>(i))
            throw UsageError("lunsen: OUT " + task.output + " is the same file as IN; choose another name");
        if (j >= 0)
            throw UsageError("lunsen: OUT " + task.output + " of " + FrameName(task) + " is the input of " +
                             FrameName(tasks[j]) + "; choose an OUT that names no input");
        outputs.Add(task.output, static_cast<long long>(i));
    }
    for (size_t i = 0; i < tasks.size(); ++i) {
        const FrameTask& task = tasks[i];
        if (task.compare.empty()) continue;
        const long long in = inputs.Find(task.compare), out = outputs.Find(task.compare);
        if (in == static_cast<long long>(i) || out == static_cast<long long>(i))
            throw UsageError("lunsen: --compare " + task.compare + " is the same file as IN or OUT");
        if (in >= 0 || out >= 0)
            throw UsageError("lunsen: --compare " + task.compare + " of " + FrameName(task) + " is the " +
                             (in >= 0 ? "input" : "output") + " of " + FrameName(tasks[in >= 0 ? in : out]) +
                             "; choose a --compare that names no input or output");
        outputs.Add(task.compare, static_cast<long long>(i));
    }
}

}  // namespace

std::set<std::string> CheckPlan(const std::vector<FrameTask>& tasks, const RenderOptions& options) {
    if (OutputFormatName(options.output).empty())
        throw UsageError("lunsen: " + options.output + ": no known image format for this file name extension");
    if (!options.compare.empty() && OutputFormatName(options.compare).empty())
        throw UsageError("lunsen: " + options.compare + ": no known image format for this file name extension");
    if (options.effect.keyEnable && !OutputHoldsAlpha(options.output))
        throw UsageError("lunsen: OUT " + options.output + ": " + OutputFormatName(options.output) +
                         " files hold no alpha channel, which " + options.keyName + " needs; choose PNG, TIFF or EXR");
    CheckNoOverlap(tasks);
    std::set<std::string> folders;
    for (const FrameTask& task : tasks) {
        for (const std::string* path : {&task.output, &task.compare}) {
            if (path->empty()) continue;
            const std::string folder = std::filesystem::path(*path).parent_path().string();
            if (folders.insert(folder).second) CheckOutputFolder(*path);
        }
    }
    return folders;
}

namespace {

// Reports the frames whose input file is missing, one line for each run of
// consecutive ones (a --frames range far past the files would otherwise
// give a line a frame), and returns the others.
std::vector<FrameTask> ReportMissingInputs(const std::vector<FrameTask>& tasks, ProgressMeter& meter) {
    std::vector<FrameTask> present;
    present.reserve(tasks.size());
    for (size_t i = 0; i < tasks.size();) {
        if (Exists(tasks[i].input)) {
            present.push_back(tasks[i++]);
            continue;
        }
        size_t end = i + 1;
        while (end < tasks.size() && tasks[end].frame == *tasks[end - 1].frame + 1 && !Exists(tasks[end].input)) ++end;
        const int count = static_cast<int>(end - i);
        if (count == 1)
            meter.FrameFailed("lunsen: " + tasks[i].input + ": no such file");
        else
            meter.FramesFailed("lunsen: " + tasks[i].input + " to " + tasks[end - 1].input + ": no such files (" +
                                   std::to_string(count) + " frames)",
                               count);
        i = end;
    }
    return present;
}

// An IN that is an existing file but also reads as a pattern that matches
// files: the file is rendered, and a line says how to get the sequence.
void NoteSequenceBesideFile(const RenderOptions& options, ProgressMeter& meter) {
    std::optional<FramePattern> pattern;
    try {
        pattern = FindFramePattern(options.input);
    } catch (const UsageError&) {
        return;  // no well-formed pattern, so no sequence either
    }
    if (!pattern) return;
    const std::vector<long long> frames = DiscoverFrames(*pattern);
    if (frames.empty()) return;
    meter.Note("lunsen: " + options.input + " is an existing file, rendered as one picture; to render the frames " +
               "that match it as a pattern, give --frames " + std::to_string(frames.front()) + "-" +
               std::to_string(frames.back()));
}

}  // namespace

int RunRender(const RenderOptions& given, const hostrt::PluginLibrary& library, TempFiles& temps,
              const SignalGuard& guard) {
    RenderOptions options = given;
    options.separateReader = "/proc/self/exe";
    const std::vector<FrameTask> tasks = PlanFrames(options);
    // Temporary files that killed runs left in these folders go now.
    for (const std::string& folder : CheckPlan(tasks, options)) RemoveStaleTempFiles(folder);

    const bool sequence = tasks.front().frame.has_value();
    const int jobs = options.jobs > 0 ? options.jobs : DefaultJobs();
    ProgressMeter meter(stderr, static_cast<int>(tasks.size()), sequence && !options.quiet, ::isatty(STDERR_FILENO));
    if (!sequence) NoteSequenceBesideFile(options, meter);
    const std::vector<FrameTask> present = sequence ? ReportMissingInputs(tasks, meter) : tasks;
    const bool missing = present.size() < tasks.size();
    const RunResult result = RunFrames(present, options, library, jobs, temps, meter);
    meter.Finish(temps.stopping());
    if (temps.stopping()) return kExitInterrupted + guard.caught();
    return missing || result.failed || result.setupFailed ? kExitFailure : kExitOk;
}

}  // namespace lunsen::cli
