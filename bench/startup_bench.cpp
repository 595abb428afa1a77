// Start-up to the first presented frame: the engine's start-up as the
// program runs it (startup_engine.cpp) beside a bare SDL2 and OpenGL program
// (startup_peer.cpp), each started as a process of its own, by turns (see
// by_turns.h). A turn runs from just before the process is started to the
// moment its first frame was shown. `ratio` is engine / bare program.
// Needs a display (run under xvfb-run) and SDL_AUDIODRIVER=dummy where there
// is no sound device.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/by_turns.h"

namespace {

// Seconds from the start of the program to its report of the first frame
// shown; a negative value when it failed.
double StartAndTime(const char* program) {
    const std::filesystem::path report =
        std::filesystem::temp_directory_path() / ("zant_startup_" + std::to_string(std::rand()) + ".txt");
    const std::string command = std::string(program) + " " + report.string() + " >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now().time_since_epoch();
    const int status = std::system(command.c_str());
    long long shown = 0;
    std::ifstream(report) >> shown;
    std::filesystem::remove(report);
    if (status != 0 || shown == 0) return -1;
    return static_cast<double>(shown - std::chrono::nanoseconds(start).count()) * 1e-9;
}

void BM_StartUp_vs_BareSdlGl(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return;
    }
    bool failed = false;
    const auto run = [&failed](const char* program) {
        const double seconds = StartAndTime(program);
        if (seconds < 0) failed = true;
        return seconds;
    };
    bench::CompareTurns(state, [&] { return run(ZANT_STARTUP_ENGINE); }, [&] { return run(ZANT_STARTUP_PEER); }, 1);
    if (failed) state.SkipWithError("a program did not show its first frame");
    state.counters["project_ms"] = state.counters["project_ns"] / 1e6;
    state.counters["peer_ms"] = state.counters["peer_ns"] / 1e6;
    state.counters.erase("project_ns");
    state.counters.erase("peer_ns");
}

}  // namespace

BENCHMARK(BM_StartUp_vs_BareSdlGl)->Iterations(12)->UseManualTime()->Unit(benchmark::kMillisecond);
