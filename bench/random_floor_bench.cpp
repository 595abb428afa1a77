// Random floors: one floor build (start marker, gimmicks, the set-up with
// its enemies on a 70 x 70 map whose inner 22 x 22 cells are open) against
// the 16.6 ms frame budget, beside the same number of enemies put on random
// free cells of a plain array; and the gimmicks' reach search beside a plain
// breadth-first search of the same depth over the same grid. Prints the
// ratios and the floor build's share of the frame budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_spawn.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/flows/placement/floor_markers.h"
#include "game/rt560e/flows/placement/floor_setup.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/field/randommap/reach_checks.h"
#include "tests/fixtures/database_rows.h"

namespace {

// Both benchmarks first call SetUpFloor, which fills the global hex map and binds the class and
// enemy tables, then hand two timed lambdas, project and peer, to bench::CompareTurns. The
// project's side works through game globals, so BuildFloor wipes the last floor's state before
// placing anything. FloorBuild's two sides are linked: the peer places as many units as the
// project's latest build left active. ReachSearch gives both searches the same start and goal
// cells on the same map.
constexpr double kFrameBudget = 1.0 / 60.0;
constexpr int32_t kSize = 70;

// These live at file scope so that the bytes passed to gBindDataBase still exist after SetUpFloor
// returns.
std::vector<uint8_t> g_Classes, g_Enemies;

// Must run before either benchmark times anything: BuildFloor, gCellDistanceReach and PlainReach
// all work on the map it fills.
void SetUpFloor() {
    g_HexMap.mReset();
    g_HexMap.m_width = g_HexMap.m_height = kSize;
    for (int32_t x = 0; x < kSize; ++x) {
        for (int32_t z = 0; z < kSize; ++z) {
            // Open cells run from 24 to 45 on both axes, 484 in all. They get attribute 0 and
            // height -24, the others attribute 1 and height 0. PlainFloor repeats this range as
            // its own numbers, so change both together.
            const bool open = x >= 24 && z >= 24 && x < 46 && z < 46;
            g_HexMap.mSetCellAttr(x, z, open ? 0 : 1);
            g_HexMap.mSetCellHeight(x, z, open ? -24.0f : 0.0f);
        }
    }
    // Comes after the loops because the grid is built from the finished cells.
    gBuildCellHeightGrid(false);
    fixtures::RowBytes row = fixtures::ClassRow(1010, 1010, 0, 0);
    g_Classes = fixtures::MakePlainMember({row});
    gBindDataBase(&g_CharacterDat, g_Classes.data(), g_Classes.size(), "char.dat");
    std::vector<fixtures::RowBytes> enemies;
    // All nine enemy kinds carry 1010, the number given to the single class row above.
    for (uint8_t kind = 1; kind <= 9; ++kind) enemies.push_back(fixtures::EnemyRow(kind, 1010, 1));
    g_Enemies = fixtures::MakePlainMember(enemies);
    gBindDataBase(&g_RandomDungeonEnemyData, g_Enemies.data(), g_Enemies.size(), "enemies");
    gSetGameFlag(3431);
    g_GameWork.g_MapType = 3;
    g_GameWork.randomFloorLevel = 23;
}

// Builds one floor from an empty state and returns the set-up's result, or 0 when the start marker
// or the extra gimmick is not placed.
int32_t BuildFloor(stcItemWork* item) {
    gReleaseBattleUnits(0);
    gClearRandomFloorPicks();
    // Without this, cells taken by the previous turn's floor would still count as taken.
    std::memset(g_HexMap.m_cellTaken, 0, sizeof g_HexMap.m_cellTaken);
    g_MapGimmicks.mClear();
    // Set after mClear so that the clear cannot undo the request.
    g_MapGimmicks.mFloorRequests[0] = 1;
    stcFloorPlaceTry t;
    // The extra gimmick is tried only once the start marker has succeeded, and both share the same
    // try record.
    if (gPlaceFloorStartMarker(&t) != 1 || gPlaceFloorExtraGimmick(&t) != 1) return 0;
    return gSetupRandomFloor(item, 23);
}

// The peer: as many units put on random free cells of a plain grid.
int32_t PlainFloor(std::mt19937& rng, int32_t count) {
    static uint8_t taken[kSize][kSize];
    std::memset(taken, 0, sizeof taken);
    int32_t placed = 0;
    std::uniform_int_distribution<int32_t> cell(24, 45);
    // A taken cell costs a try and places nothing. The cap of 10,000 tries ends the loop even when
    // count exceeds the 484 cells, in which case fewer units than asked are returned.
    for (int32_t tries = 0; placed < count && tries < 10000; ++tries) {
        const int32_t x = cell(rng), z = cell(rng);
        if (taken[x][z] != 0) continue;
        taken[x][z] = 1;
        ++placed;
    }
    return placed;
}

void FloorBuild(benchmark::State& state) {
    SetUpFloor();
    stcItemWork item;
    std::mt19937 rng(5);
    // Written by the project lambda and read by the peer lambda, so both must capture it by
    // reference.
    int32_t enemies = 0;
    using Clock = std::chrono::steady_clock;
    bench::CompareTurns(
        state,
        [&] {
            const auto start = Clock::now();
            benchmark::DoNotOptimize(BuildFloor(&item));
            enemies = 0;
            // Counts every active unit, and does so inside the timed stretch.
            for (const clsCharacter& u : g_BattleUnits) enemies += u.mActive != 0 ? 1 : 0;
            return std::chrono::duration<double>(Clock::now() - start).count();
        },
        [&] {
            const auto start = Clock::now();
            benchmark::DoNotOptimize(PlainFloor(rng, enemies));
            return std::chrono::duration<double>(Clock::now() - start).count();
        },
        1);
    // Reads project_ns, so it has to follow CompareTurns. A build of 1,000,000 ns is 0.001 s, a
    // share of 0.06.
    state.counters["budget_share"] = state.counters["project_ns"] * 1e-9 / kFrameBudget;
    state.counters["units"] = enemies;
    // Leaves no units of the last floor standing for the benchmark that runs next.
    gReleaseBattleUnits(0);
}

// The peer: a plain breadth-first search of depth 60 from A to B over the
// same open cells.
bool PlainReach(int32_t ax, int32_t az, int32_t bx, int32_t bz) {
    static int16_t depth[kSize][kSize];
    // Filling each byte with 0xff makes every int16_t -1, the mark for a cell not yet visited.
    std::memset(depth, -1, sizeof depth);
    std::deque<std::pair<int32_t, int32_t>> queue;
    queue.push_back({ax, az});
    depth[ax][az] = 0;
    while (!queue.empty()) {
        const auto [x, z] = queue.front();
        queue.pop_front();
        if (x == bx && z == bz) return true;
        // The goal test comes first, so a goal exactly 60 steps away is still found; cells at that
        // depth are just not expanded.
        if (depth[x][z] >= 60) continue;
        const int32_t next[4][2] = {{x + 1, z}, {x - 1, z}, {x, z + 1}, {x, z - 1}};
        for (const auto& n : next) {
            // The range tests must stay ahead of the depth lookup, which would otherwise index
            // outside the array.
            if (n[0] < 0 || n[1] < 0 || n[0] >= kSize || n[1] >= kSize || depth[n[0]][n[1]] >= 0) continue;
            if (g_HexMap.mGetCellAttr(n[0], n[1]) != 0) continue;
            // Marked when queued, not when taken out, so no cell enters the queue twice.
            depth[n[0]][n[1]] = static_cast<int16_t>(depth[x][z] + 1);
            queue.push_back({n[0], n[1]});
        }
    }
    return false;
}

void ReachSearch(benchmark::State& state) {
    SetUpFloor();
    g_MapGimmicks.mClear();
    g_HexMap.mMinReachDistance = 0;
    static stcReachWork work;
    using Clock = std::chrono::steady_clock;
    // Starts climb from z = 25 and goals fall from z = 44, so up to 21 searches keep both ends on
    // open cells.
    constexpr int32_t kSearches = 16;
    bench::CompareTurns(
        state,
        [&] {
            const auto start = Clock::now();
            for (int32_t n = 0; n < kSearches; ++n) {
                g_HexMap.mReached[0] = 0;
                // For n = 3 this goes from (25, 28) to (44, 41), 19 + 13 = 32 steps for the peer,
                // well inside its depth of 60.
                benchmark::DoNotOptimize(gCellDistanceReach(&work, 25, 25 + n, 44, 44 - n, 20.0f, 0));
            }
            return std::chrono::duration<double>(Clock::now() - start).count();
        },
        [&] {
            const auto start = Clock::now();
            for (int32_t n = 0; n < kSearches; ++n) benchmark::DoNotOptimize(PlainReach(25, 25 + n, 44, 44 - n));
            return std::chrono::duration<double>(Clock::now() - start).count();
        },
        kSearches);
}

}  // namespace

BENCHMARK(FloorBuild)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ReachSearch)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Expands to main, so it must stay outside the unnamed namespace.
BENCHMARK_MAIN();
