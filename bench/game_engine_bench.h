#pragma once
// What the frame benchmarks of the game's screens share: the engine brought
// up once per process as the program brings it up (the device, the window
// and the game's start-up), kept across every case and repetition and taken
// down by the run's own main once the last has run (game_engine_main.cpp),
// and the report of a measured frame as its wall time
// (step_us) and its share of the 16,666-microsecond budget (budget_pct).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "app/entry.h"
#include "core/system/win_target_system.h"
#include "core/system_frame.h"
#include "game/add/pc/game_main.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "platform/window/window.h"

namespace game_engine_bench {

using Clock = std::chrono::steady_clock;

inline double ReportFrame(benchmark::State& state, Clock::duration elapsed) {
    const double iterations = static_cast<double>(state.iterations());
    if (iterations == 0) return 0.0;
    const double micros = std::chrono::duration<double, std::micro>(elapsed).count() / iterations;
    state.counters["step_us"] = micros;
    state.counters["budget_pct"] = 100.0 * micros / static_cast<double>(kGameFrameBudgetMicroseconds);
    return micros;
}

class GameEngine {
public:
    GameEngine() {
        system = new Zant::Core::System::CWinTargetSystem(platform::window::GetModuleHandle());
        g_WinTargetSystem = system;
        up = EngineInit();
        if (up) gGameInit();
    }
    ~GameEngine() {
        if (up) gGameTerm();
        if (system->hWnd) platform::window::PostMessage(system->hWnd, platform::window::kWmClose, 0, 0);
        EngineTerm();
        delete system;
        g_WinTargetSystem = nullptr;
        g_QuitRequested.store(false);
    }
    GameEngine(const GameEngine&) = delete;
    GameEngine& operator=(const GameEngine&) = delete;
    bool up = false;

private:
    Zant::Core::System::CWinTargetSystem* system = nullptr;
};

// The process's engine: null until a case brings it up. The main of
// game_engine_main.cpp deletes it after the last case; a case never does,
// since a repetition of the last case would then bring up a second engine
// in the process, which the program never does.
GameEngine*& RunEngine();

// The process's engine, brought up on first use; false, with the case
// skipped, when there is no display or the engine did not come up.
inline bool EngineUp(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return false;
    }
    GameEngine*& engine = RunEngine();
    if (engine == nullptr) engine = new GameEngine();
    if (!engine->up) {
        state.SkipWithError("the engine did not come up");
        return false;
    }
    return true;
}

// Measures `step` once per iteration, each in a frame the engine began,
// with the process's engine brought up on first use; the frame's report, or
// 0 when there is no display or the engine did not come up.
template <class Step>
double RunFrames(benchmark::State& state, Step&& step) {
    if (!EngineUp(state)) return 0.0;
    Clock::duration elapsed{};
    for (auto _ : state) {
        gGameEngineStep();
        tovFrameBegin();
        const Clock::time_point start = Clock::now();
        step();
        elapsed += Clock::now() - start;
    }
    return ReportFrame(state, elapsed);
}

}  // namespace game_engine_bench
