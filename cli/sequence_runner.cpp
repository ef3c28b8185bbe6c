#include "cli/sequence_runner.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>
#include <thread>

#include "cli/cli_errors.h"

namespace lunsen::cli {

RunResult RunFrames(const std::vector<FrameTask>& tasks, const RenderOptions& options,
                    const hostsim::PluginLibrary& library, int jobs, TempFiles& temps, ProgressMeter& meter) {
    std::atomic<size_t> next{0};
    std::atomic<int> rendered{0}, failed{0};
    std::atomic<bool> setupFailed{false};

    const auto work = [&] {
        std::unique_ptr<EffectInstance> instance;
        for (;;) {
            if (temps.stopping() || setupFailed) return;
            const size_t index = next.fetch_add(1);
            if (index >= tasks.size()) return;
            const FrameTask& task = tasks[index];
            if (!instance) {
                try {
                    instance = std::make_unique<EffectInstance>(library, options.effect, options.factoryDefaults);
                } catch (const std::exception& e) {
                    // Every frame would fail the same way; say it once.
                    if (!setupFailed.exchange(true)) meter.FrameFailed(OneLine(e.what()));
                    return;
                }
            }
            try {
                const std::vector<std::string> notes = RenderFrame(task, options, *instance, temps);
                if (temps.interrupted()) return;
                for (const std::string& note : notes) meter.Note(note);
                ++rendered;
                meter.FrameDone(task.output);
            } catch (const std::exception& e) {
                if (temps.interrupted()) return;
                ++failed;
                meter.FrameFailed(OneLine(e.what()));
            }
        }
    };

    const int threads = std::max(1, std::min<int>(jobs, static_cast<int>(tasks.size())));
    std::vector<std::thread> workers;
    for (int i = 1; i < threads; ++i) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer threads than asked for: the ones running share the frames
        }
    }
    work();
    for (std::thread& worker : workers) worker.join();
    return RunResult{rendered.load(), failed.load(), setupFailed.load()};
}

}  // namespace lunsen::cli
