// The per-frame step of the engine and the game with nothing to draw, as a
// share of the 16,666-microsecond frame budget (counter budget_pct). The
// present, which waits for the frame period, is left out.
//
//   GameFrame       - the game's part alone: the presentation layer's frame
//                     begin, the game frame and its scene end, no engine up.
//   EngineAndGame   - the whole loop pass but the present: the engine brought
//                     up as the program does, its per-frame steps, the load
//                     queue, then the game's part (skipped without a display;
//                     run under xvfb-run).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "app/entry.h"
#include "core/system/win_target_system.h"
#include "core/system_frame.h"
#include "game/add/pc/game_main.h"
#include "game/wrap/tisk/utility/tov_utility_framework.h"
#include "platform/window/window.h"

namespace {

using Clock = std::chrono::steady_clock;

// The mean wall time of a step, in microseconds and in percent of the frame
// budget.
void Report(benchmark::State& state, Clock::duration elapsed) {
    const double iterations = static_cast<double>(state.iterations());
    if (iterations == 0) return;
    const double micros = std::chrono::duration<double, std::micro>(elapsed).count() / iterations;
    state.counters["step_us"] = micros;
    state.counters["budget_pct"] = 100.0 * micros / static_cast<double>(kGameFrameBudgetMicroseconds);
}

// The game's part of a pass; no present without a graphics manager.
void GamePart() {
    tovFrameBegin();
    gGameFrame();
    tovFrameEnd();
}

void BM_GameFrame(benchmark::State& state) {
    gGameInit();
    const Clock::time_point start = Clock::now();
    for (auto _ : state) GamePart();
    Report(state, Clock::now() - start);
    gGameTerm();
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);

void BM_EngineAndGame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return;
    }
    auto* system = new Zant::Core::System::CWinTargetSystem(platform::window::GetModuleHandle());
    g_WinTargetSystem = system;
    if (!EngineInit()) {
        state.SkipWithError("the engine did not come up");
    } else {
        gGameInit();
        const Clock::time_point start = Clock::now();
        for (auto _ : state) {
            gGameEngineStep();
            tovFrameBegin();
            gGameFrame();
            // The frame end would present and wait for the frame period.
        }
        Report(state, Clock::now() - start);
        gGameTerm();
    }
    if (system->hWnd) platform::window::PostMessage(system->hWnd, platform::window::kWmClose, 0, 0);
    EngineTerm();
    delete system;  // joins the window thread
    g_WinTargetSystem = nullptr;
    g_QuitRequested.store(false);
}
// Each repetition brings the engine up and takes it down: these frames have
// no frame end (which would present), so what the end would release piles
// up; five repetitions' 100,000 such frames on one engine ran out of heap.
BENCHMARK(BM_EngineAndGame)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
