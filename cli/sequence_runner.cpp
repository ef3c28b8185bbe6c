#include "cli/sequence_runner.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>

#include "cli/cli_errors.h"
#include "cli/memory_budget.h"
#include "cli/path_checks.h"

namespace lunsen::cli {

namespace {

// Address space a worker thread takes beside its frames: its stack and the
// malloc arena it is given. Counted only against an address-space limit.
constexpr uint64_t kThreadAddressSpace = 72ull << 20;

// The memory a frame takes from the budget while it renders, given back
// however the frame ends.
class FrameAdmission {
public:
    FrameAdmission(MemoryBudget& budget, uint64_t bytes) : budget_(budget), bytes_(bytes) {}
    ~FrameAdmission() { budget_.Release(bytes_); }
    FrameAdmission(const FrameAdmission&) = delete;
    FrameAdmission& operator=(const FrameAdmission&) = delete;

private:
    MemoryBudget& budget_;
    uint64_t bytes_;
};

}  // namespace

RunResult RunFrames(const std::vector<FrameTask>& tasks, const RenderOptions& options,
                    const hostrt::PluginLibrary& library, int jobs, TempFiles& temps, ProgressMeter& meter) {
    const int threads = std::max(1, std::min<int>(jobs, static_cast<int>(tasks.size())));
    return RunFrames(tasks, options, library, jobs, temps, meter,
                     AvailableMemory(MemorySources{}, static_cast<uint64_t>(threads - 1) * kThreadAddressSpace));
}

RunResult RunFrames(const std::vector<FrameTask>& tasks, const RenderOptions& options,
                    const hostrt::PluginLibrary& library, int jobs, TempFiles& temps, ProgressMeter& meter,
                    const std::optional<MemoryRoom>& room) {
    const int threads = std::max(1, std::min<int>(jobs, static_cast<int>(tasks.size())));
    MemoryBudget budget(room ? room->bytes : std::numeric_limits<uint64_t>::max());
    std::atomic<bool> fewerSaid{false};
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
            // The frame's memory is taken from the budget before it is read.
            // A header that cannot be read leaves the fault to the frame's
            // own read, which then runs alone; a FIFO or device is not opened.
            uint64_t cost = 0;
            if (room) {
                const std::optional<FrameShape> shape =
                    IsRegularFile(task.input)
                        ? PeekFrameShape(task.input, options.depth, options.effect.keyEnable, !task.compare.empty())
                        : std::nullopt;
                cost = shape ? FrameCost(*shape) : budget.total();
                if (shape && cost > budget.total()) {
                    ++failed;
                    meter.FrameFailed(TooLargeMessage(task.input, *shape, cost, *room));
                    continue;
                }
                if (shape) {
                    const uint64_t fit = budget.total() / cost;
                    if (fit < static_cast<uint64_t>(threads) && !fewerSaid.exchange(true))
                        meter.Note(FewerFramesNotice(static_cast<int>(fit), threads,
                                                     options.jobs > 0 && threads == options.jobs, *shape, cost, *room));
                }
                budget.Acquire(cost);
            }
            const FrameAdmission admission(budget, cost);
            if (temps.stopping()) return;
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
