// The cell grids after a change on a battle map of 80 x 80 cells with all 162
// units standing: the area effect table rebuilt from the geo symbols, and
// the stand-height grid built over terrain and object tops; each beside a
// plain loop over plain records that does the same work (the heights by one
// pass over the units and one over the cells).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_cell_grid.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"

namespace {

// Both sides index cells as cz * kCells + cx, and a cell is 12 world units wide, so the map spans
// 960 units a side.
constexpr int kCells = 80;
constexpr int kUnits = kBattleUnitCount;

struct PlainUnit {
    bool active;
    int variant;
    float x, y, z, height;
    int carriedBy, carrying;
};

// Held on the heap by Run and zeroed there by make_unique; the cell arrays run row by row along x.
struct PlainMap {
    float ground[kCells * kCells];
    int colour[kCells * kCells];
    int16_t stand[kCells * kCells];
    uint8_t table[kMapAreaCount][kGeoEffectKinds];
    int16_t colourCells[9];
    int firstFree, coloursPresent;
};

// Every third unit carries the next one: 54 towers of two beside 54 single
// units, spread over the map; a colour on every fourth row of cells.
void SetUp(std::vector<stcCharaRecord>& records, std::vector<PlainUnit>& plain, PlainMap& map) {
    // The largest map the terrain holds; the peer's grid keeps all 80 x 80.
    g_HexMap.mReset();
    g_HexMap.m_width = g_HexMap.m_height = kHexMapMaxCells;
    gClearCellMarkers();
    for (int cz = 0; cz < kCells; ++cz) {
        for (int cx = 0; cx < kCells; ++cx) {
            // Five ground levels from -24 to -72, lower values being higher up: cell (3, 4) gives
            // 7 % 5 = 2, so -48. None is 0, which PlainOccupancy takes as a cell nobody can stand
            // on.
            const float h = -24.0f - static_cast<float>((cx + cz) % 5) * 12.0f;
            g_HexMap.mSetCellHeight(cx, cz, h);
            map.ground[cz * kCells + cx] = h;
            map.colour[cz * kCells + cx] = cz % 4 == 0 ? 1 + cx % 8 : 0;
            if (map.colour[cz * kCells + cx] != 0) gSetCellMarker(cx, cz, static_cast<uint8_t>(map.colour[cz * kCells + cx]));
        }
    }
    for (int i = 0; i < kUnits; ++i) {
        stcCharaRecord& r = records[size_t(i)];
        r.mClear();
        r.inUse = 1;
        r.classId = 5110;
        r.classGroup = 51;
        r.classFamily = 511;
        r.hp = 1;
        r.stat[0] = 1;
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = &r;
        u.mActive = 1;
        u.mPresent = 1;
        u.mVisible = 1;
        u.mUnitIndex = static_cast<int16_t>(i);
        u.mFootprintCount = 1;
        u.mFootprint[0] = {0, 0};
        u.mClassHeight = 12.0f;
        // Variants run from 1 to 81 and then repeat, so two units share each one.
        u.mObjectVariant = static_cast<int16_t>(1 + i % 81);
        // In each group of three the first carries the second and the third stands alone. A
        // carried unit takes its carrier's cell, 12 higher: unit 3 stands in cell (21, 39) at -24
        // and unit 4 in the same cell at -36. Cells repeat every 80 numbers, so unit 83 lands
        // there too.
        const bool carried = i % 3 == 1;
        const int base = carried ? i - 1 : i;
        const int cx = (base * 7) % kCells, cz = (base * 13) % kCells;
        const float ground = map.ground[cz * kCells + cx];
        u.mSetPosition(12.0f * float(cx) + 6.0f, carried ? ground - 12.0f : ground, 12.0f * float(cz) + 6.0f);
        u.mGroundY = u.mPos[1];
        u.mCellX = static_cast<int16_t>(cx);
        u.mCellZ = static_cast<int16_t>(cz);
        u.mCarriedBy = static_cast<int16_t>(carried ? i - 1 : -1);
        u.mCarrying = static_cast<int16_t>(i % 3 == 0 ? i + 1 : -1);
        plain[size_t(i)] = {true, u.mObjectVariant, u.mPos[0], u.mPos[1], u.mPos[2], 12.0f, u.mCarriedBy, u.mCarrying};
    }
    gInstallUnitStandHeights();
    gBuildCellHeightGrid(false);
    // The copy has to follow the grid build. The occupancy benchmark never runs PlainHeights, so
    // without these heights its peer would find 0 in each cell and skip all the units.
    std::memcpy(map.stand, g_CellStandHeight, sizeof map.stand);
}

// The global units point into Run's local records, so those pointers must be cleared before Run
// returns.
void TearDown() {
    for (clsCharacter& u : g_BattleUnits) {
        u.mActive = 0;
        u.mRecord = nullptr;
        u.mCarriedBy = u.mCarrying = -1;
    }
    gSetUnitTopsSource(nullptr);
    g_HexMap.mReset();
    gClearCellMarkers();
}

// Negative positions are caught first because the cast truncates toward zero: -5 / 12 would become
// cell 0. The upper bound is left to the callers.
int CellOf(float v) { return v < 0.0f ? -1 : static_cast<int>(v / 12.0f); }

void PlainOccupancy(const std::vector<PlainUnit>& units, PlainMap& map) {
    std::memset(map.table, 0, sizeof map.table);
    for (const PlainUnit& u : units) {
        if (!u.active || u.variant < 1 || u.variant > kGeoEffectKinds) continue;
        // A carried unit counts in the cell of the lowest unit of its tower. The walk ends only at
        // a carriedBy below 0, so the links must not form a loop.
        const PlainUnit* p = &u;
        while (p->carriedBy >= 0) p = &units[size_t(p->carriedBy)];
        const int cx = CellOf(p->x), cz = CellOf(p->z);
        if (cx < 0 || cz < 0 || cx >= kCells || cz >= kCells || map.stand[cz * kCells + cx] == 0) continue;
        const int colour = map.colour[cz * kCells + cx];
        // Cells of one colour share areas 1 to 8, while an uncoloured cell has an area of its own
        // from 9 up: cell (21, 39) gives 9 + 21 + 3120 = 3150. The last cell gives 6408, which
        // kMapAreaCount must exceed.
        const int area = colour > 0 ? colour : 9 + cx + cz * kCells;
        ++map.table[area][u.variant - 1];
    }
    std::memset(map.colourCells, 0, sizeof map.colourCells);
    for (int i = 0; i < kCells * kCells; ++i)
        if (map.stand[i] != 0 && map.colour[i] > 0 && map.colour[i] < 9) ++map.colourCells[map.colour[i]];
    for (int a = 0; a < kMapAreaCount; ++a) {
        int sum = 0;
        for (int k = 0; k < kGeoEffectKinds; ++k) sum += map.table[a][k];
        if (sum == 0) {
            map.firstFree = a;
            break;
        }
    }
    map.coloursPresent = 0;
    for (int16_t c : map.colourCells) map.coloursPresent += c > 0;
}

// Each standing unit lowers its cell's top once; then every cell takes the
// lower of its top and its ground.
void PlainHeights(const std::vector<PlainUnit>& units, PlainMap& map) {
    // A top of 0 means no unit; as all the ground here is below 0, such a cell falls back to its
    // ground.
    float top[kCells * kCells] = {};
    for (const PlainUnit& u : units) {
        if (!u.active || u.carriedBy >= 0) continue;
        const int cx = CellOf(u.x), cz = CellOf(u.z);
        if (cx < 0 || cz < 0 || cx >= kCells || cz >= kCells) continue;
        float& t = top[cz * kCells + cx];
        // Keeping the minimum lets several units share a cell in any order. Unit 3 on ground -24
        // with height 12 gives a top of -36, which then wins over the ground.
        if (u.y - u.height < t) t = u.y - u.height;
    }
    for (int i = 0; i < kCells * kCells; ++i) {
        const float g = map.ground[i];
        map.stand[i] = static_cast<int16_t>(top[i] < g ? top[i] : g);
    }
}

// Set-up and teardown stay outside the timed lambdas. Both steps rebuild their results from
// unchanged inputs, so repeated calls do the same work.
template <class Project, class Peer>
void Run(benchmark::State& state, Project projectStep, Peer peerStep) {
    std::vector<stcCharaRecord> records(kUnits);
    std::vector<PlainUnit> plain(kUnits);
    auto map = std::make_unique<PlainMap>();
    SetUp(records, plain, *map);
    // Also handed to CompareTurns, which divides by it to get the time per call; the loops and
    // that argument must agree.
    constexpr int kCallsPerTurn = 10;
    auto project = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCallsPerTurn; ++i) {
            projectStep();
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto peer = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCallsPerTurn; ++i) {
            peerStep(plain, *map);
            // Letting the map's address escape makes ClobberMemory treat its contents as read, so
            // the peer's writes can't be optimised away.
            benchmark::DoNotOptimize(map.get());
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bench::CompareTurns(state, project, peer, kCallsPerTurn);
    TearDown();
}

void RebuildCellOccupancy(benchmark::State& state) { Run(state, [] { gRebuildCellOccupancy(); }, PlainOccupancy); }

void BuildCellHeightGrid(benchmark::State& state) {
    Run(state, [] { gBuildCellHeightGrid(false); }, PlainHeights);
}

// Manual time is needed because CompareTurns reports only the project's share of each iteration;
// the ordinary clock would add the peer's turn.
BENCHMARK(RebuildCellOccupancy)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildCellHeightGrid)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
