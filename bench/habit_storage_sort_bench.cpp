// The habit storage's sort in the storage management screen against the
// 16,666-microsecond frame budget: the screen's update step with its sort
// pending, run frame by frame until the storage is sorted, over a storage
// that needs about 2,500 exchanges (four interleaved descending runs); the
// worst frame of each run is timed (worst_frame_us, budget_pct). Beside it
// the peer: std::sort of the same 256 entries by the same order in one go.
// The screen's figure also carries its ratio to the peer (ratio_to_peer)
// and the frames a sort took (frames).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/rules/gamefuncs/habit_storage.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/screens/itemworld/item_world_gate.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameBudgetMicros = 16666.0;

double g_PeerSortMicros = 0.0;

void FillStorage() {
    for (int32_t i = 0; i < kHabitStorageSize; ++i) {
        stcItemHabit& e = g_GameWork.g_HabitStorage[i];
        e = stcItemHabit{};
        e.habitLevel = i;
        e.habitId = static_cast<uint16_t>(1 + (i % 4) * 300 + (256 - i));
    }
}

bool Before(const stcItemHabit& a, const stcItemHabit& b) {
    const int64_t ka = a.habitId == 0 ? 1000000 : a.habitId, kb = b.habitId == 0 ? 1000000 : b.habitId;
    return ka < kb || (ka == kb && a.habitLevel > b.habitLevel);
}

void BM_PeerStdSortOf256(benchmark::State& state) {
    Clock::duration elapsed{};
    for (auto _ : state) {
        FillStorage();
        const auto start = Clock::now();
        std::sort(g_GameWork.g_HabitStorage, g_GameWork.g_HabitStorage + kHabitStorageSize, Before);
        elapsed += Clock::now() - start;
        benchmark::DoNotOptimize(g_GameWork.g_HabitStorage[0].habitId);
    }
    g_PeerSortMicros = std::chrono::duration<double, std::micro>(elapsed).count() / static_cast<double>(state.iterations());
    state.counters["sort_us"] = g_PeerSortMicros;
}
BENCHMARK(BM_PeerStdSortOf256)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_StorageSortWorstFrame(benchmark::State& state) {
    double worstTotal = 0.0;
    int32_t frames = 0;
    for (auto _ : state) {
        FillStorage();
        stcSubscreenMenuState s{};
        gResetSubscreenMenu(&s);
        s.subscreen = 6;
        s.entryPhase = 1;
        double worst = 0.0;
        frames = 0;
        while (s.entryPhase == 1 && frames < 100) {
            const auto start = Clock::now();
            gHabitStorageManageUpdate(&s);
            worst = std::max(worst, std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            ++frames;
        }
        if (s.entryPhase != 0) state.SkipWithError("the sort did not finish");
        worstTotal += worst;
    }
    const double micros = worstTotal / static_cast<double>(state.iterations());
    state.counters["worst_frame_us"] = micros;
    state.counters["budget_pct"] = 100.0 * micros / kFrameBudgetMicros;
    state.counters["frames"] = frames;
    if (g_PeerSortMicros > 0.0) state.counters["ratio_to_peer"] = micros / g_PeerSortMicros;
}
BENCHMARK(BM_StorageSortWorstFrame)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace
