// The start-up task's heaviest frame over the sample Data/ folder, against
// the 16,666-microsecond frame budget: each iteration boots the game from the
// opening's hand-over to the title's request, frame by frame, and keeps its
// longest frame. Counters: heaviest_us, the median over the iterations;
// heaviest_from_end, the heaviest frame's place counted back from the final
// frame (0); and ratio, heaviest_us over the budget (goal: at most 1). The engine's file system is
// up; nothing is drawn (no graphics device). It runs in the folder the build
// wrote the sample data into, beside the game.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "bench/by_turns.h"
#include "core/system_frame.h"
#include "file/file_mgr.h"
#include "game/add/pc/game_main.h"
#include "game/rt560e/flows/loading/startup_loader.h"
#include "game/rt560e/kit/system/task.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_BootHeaviestFrame(benchmark::State& state) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::error_code error;
    std::filesystem::current_path(ZANT_SAMPLE_DATA_ROOT, error);
    if (error || !std::filesystem::exists("Data/DATA/NOWLOADING.dat")) {
        std::filesystem::current_path(before, error);
        state.SkipWithError("no sample data beside the game");
        return;
    }
    const FileInitParams params = {64, 1, 4, 1, nullptr};
    InitFile(&params);
    std::vector<double> heaviest;
    std::vector<double> heaviestAt;
    bool ended = true;
    for (auto _ : state) {
        gGameInit();
        ChangeTask(TASK_STARTUP_LOAD);
        gGameLoopPass();
        double longest = 0;
        int longestAt = 0;
        int frames = 0;
        while (gGetPendingTaskId() == TASK_STARTUP_LOAD && frames < 5000 && !g_QuitRequested.load()) {
            const Clock::time_point start = Clock::now();
            gGameLoopPass();
            UpdateFile();
            const double took = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            if (took > longest) {
                longest = took;
                longestAt = frames;
            }
            ++frames;
        }
        ended = ended && gGetPendingTaskId() == TASK_TITLE;
        heaviest.push_back(longest);
        // Counted from the end: 0 is the final frame, 11 the last item's.
        heaviestAt.push_back(static_cast<double>(frames - 1 - longestAt));
        state.SetIterationTime(longest / 1e6);
        gGameTerm();
    }
    TermFile();
    std::filesystem::current_path(before, error);
    if (!ended) {
        state.SkipWithError("the start-up did not reach the title");
        return;
    }
    const double median = bench::Median(heaviest);
    state.counters["heaviest_us"] = median;
    state.counters["heaviest_from_end"] = bench::Median(heaviestAt);
    state.counters["ratio"] = median / static_cast<double>(kGameFrameBudgetMicroseconds);
}
BENCHMARK(BM_BootHeaviestFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

}  // namespace
