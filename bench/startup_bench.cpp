// Start-up to the first shown frame, as a player waits for it: the game
// itself (morvane4, with no content to load) beside a bare SDL2 and OpenGL
// program (startup_peer.cpp), each started as a process of its own, by turns
// (see by_turns.h). A turn runs from just before the process is started to
// the moment its first buffer swap returned, which a small library preloaded
// into both programs reports (startup_swap_probe.cpp), ending the process
// there. `ratio` is game / bare program. The processes' resident memory at
// that moment is given beside it: `project_rss_mib`, `peer_rss_mib` (medians)
// and `rss_ratio`.
//
// Each run gets folders of its own for its user data and its single-instance
// lock, so that no other run of the game on the machine (a test, a player)
// turns it away; an error box is written to standard error instead of
// waiting for a click, so that a failed start ends the run. Needs a display (run under xvfb-run) and
// SDL_AUDIODRIVER=dummy where there is no sound device.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "bench/by_turns.h"

namespace {

namespace fs = std::filesystem;

// A folder for one run, removed with everything in it.
class RunFolder {
public:
    RunFolder() {
        static std::mt19937_64 random{std::random_device()()};
        mPath = fs::temp_directory_path() / ("zant-startup-bench-" + std::to_string(random()));
        fs::create_directories(mPath / "data");
    }
    ~RunFolder() {
        std::error_code ignored;
        fs::remove_all(mPath, ignored);
    }
    const fs::path& path() const { return mPath; }

private:
    fs::path mPath;
};

// Seconds from the start of the program to its first buffer swap; a
// negative value when it ended without one. `residentKilobytes` gets the
// process's resident memory at that swap.
double StartAndTime(const char* program, double* residentKilobytes) {
    RunFolder run;
    const fs::path report = run.path() / "shown.txt";
    const std::string command = "ZANT_STARTUP_REPORT='" + report.string() + "' LD_PRELOAD='" ZANT_STARTUP_PROBE
                                "' ZANT_INSTANCE_LOCK_DIR='" + (run.path() / "lock").string() +
                                "' XDG_DATA_HOME='" + (run.path() / "data").string() +
                                "' ZANT_MESSAGEBOX=stderr '" + program +
                                "' >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now().time_since_epoch();
    const int status = std::system(command.c_str());
    long long shown = 0;
    long long resident = 0;
    std::ifstream(report) >> shown >> resident;
    *residentKilobytes = static_cast<double>(resident);
    if (status != 0 || shown == 0) return -1;
    return static_cast<double>(shown - std::chrono::nanoseconds(start).count()) * 1e-9;
}

void BM_StartUp_vs_BareSdlGl(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return;
    }
    bool failed = false;
    std::vector<double> gameResident;
    std::vector<double> peerResident;
    const auto run = [&failed](const char* program, std::vector<double>& resident) {
        double kilobytes = 0;
        const double seconds = StartAndTime(program, &kilobytes);
        if (seconds < 0) failed = true;
        resident.push_back(kilobytes);
        return seconds;
    };
    bench::CompareTurns(
        state, [&] { return run(ZANT_STARTUP_GAME, gameResident); },
        [&] { return run(ZANT_STARTUP_PEER, peerResident); }, 1);
    if (failed) state.SkipWithError("a program did not show its first frame");
    const double gameMib = bench::Median(gameResident) / 1024;
    const double peerMib = bench::Median(peerResident) / 1024;
    state.counters["project_rss_mib"] = gameMib;
    state.counters["peer_rss_mib"] = peerMib;
    state.counters["rss_ratio"] = peerMib > 0 ? gameMib / peerMib : 0;
    state.counters["project_ms"] = state.counters["project_ns"] / 1e6;
    state.counters["peer_ms"] = state.counters["peer_ns"] / 1e6;
    state.counters.erase("project_ns");
    state.counters.erase("peer_ns");
}

}  // namespace

BENCHMARK(BM_StartUp_vs_BareSdlGl)->Iterations(12)->UseManualTime()->Unit(benchmark::kMillisecond);
