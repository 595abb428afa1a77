// Sorting a full warehouse (999 items, shuffled) in one frame of the bag and
// warehouse screen against the 16,666-microsecond frame budget: the
// screen's step with its sort requested (the sort of the item rules over the
// whole list, then the screen's drawing). Beside it the peer: what a
// programmer would write without the screen, the 999 keys computed once and
// the records ordered by std::stable_sort over an index and copied back.
// Each reports the wall time per frame (step_us) and its share of the
// budget (budget_pct); the screen also its ratio to the peer
// (ratio_to_peer). The warehouse is shuffled again before every frame,
// outside the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <vector>

#include "game/add/pc/bag_warehouse_screen.h"
#include "game/add/pc/field_menu_flow.h"
#include "game/add/pc/game_main.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/item_sort.h"

namespace {

using Clock = std::chrono::steady_clock;

double g_PeerMicros = 0.0;

double Report(benchmark::State& state, Clock::duration elapsed) {
    const double iterations = static_cast<double>(state.iterations());
    if (iterations == 0) return 0.0;
    const double micros = std::chrono::duration<double, std::micro>(elapsed).count() / iterations;
    state.counters["step_us"] = micros;
    state.counters["budget_pct"] = 100.0 * micros / static_cast<double>(kGameFrameBudgetMicroseconds);
    return micros;
}

// A full warehouse in a fixed pseudo-random order of kinds, ids, rarities
// and levels.
void Shuffle(uint32_t seed) {
    uint32_t x = seed * 2654435761u + 1;
    for (stcItemWork& item : g_GameWork.warehouse) {
        x = x * 1664525u + 1013904223u;
        item.mClear();
        item.itemId = static_cast<uint16_t>(1 + (x >> 8) % 5000);
        item.kind = static_cast<uint8_t>((x >> 4) % 30);
        item.rarity = static_cast<uint8_t>(x >> 24);
        item.level = static_cast<int16_t>((x >> 12) % 100);
    }
    g_GameWork.g_ItemListCounts[1] = 999;
    g_GameWork.itemSortMode = static_cast<int32_t>(seed % 5);
}

void BM_PeerStableSort(benchmark::State& state) {
    static std::vector<stcItemWork> sorted(999);
    Clock::duration elapsed{};
    uint32_t seed = 0;
    for (auto _ : state) {
        Shuffle(++seed);
        const auto start = Clock::now();
        int32_t keys[999];
        int32_t order[999];
        for (int32_t i = 0; i < 999; ++i) keys[i] = gGetItemSortKey(&g_GameWork.warehouse[i]);
        std::iota(order, order + 999, 0);
        std::stable_sort(order, order + 999, [&](int32_t a, int32_t b) { return keys[a] < keys[b]; });
        for (int32_t i = 0; i < 999; ++i) sorted[i] = g_GameWork.warehouse[order[i]];
        for (int32_t i = 0; i < 999; ++i) g_GameWork.warehouse[i] = sorted[i];
        elapsed += Clock::now() - start;
        benchmark::DoNotOptimize(g_GameWork.warehouse[0].itemId);
    }
    g_PeerMicros = Report(state, elapsed);
}
BENCHMARK(BM_PeerStableSort)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_BagScreenSortFrame(benchmark::State& state) {
    Clock::duration elapsed{};
    uint32_t seed = 0;
    for (auto _ : state) {
        Shuffle(++seed);
        g_FieldMenuState = {};
        g_FieldMenuState.mState = FIELD_MENU_BAG;
        g_FieldMenuState.mColumn = 1;
        g_FieldMenuState.mSorting = 1;
        const auto start = Clock::now();
        gBagWarehouseScreen();
        elapsed += Clock::now() - start;
        if (g_FieldMenuState.mSorting != 0) state.SkipWithError("the sort did not finish in its frame");
        benchmark::DoNotOptimize(g_GameWork.warehouse[0].itemId);
    }
    const double micros = Report(state, elapsed);
    if (g_PeerMicros > 0.0) state.counters["ratio_to_peer"] = micros / g_PeerMicros;
}
BENCHMARK(BM_BagScreenSortFrame)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

