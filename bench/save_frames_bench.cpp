// The main thread's frames while the save screen saves, against the
// 16,666-microsecond frame budget: the frame of the yes (the snapshot of
// the game work and the system save, the worker's start) and the frames
// that poll the worker until the file is written, each timed on its own
// with the frames paced at 60 per second as the game paces them. Beside it
// the peer: the same save written on the main thread in one frame, the
// frame a screen without the worker would drop. Reports the worst frame of
// a save (worst_us), the snapshot frame (snapshot_us), the polling frames'
// median (poll_us), the frames a save spans, budget_pct (worst over the
// budget) and ratio (worst frame over the peer's frame).
//
// The same for the autosave: the frames of the field's autosave mode (the
// controller's step with the snapshot, the worker's start and its polls,
// and the notice) from the request until it has ended, against the same
// peer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/by_turns.h"
#include "core/system/win_target_system.h"
#include "game/add/pc/game_main.h"
#include "game/add/task/savetask/autosave.h"
#include "game/add/task/savetask/save_screens.h"
#include "game/add/task/savetask/savetask.h"
#include "game/add/task/window_form.h"
#include "game/rt560e/kit/system/fade.h"
#include "game/rt560e/kit/system/task.h"
#include "platform/window/window.h"

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// A user folder of the benchmark's own, the save screen in the task table
// and a game in progress in the game work.
struct SaveBench {
    SaveBench() {
        folder = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/save_frames_bench";
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        system = std::make_unique<Zant::Core::System::CWinTargetSystem>(platform::window::GetModuleHandle());
        g_WinTargetSystem = system.get();
        if (!system->setUserFolder("Company", "Title", 0)) std::abort();
        g_WindowForms = forms.get();
        gInitWindowForms(g_WindowForms);
        gResetTasks();
        RegisterTask(TASK_TITLE, [](int32_t) {});
        RegisterTask(TASK_SAVE_GAME, gSaveTaskSaveEntry);
        auto* bytes = reinterpret_cast<uint8_t*>(&g_GameWork);
        uint32_t state = 12345;
        // Numbers spread over the item lists and the records after them, as
        // a game in progress leaves them; names and the roster stay as they are.
        for (size_t at = 926888; at + 512 <= kGameWorkSize / 2; at += 512) {
            for (size_t i = 0; i < 96; ++i) {
                state = state * 1103515245u + 12345u;
                bytes[at + i] = static_cast<uint8_t>((state >> 16) % 100);
            }
        }
        ChangeTask(TASK_SAVE_GAME);
        for (int i = 0; i < 10000 && !(g_SaveTask && g_SaveTask->mCurrentPhase == 1); ++i) {
            RunTasks();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!g_SaveTask) std::abort();
    }
    ~SaveBench() {
        ChangeTask(TASK_TITLE);
        RunTasks();
        g_WindowForms = nullptr;
        g_WinTargetSystem = nullptr;
    }

    std::string folder;
    std::unique_ptr<Zant::Core::System::CWinTargetSystem> system;
    std::unique_ptr<stcWindowFormArray> forms = std::make_unique<stcWindowFormArray>();
};

SaveBench& Bench() {
    static SaveBench bench;
    return bench;
}

