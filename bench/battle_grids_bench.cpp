// Two battle-map rebuilds against the frame budget (16.7 ms at 60 frames a
// second), each beside a plain loop over plain records that does the same
// work: the object-cell grids rebuilt from all 162 units (a third of them
// fighters, the rest objects, some stacked), and the cell markers of a
// fully marked 80 x 80 map set again and rebuilt for drawing. `frame_share`
// is the project's median time per call over the frame budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/field/unit/battle_cell_units.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/field/cells/battle_cell_grids.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"

namespace {

// Each benchmark hands bench::CompareCallsInFrame a project call and a plain counterpart. For the
// grids, SetUpUnits writes one arrangement twice, into the global battle units and into PlainUnit
// records, and copies the stand heights, so both sides start from equal input. The markers need no
// units, as both sides derive them from the coordinates. The project side works on globals, so
// each benchmark resets what it used before it returns.
constexpr int kCells = 80;
constexpr int kUnits = kBattleUnitCount;

// top is the y of the unit's upper edge. Heights grow toward negative y, so the smaller top is the
// higher one.
struct PlainUnit {
    bool active, object;
    int cx, cz, carriedBy;
    float top;
};

// Cells are indexed z * 80 + x here, while PlainMarkers uses x * 80 + z.
struct PlainGrids {
    uint8_t fighters[kCells * kCells], objects[kCells * kCells];
    float topHeight[kCells * kCells];
    int16_t topObject[kCells * kCells];
    int16_t stand[kCells * kCells];
};

// Every third unit a fighter, the rest objects; every fifth object stands
// on the one before it. All on a flat map at -24.
void SetUpUnits(std::vector<stcCharaRecord>& records, std::vector<PlainUnit>& plain, PlainGrids& grids) {
    g_HexMap.mReset();
    g_HexMap.m_width = g_HexMap.m_height = kHexMapMaxCells;
    for (int cz = 0; cz < kHexMapMaxCells; ++cz)
        for (int cx = 0; cx < kHexMapMaxCells; ++cx) g_HexMap.mSetCellHeight(cx, cz, -24.0f);
    for (int i = 0; i < kUnits; ++i) {
        stcCharaRecord& r = records[size_t(i)];
        r.mClear();
        r.inUse = 1;
        const bool fighter = i % 3 == 0;
        // classGroup and classFamily are classId divided by 100 and by 10 (5110 gives 51 and 511),
        // so change the three together.
        r.classId = fighter ? 1010 : 5110;
        r.classGroup = fighter ? 10 : 51;
        r.classFamily = fighter ? 101 : 511;
        r.hp = r.stat[0] = 1;
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = &r;
        u.mActive = u.mPresent = u.mVisible = 1;
        u.mUnitIndex = static_cast<int16_t>(i);
        u.mFootprintCount = 1;
        u.mFootprint[0] = {0, 0};
        u.mClassHeight = 12.0f;
        // i - 1 is never a multiple of five here, so a carrier is never itself carried and stacks
        // stay two high. The carrier may be a fighter: 10 stands on 9, 5 on object 4.
        const bool stacked = !fighter && i % 5 == 0;
        const int base = stacked ? i - 1 : i;
        const int cx = (base * 7) % kHexMapMaxCells, cz = (base * 13) % kHexMapMaxCells;
        // A stacked unit stands one class height above its carrier: -24 - 12 = -36, which puts its
        // top at -48.
        u.mSetPosition(12.0f * float(cx) + 6.0f, stacked ? -36.0f : -24.0f, 12.0f * float(cz) + 6.0f);
        u.mGroundY = u.mPos[1];
        u.mCellX = static_cast<int16_t>(cx);
        u.mCellZ = static_cast<int16_t>(cz);
        u.mCarriedBy = static_cast<int16_t>(stacked ? i - 1 : -1);
        u.mCarrying = -1;
        plain[size_t(i)] = {true, !fighter, cx, cz, u.mCarriedBy, u.mPos[1] - u.mClassHeight};
    }
    // Completes the link from the carrier's side: unit 5 has mCarriedBy 4, so unit 4 gets
    // mCarrying 5.
    for (int i = 0; i < kUnits; ++i)
        if (g_BattleUnits[i].mCarriedBy >= 0) g_BattleUnits[g_BattleUnits[i].mCarriedBy].mCarrying = int16_t(i);
    gInstallUnitStandHeights();
    gBuildCellHeightGrid(false);
    // The copy has to follow the build, and it is taken once, so the peer's timed calls only read
    // it.
    std::memcpy(grids.stand, g_CellStandHeight, sizeof grids.stand);
}

// The units point into the caller's records vector, so this must run before that vector is
// destroyed.
void TearDownUnits() {
    for (clsCharacter& u : g_BattleUnits) {
        u.mActive = 0;
        u.mRecord = nullptr;
        u.mCarriedBy = u.mCarrying = -1;
    }
    gSetUnitTopsSource(nullptr);
    g_HexMap.mReset();
}

// One pass over the units per object cell for its counts, then the highest
// object per cell in one pass.
void PlainReachCounts(const std::vector<PlainUnit>& units, PlainGrids& g) {
    std::memset(g.fighters, 255, sizeof g.fighters);
    std::memset(g.objects, 255, sizeof g.objects);
    for (float& h : g.topHeight) h = 0.0f;
    for (int16_t& t : g.topObject) t = 0;
    for (const PlainUnit& u : units) {
        if (!u.active) continue;
        const int c = u.cz * kCells + u.cx;
        if (!u.object) {
            // Marks the cell as holding a fighter. The last pass leaves -1 alone, so no object is
            // chosen there, whatever the order of the units.
            g.topObject[c] = -1;
            continue;
        }
        int fighters = 0, objects = 0;
        float top = 0.0f;
        for (const PlainUnit& o : units) {
            if (!o.active || o.cx != u.cx || o.cz != u.cz) continue;
            // Comes before the carried test on purpose: a carried unit raises the top but is not
            // counted. A lone fighter carrying one object gives 1 fighter, 0 objects and top -48.
            if (o.top < top) top = o.top;
            if (o.carriedBy >= 0) continue;
            ++(o.object ? objects : fighters);
        }
        g.fighters[c] = static_cast<uint8_t>(fighters);
        g.objects[c] = static_cast<uint8_t>(objects);
        g.topHeight[c] = top;
    }
    float best[kCells * kCells] = {};
    int16_t chosen[kCells * kCells];
    // Filling with 0xFF bytes makes each int16_t -1, meaning no object chosen.
    std::memset(chosen, 0xFF, sizeof chosen);
    for (size_t i = 0; i < units.size(); ++i) {
        const PlainUnit& u = units[i];
        const int c = u.cz * kCells + u.cx;
        // The strict comparison keeps the lowest index among equal tops, and a top at 0 or below
        // ground level zero is never chosen.
        if (u.active && u.object && u.top < best[c]) best[c] = u.top, chosen[c] = static_cast<int16_t>(i);
    }
    for (int c = 0; c < kCells * kCells; ++c)
        if (g.topObject[c] != -1) g.topObject[c] = g.stand[c] == 0 ? -1 : chosen[c];
}

struct PlainMarkers {
    uint8_t x[6400], z[6400], kind[6400], grid[6400];
    int count, drawCount;
};

void PlainSetMarkers(PlainMarkers& m) {
    std::memset(m.grid, 255, sizeof m.grid);
    m.count = 0;
    for (int x = 0; x < kCells; ++x) {
        for (int z = 0; z < kCells; ++z) {
            const int c = x * kCells + z;
            m.x[m.count] = uint8_t(x), m.z[m.count] = uint8_t(z), m.kind[m.count] = uint8_t((x + z) % 9);
            // The increment comes last, so kind is read from the entry just written. After the
            // loops count is 6400, exactly the array size.
            m.grid[c] = m.kind[m.count++];
        }
    }
    m.drawCount = 6 * m.count;
}

void ProjectSetMarkers() {
    // Clearing first makes every timed call start from no markers.
    gClearCellMarkers();
    for (int x = 0; x < kCells; ++x)
        for (int z = 0; z < kCells; ++z) gSetCellMarker(x, z, uint8_t((x + z) % 9));
    gRebuildCellMarkers();
}

void BuildReachCountGrids(benchmark::State& state) {
    std::vector<stcCharaRecord> records(kUnits);
    std::vector<PlainUnit> plain(kUnits);
    auto grids = std::make_unique<PlainGrids>();
    SetUpUnits(records, plain, *grids);
    bench::CompareCallsInFrame(state, 10, [] { gBuildReachCountGrids(); },
            [&] {
                PlainReachCounts(plain, *grids);
                // Keeps the compiler from dropping the peer's writes, which nothing else reads.
                benchmark::DoNotOptimize(grids.get());
            });
    TearDownUnits();
}

void RebuildCellMarkers(benchmark::State& state) {
    auto plain = std::make_unique<PlainMarkers>();
    bench::CompareCallsInFrame(state, 10, ProjectSetMarkers, [&] {
        PlainSetMarkers(*plain);
        benchmark::DoNotOptimize(plain.get());
    });
    gClearCellMarkers();
}

BENCHMARK(BuildReachCountGrids)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RebuildCellMarkers)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
