// The colour variant facility's list build against the 16,666-microsecond
// frame budget: a full roster of 64 characters (humanoids and monsters of
// families with unlocked classes) and 294 unlocked-class rows of distinct
// families, built frame by frame at the build's per-frame limits (65
// characters, 181 rows); the worst frame of each build is timed
// (worst_frame_us, budget_pct, frames). Beside it the peer: one plain pass
// over the same roster and rows testing the same colour flags, no lists.
// The build's figure carries its ratio to the peer (ratio_to_peer).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/facility/colour_variant.h"
#include "game/rt560e/screens/facility/services/colour_flags.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameBudgetMicros = 16666.0;
double g_PeerMicros = 0.0;

void FillWork() {
    g_GameWork.rosterCount = 64;
    for (int32_t i = 0; i < 64; ++i) {
        stcCharaRecord& c = g_GameWork.roster[i];
        c.hp = 100;
        c.classId = static_cast<uint16_t>(i % 2 == 0 ? 10 + 10 * i : 1010 + 10 * (i % 30));
        c.classFamily = static_cast<int16_t>(c.classId / 10);
    }
    for (int32_t b = 0; b < kUnlockedClassRows; ++b) {
        const int32_t id = b < 30 ? 1010 + 10 * b : (b < 59 ? 2010 + 10 * (b - 30) : 3000 + 10 * b);
        g_GameWork.unlockedClasses[b].classId = static_cast<uint16_t>(id);
    }
    for (int32_t f = 6700; f < 7400; f += 3) gSetGameFlag(f);
}

void BM_PeerPlainFlagPass(benchmark::State& state) {
    FillWork();
    Clock::duration elapsed{};
    for (auto _ : state) {
        const auto start = Clock::now();
        int32_t owned = 0;
        for (int32_t i = 0; i < 64; ++i) {
            for (int32_t v = 0; v < 9; ++v) owned += gIsColourOwned(g_GameWork.roster[i].classId, uint32_t(v));
        }
        for (int32_t b = 0; b < kUnlockedClassRows; ++b) {
            for (int32_t v = 6; v <= 8; ++v) owned += gIsColourOwned(g_GameWork.unlockedClasses[b].classId, uint32_t(v));
        }
        elapsed += Clock::now() - start;
        benchmark::DoNotOptimize(owned);
    }
    g_PeerMicros = std::chrono::duration<double, std::micro>(elapsed).count() / static_cast<double>(state.iterations());
    state.counters["pass_us"] = g_PeerMicros;
}
BENCHMARK(BM_PeerPlainFlagPass)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_ColourListBuildWorstFrame(benchmark::State& state) {
    FillWork();
    double worstTotal = 0.0;
    int32_t frames = 0;
    for (auto _ : state) {
        g_ColourVariant.mPhase = 0;
        double worst = 0.0;
        frames = 0;
        int32_t result = -1;
        while (result == -1 && frames < 20) {
            const auto start = Clock::now();
            result = gBuildColourLists();
            worst = std::max(worst, std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            ++frames;
        }
        if (result == -1) state.SkipWithError("the build did not finish");
        worstTotal += worst;
        benchmark::DoNotOptimize(g_ColourVariant.mSaleCount);
    }
    const double micros = worstTotal / static_cast<double>(state.iterations());
    state.counters["worst_frame_us"] = micros;
    state.counters["budget_pct"] = 100.0 * micros / kFrameBudgetMicros;
    state.counters["frames"] = frames;
    if (g_PeerMicros > 0.0) state.counters["ratio_to_peer"] = micros / g_PeerMicros;
}
BENCHMARK(BM_ColourListBuildWorstFrame)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