void BM_SaveFramesOnTheWorker(benchmark::State& state) {
    Bench();
    std::vector<double> worst, snapshot, polls;
    double frames = 0;
    for (auto _ : state) {
        auto next = Clock::now();
        // The frame of the yes.
        auto start = Clock::now();
        g_SaveTask->mStartWrite(2);
        RunTasks();
        double frameWorst = Micros(Clock::now() - start);
        snapshot.push_back(frameWorst);
        int32_t count = 1;
        while (g_SaveTask->mCurrentPhase != 1) {
            next += std::chrono::microseconds(kGameFrameBudgetMicroseconds);
            std::this_thread::sleep_until(next);
            start = Clock::now();
            RunTasks();
            const double micros = Micros(Clock::now() - start);
            polls.push_back(micros);
            frameWorst = std::max(frameWorst, micros);
            ++count;
        }
        if (g_SaveTask->mFileResult != 0) std::abort();
        worst.push_back(frameWorst);
        frames += count;
        state.SetIterationTime(frameWorst / 1e6);
    }
    const double worstMedian = bench::Median(worst);
    state.counters["worst_us"] = worstMedian;
    state.counters["snapshot_us"] = bench::Median(snapshot);
    state.counters["poll_us"] = bench::Median(polls);
    state.counters["frames"] = frames / static_cast<double>(state.iterations());
    state.counters["budget_pct"] = 100.0 * worstMedian / static_cast<double>(kGameFrameBudgetMicroseconds);
    // The peer: the same save written in the frame of the yes.
    std::vector<double> blocking;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        gTakeSaveSnapshot(&g_SaveTask->mHeader, &g_SaveTask->mGameWork, &g_SaveTask->mSystemSave, 2);
        if (gWriteSaveSlot(&g_SaveTask->mHeader, g_SaveTask->mGameWork, 2) != 0) std::abort();
        if (gWriteSystemSave(&g_SaveTask->mSystemSave) != 0) std::abort();
        blocking.push_back(Micros(Clock::now() - start));
    }
    const double peer = bench::Median(blocking);
    state.counters["peer_us"] = peer;
    state.counters["ratio"] = worstMedian / peer;
}

BENCHMARK(BM_SaveFramesOnTheWorker)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);

void BM_AutoSaveFramesOnTheWorker(benchmark::State& state) {
    Bench();
    // The free walk shows no fade (the save screen's entry started one).
    gStartFade(0, 0);
    stcAutoSave controller;
    std::vector<double> worst, polls;
    double frames = 0;
    for (auto _ : state) {
        controller.mRequest();
        auto next = Clock::now();
        double frameWorst = 0;
        int32_t count = 0;
        while (controller.mIsRequested()) {
            const auto start = Clock::now();
            controller.mUpdate();
            controller.mDrawNotice();
            const double micros = Micros(Clock::now() - start);
            polls.push_back(micros);
            frameWorst = std::max(frameWorst, micros);
            ++count;
            next += std::chrono::microseconds(kGameFrameBudgetMicroseconds);
            std::this_thread::sleep_until(next);
        }
        worst.push_back(frameWorst);
        frames += count;
        state.SetIterationTime(frameWorst / 1e6);
    }
    const std::string saves = std::string(Zant::Core::System::GetUserFolderUtf8(*Bench().system).c_str()) + "/SaveData";
    if (!std::filesystem::exists(saves + "/AutoSave.sav")) std::abort();
    const double worstMedian = bench::Median(worst);
    state.counters["worst_us"] = worstMedian;
    state.counters["frame_us"] = bench::Median(polls);
    state.counters["frames"] = frames / static_cast<double>(state.iterations());
    state.counters["budget_pct"] = 100.0 * worstMedian / static_cast<double>(kGameFrameBudgetMicroseconds);
    // The peer: the autosave written in one frame on the main thread.
    auto work = std::make_unique<stcGameWork>();
    auto system = std::make_unique<stcSystemSaveData>();
    stcSaveHeader header = {};
    std::vector<double> blocking;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        gTakeSaveSnapshot(&header, work.get(), system.get(), 0);
        if (gWriteSaveSlot(&header, *work, 0) != 0) std::abort();
        if (gWriteSystemSave(system.get()) != 0) std::abort();
        blocking.push_back(Micros(Clock::now() - start));
    }
    const double peer = bench::Median(blocking);
    state.counters["peer_us"] = peer;
    state.counters["ratio"] = worstMedian / peer;
}

BENCHMARK(BM_AutoSaveFramesOnTheWorker)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);

}  // namespace
