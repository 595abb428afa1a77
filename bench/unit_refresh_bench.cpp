// Refreshing every unit on a full battle map (gRefreshAllUnits: the
// situational bonus, the recalculation with the battle flag, the throw range
// and the map areas of each of the 162 units on an 80 x 80 map) against one
// frame (16,667 microseconds). The counter `ratio` is the median time over
// the frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/rules/character/chara_exp.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_recalc.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_refresh.h"
#include "game/rt560e/rules/gamefuncs/game_rules.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"

namespace {

// The time budget is one frame at 60 frames a second, about 16.67 ms; the ratio divides by it.
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kCells = 80;

// A fighter with four items, six committees and a few statuses.
void Fighter(stcCharaRecord& r, int seed) {
    r.mClear();
    r.inUse = 1;
    r.classId = 1010;
    r.classFamily = 101;
    r.classGroup = 10;
    r.origin = static_cast<uint8_t>(seed % 2);
    // Levels run from 30 to 89 and repeat after 60 seeds; seed 61 gives 31.
    r.level = static_cast<int16_t>(30 + seed % 60);
    r.hp = r.sp = 400;
    r.linkPartner[0] = r.linkPartner[1] = -1;
    for (int i = 0; i < 8; ++i) {
        // Only the upper eight entries are filled here, and the seed makes units differ: seed 0
        // gives 250 to 327.
        r.stat[8 + i] = 250 + 11 * i + seed;
        r.classValues[8 + i] = 100;
        r.masteryExp[i] = 3000;
    }
    for (int s = 0; s < 4; ++s) {
        stcItemWork& item = r.equip[s];
        item.itemId = static_cast<uint16_t>(101 + s);
        item.kind = static_cast<uint8_t>(s == 0 ? 1 : 9);
        item.habitSlots = 4;
        for (int h = 0; h < 4; ++h) {
            // Each of the sixteen habits gets its own id, 21 to 36: item 2, habit 3 gives 21 + 11
            // = 32.
            item.habit[h].habitId = static_cast<uint16_t>(21 + (s * 4 + h) % 46);
            item.habit[h].habitLevel = 3;
        }
        for (int j = 0; j < 8; ++j) item.stat[j] = 30 + j;
    }
    r.pairCount = 6;
    for (int p = 0; p < 6; ++p) {
        r.pairKey[p] = static_cast<uint8_t>(10 + p);
        r.pairPartner[p] = 255;
    }
    // Entry 0 stays as mClear left it.
    for (int k = 1; k <= 8; ++k) {
        r.statusValue[k] = 4;
        r.statusTurns[k] = 2;
    }
}

void BM_RefreshAllUnits(benchmark::State& state) {
    gBuildExpTable();
    g_RecalcCharacterHook = gRecalcCharacterSteps;
    g_HexMap.mReset();
    g_HexMap.m_width = g_HexMap.m_height = kHexMapMaxCells;
    gClearCellMarkers();
    for (int cz = 0; cz < kCells; ++cz)
        for (int cx = 0; cx < kCells; ++cx) g_HexMap.mSetCellHeight(cx, cz, -24.0f);
    // Static, because the library may call this function several times while it settles the
    // iteration count. The vector is never resized, so the record pointers the units take below
    // stay valid.
    static std::vector<stcCharaRecord> records(kBattleUnitCount);
    for (int i = 0; i < kBattleUnitCount; ++i) {
        Fighter(records[size_t(i)], i);
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = &records[size_t(i)];
        u.mActive = 1;
        u.mPresent = 1;
        u.mUnitIndex = static_cast<int16_t>(i);
        u.mSide = static_cast<uint8_t>(i % 2);
        u.mFootprintCount = 1;
        u.mFootprint[0] = {0, 0};
        // Both steps repeat after 80 units, so unit 80 stands on the cell of unit 0.
        const int cx = (i * 7) % kCells, cz = (i * 13) % kCells;
        // Cells are 12 units wide and the 6 puts the unit mid-cell: unit 1 is on cell (7, 13), at
        // x 90 and z 162. The height matches the one given to the cells above.
        u.mSetPosition(12.0f * float(cx) + 6.0f, -24.0f, 12.0f * float(cz) + 6.0f);
        u.mCellX = static_cast<int16_t>(cx);
        u.mCellZ = static_cast<int16_t>(cz);
        // Zero would be a valid unit index, so no carrier and no load is -1.
        u.mCarriedBy = u.mCarrying = -1;
    }
    std::vector<double> times;
    // Nothing is reset between iterations: each refresh starts from what the last one left.
    for (auto _ : state) {
        const double seconds = bench::TimeTurn([] {
            gRefreshAllUnits(0, false);
            benchmark::DoNotOptimize(g_BattleUnits[kBattleUnitCount - 1].mThrowRange);
        });
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    const double median = bench::Median(times);
    // Seconds become nanoseconds here. The peer is the frame budget, not a second implementation,
    // so a ratio below 1 fits in a frame: 4 ms gives 0.24.
    state.counters["project_ns"] = median * 1e9;
    state.counters["peer_ns"] = kFrameSeconds * 1e9;
    state.counters["ratio"] = median / kFrameSeconds;
    // The units, map and hook are globals, so they are put back for whatever runs next in this
    // process.
    for (clsCharacter& u : g_BattleUnits) {
        u.mActive = 0;
        u.mRecord = nullptr;
    }
    g_HexMap.mReset();
    g_RecalcCharacterHook = nullptr;
}
// Manual time makes the library use the seconds passed to SetIterationTime.
BENCHMARK(BM_RefreshAllUnits)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
