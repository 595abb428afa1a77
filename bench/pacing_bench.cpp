// Frame pacing at 60 frames per second: 300 paced frames, with the frame-time
// distribution in microseconds as counters (mean, min, p50, p90, p99, max)
// and the pacing period the self-correction ended at, beside the same frames
// paced by a plain loop that sleeps until absolute deadlines 16667 us apart
// (`peer_mean_us`, `peer_p50_us`; `ratio` is mean / peer mean). The goal:
// a mean within 0.05 % and a median within 0.2 ms of 16667 us
// (`mean_error_pct`, `p50_error_us`).
//
//   PacingTimer  - the present's pacing step alone, on a waitable timer, with
//                  2 ms of work per frame.
//   PacedPresent - the whole present of the device manager on a game window
//                  (skipped without a display; run under xvfb-run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <thread>
#include <vector>

#include "core/memory/delay_delete.h"
#include "core/system_frame.h"
#include "core/system/win_target_system.h"
#include "gra/gra_init.h"
#include "gra/gra_mgr.h"
#include "gra/gra_pacing.h"
#include "platform/os/timer.h"
#include "platform/window/window.h"

namespace {

constexpr int kFrames = 300;
constexpr uint64_t kWorkMicroseconds = 2000;

void Busy(uint64_t microseconds) {
    const uint64_t end = Zant::Gra::GetGraMicroseconds() + microseconds;
    while (Zant::Gra::GetGraMicroseconds() < end) {
    }
}

// Times kFrames calls of `frame`, after a few to settle the period.
template <class Frame>
std::vector<double> TimeFrames(Frame frame) {
    for (int i = 0; i < 30; ++i) frame();
    std::vector<double> times;
    times.reserve(kFrames);
    uint64_t last = Zant::Gra::GetGraMicroseconds();
    for (int i = 0; i < kFrames; ++i) {
        frame();
        const uint64_t now = Zant::Gra::GetGraMicroseconds();
        times.push_back(static_cast<double>(now - last));
        last = now;
    }
    return times;
}

double Mean(const std::vector<double>& times) {
    return std::accumulate(times.begin(), times.end(), 0.0) / static_cast<double>(times.size());
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Report(benchmark::State& state, std::vector<double> times, int32_t period) {
    std::sort(times.begin(), times.end());
    const auto at = [&](double fraction) { return times[static_cast<size_t>(fraction * (times.size() - 1))]; };
    const double mean = Mean(times);
    state.counters["mean_us"] = mean;
    state.counters["min_us"] = times.front();
    state.counters["p50_us"] = at(0.5);
    state.counters["p90_us"] = at(0.9);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = times.back();
    state.counters["period_100ns"] = period;
    state.counters["mean_error_pct"] = std::abs(mean - 16667.0) / 16667.0 * 100.0;
    state.counters["p50_error_us"] = std::abs(Median(times) - 16667.0);
}

// The peer: the same frames, each followed by a sleep until the next of a
// row of absolute deadlines 16667 us apart.
template <class Frame>
std::vector<double> TimeDeadlineLoop(Frame frame) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kFrame = std::chrono::microseconds(16667);
    auto deadline = Clock::now();
    return TimeFrames([&] {
        frame();
        deadline += kFrame;
        if (deadline < Clock::now()) deadline = Clock::now();
        std::this_thread::sleep_until(deadline);
    });
}

void ReportPeer(benchmark::State& state, const std::vector<double>& times) {
    const double mean = Mean(times);
    state.counters["peer_mean_us"] = mean;
    state.counters["peer_p50_us"] = Median(times);
    state.counters["ratio"] = state.counters["mean_us"] / mean;
}

void BM_PacingTimer(benchmark::State& state) {
    platform::os::Handle timer = platform::os::CreateWaitableTimer(false, nullptr);
    int32_t period = 160000;
    for (auto _ : state) {
        const std::vector<double> times = TimeFrames([&] {
            Busy(kWorkMicroseconds);
            Zant::Gra::PaceGraFrameOnTimer(timer, period, 60);
        });
        Report(state, times, period);
        ReportPeer(state, TimeDeadlineLoop([] { Busy(kWorkMicroseconds); }));
    }
    platform::os::CloseHandle(timer);
}
BENCHMARK(BM_PacingTimer)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PacedPresent(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return;
    }
    namespace win = platform::window;
    // The previous run's window close asked for a quit; the window thread of
    // this run would end at once on it.
    g_QuitRequested.store(false);
    auto* system = new Zant::Core::System::CWinTargetSystem(win::GetModuleHandle());
    g_WinTargetSystem = system;
    g_DelayDeleteMgr = new Zant::Core::Memory::CDelayDeleteMgr();
    GraInitParams params;
    InitGraParams(&params);
    params.staticRegionSize = 64;
    params.dynamicRegionSize = 128;
    params.renderWidth = 1280;
    params.renderHeight = 720;
    InitGra(&params);
    if (!g_GraMgr || g_GraMgr->state != 1) {
        state.SkipWithError("the device manager did not come up");
    } else {
        const auto frame = [] {
            UpdateGra();
            g_DelayDeleteMgr->update();
            g_GraMgr->present();
        };
        for (auto _ : state) {
            g_GraMgr->pacingEnabled = 1;
            Report(state, TimeFrames(frame), g_GraMgr->pacingPeriod);
            g_GraMgr->pacingEnabled = 0;
            ReportPeer(state, TimeDeadlineLoop(frame));
        }
    }
    TermGra();
    if (system->hWnd) win::PostMessage(system->hWnd, win::kWmDestroy, 0, 0);
    delete system;  // joins the window thread, which still needs g_WinTargetSystem
    g_WinTargetSystem = nullptr;
    delete g_DelayDeleteMgr;
    g_DelayDeleteMgr = nullptr;
}
BENCHMARK(BM_PacedPresent)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
