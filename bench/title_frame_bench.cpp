// The title's frame with its 15 animated objects (the intro skipped, so the
// scene stands as the player sees it) against the 16,666-microsecond frame
// budget, with the engine up and the game booted over the sample Data/ (run
// under xvfb-run, in the folder the build wrote the sample data into).
// Beside it the peer: the same frame of the game's loop with the empty task
// current and the title's 15 squares drawn as plain sprites, one call each,
// as a programmer without the animation objects would place them. Each
// reports the game frame's time (step_us), its share of the budget
// (budget_pct) and, for the title, ratio_to_peer; pass_us adds the engine's
// step and the frame's end (the draw and the present, which waits for the
// frame period) to it. The title runs twice: with the anti-aliasing option
// as a new user's settings have it (on), then with it off, which leaves out
// the frame's full-screen post-effect passes. The game keeps its
// settings in a user folder of the benchmark's own.
#include <benchmark/benchmark.h>

#include "bench/game_engine_bench.h"

#include <cstdlib>
#include <filesystem>

#include "game/rt560e/game/cursor/title_objects.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/system/task.h"
#include "game/rt560e/task/title/title.h"
#include "game/wrap/tisk/graphics/tov_graphics_draw.h"

namespace {

using game_engine_bench::Clock;
using Engine = game_engine_bench::GameEngine;

constexpr int32_t kTitleObjects = 15;
constexpr int32_t kOptionAntiAlias = 6;
double g_PeerMicros = 0.0;
Engine* g_Engine = nullptr;

// Runs the game's loop until `task` is current (at most `limit` passes).
bool RunUntilTask(int32_t task, int32_t limit) {
    for (int32_t pass = 0; pass < limit && gGetCurrentTaskId() != task; ++pass) gGameLoopPass();
    return gGetCurrentTaskId() == task;
}

// The engine up in the sample data's folder, the start-up run to the title
// and the title's intro skipped; false (with the reason given to the state)
// otherwise.
bool BootToTitle(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return false;
    }
    if (g_Engine != nullptr) return g_Engine->up;
    std::error_code error;
    std::filesystem::current_path(ZANT_SAMPLE_DATA_ROOT, error);
    if (error || !std::filesystem::exists("Data/DATA/ANM_HI.dat")) {
        state.SkipWithError("no sample data beside the game");
        return false;
    }
    const std::filesystem::path folder =
        std::filesystem::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") / "title_frame_bench";
    std::filesystem::remove_all(folder, error);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    g_Engine = new Engine();
    if (!g_Engine->up) {
        state.SkipWithError("the engine did not come up");
        return false;
    }
    ChangeTask(TASK_STARTUP_LOAD);
    if (!RunUntilTask(TASK_TITLE, 20000)) {
        state.SkipWithError("the start-up did not reach the title");
        return false;
    }
    gTitleState().mSkipCountdown = 13;
    for (int32_t pass = 0; pass < 30; ++pass) gGameLoopPass();
    return true;
}

template <class Step>
double Measure(benchmark::State& state, Step&& step) {
    Clock::duration frame{};
    Clock::duration whole{};
    for (auto _ : state) {
        const Clock::time_point begin = Clock::now();
        gGameEngineStep();
        tovFrameBegin();
        const Clock::time_point start = Clock::now();
        step();
        frame += Clock::now() - start;
        tovFrameEnd();
        whole += Clock::now() - begin;
    }
    const double iterations = static_cast<double>(state.iterations());
    if (iterations > 0) state.counters["pass_us"] = std::chrono::duration<double, std::micro>(whole).count() / iterations;
    return game_engine_bench::ReportFrame(state, frame);
}

void BM_PeerSprites(benchmark::State& state) {
    if (!BootToTitle(state)) return;
    // Every switch away from the title resets its objects, as the title's own do.
    ChangeTask(TASK_EMPTY);
    gTitleResetObjects();
    if (!RunUntilTask(TASK_EMPTY, 10)) {
        state.SkipWithError("the empty task did not start");
        return;
    }
    g_PeerMicros = Measure(state, [] {
        gGameFrame();
        for (int32_t i = 0; i < kTitleObjects; ++i) {
            tovDrawSprite(448, 240 + 43 * (i > 6 ? i - 7 : 0), 60.0f / 65535.0f, 64, 64, nullptr, 0, 0, 0, 0,
                          0x73640F80u, 0x7000, 1, 1);
        }
    });
}
BENCHMARK(BM_PeerSprites)->Iterations(600)->Unit(benchmark::kMicrosecond);

// The title's frame with the anti-aliasing option as it stands (or off).
void RunTitle(benchmark::State& state, bool antiAliasOff) {
    if (!BootToTitle(state)) return;
    if (gGetCurrentTaskId() != TASK_TITLE) {
        ChangeTask(TASK_TITLE);
        if (!RunUntilTask(TASK_TITLE, 10)) {
            state.SkipWithError("the title did not come back");
            return;
        }
    }
    if (antiAliasOff) gSetOption(kOptionAntiAlias, 0);
    gTitleState().mSkipCountdown = 13;
    for (int32_t pass = 0; pass < 30; ++pass) gGameLoopPass();
    const double micros = Measure(state, [] { gGameFrame(); });
    state.counters["anti_alias"] = gGetOption(kOptionAntiAlias) != 0 ? 1 : 0;
    if (g_PeerMicros > 0.0) state.counters["ratio_to_peer"] = micros / g_PeerMicros;
}

void BM_TitleFrame(benchmark::State& state) { RunTitle(state, false); }
BENCHMARK(BM_TitleFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

void BM_TitleFrameWithoutAntiAlias(benchmark::State& state) {
    RunTitle(state, true);
    delete g_Engine;
    g_Engine = nullptr;
}
BENCHMARK(BM_TitleFrameWithoutAntiAlias)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
