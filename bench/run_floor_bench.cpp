// The population of a generated floor on an 80 x 80 map (6,400 cells
// scanned) with all 162 units standing, against the frame's 16.6 ms: the
// candidate scan alone beside the loop a competent user would write (each
// cell's five cells read, the reserved cells searched and every unit asked
// whether it stands there), and the whole population beside that loop with
// the same grid builds, geo roll and unit refresh around it. The ratio is
// project / peer; the population's time per call is its budget figure.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/geo_layout.h"
#include "game/rt560e/field/unit/unit_refresh.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/screens/field/field_residents.h"

namespace {

constexpr int kFloorBenchCells = 80;

void FloorSetUp(std::vector<stcCharaRecord>& records) {
    g_HexMap.mReset();
    g_HexMap.m_width = g_HexMap.m_height = kHexMapMaxCells;
    for (int cz = 0; cz < kFloorBenchCells; ++cz) {
        for (int cx = 0; cx < kFloorBenchCells; ++cx) g_HexMap.mSetCellHeight(cx, cz, -24.0f);
    }
    for (int i = 0; i < kBattleUnitCount; ++i) {
        stcCharaRecord& r = records[size_t(i)];
        r.mClear();
        r.inUse = 1;
        r.classId = 5110;
        r.hp = 1;
        r.stat[0] = 1;
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = &r;
        u.mActive = 1;
        u.mPresent = 1;
        u.mUnitIndex = static_cast<int16_t>(i);
        const int cx = (i * 7) % kFloorBenchCells, cz = (i * 13) % kFloorBenchCells;
        u.mSetPosition(12.0f * float(cx) + 6.0f, -24.0f, 12.0f * float(cz) + 6.0f);
        u.mCellX = static_cast<int16_t>(cx);
        u.mCellZ = static_cast<int16_t>(cz);
    }
    g_GameWork.g_ItemWorldItem.mClear();
    gBuildCellHeightGrid(false);
}

void FloorTearDown() {
    for (clsCharacter& u : g_BattleUnits) {
        u.mActive = 0;
        u.mRecord = nullptr;
    }
    g_HexMap.mReset();
}

bool PeerOpen(int x, int z) { return gGetCellStandHeight(x, z) != 0.0f && g_HexMap.mGetCellAttr(x, z) == 0; }

// The straightforward scan: every unit asked for every cell.
int PeerCandidates(std::vector<int>& out) {
    static constexpr int kReserved[12][2] = {{41, 42}, {41, 43}, {42, 43}, {41, 39}, {41, 40}, {42, 39},
                                             {43, 41}, {43, 40}, {42, 40}, {39, 41}, {40, 41}, {39, 40}};
    out.clear();
    for (int z = 0; z < kFloorBenchCells; ++z) {
        for (int x = 0; x < kFloorBenchCells; ++x) {
            if (!PeerOpen(x, z) || !PeerOpen(x + 1, z) || !PeerOpen(x - 1, z) || !PeerOpen(x, z + 1) ||
                !PeerOpen(x, z - 1)) {
                continue;
            }
            bool skip = x == 17 && z == 17;
            for (const auto& c : kReserved) skip = skip || (c[0] == x && c[1] == z);
            for (const clsCharacter& u : g_BattleUnits) {
                if (skip) break;
                skip = u.mIsActive() && static_cast<int>(u.mPos[0] / 12.0f) == x &&
                       static_cast<int>(u.mPos[2] / 12.0f) == z;
            }
            if (!skip) out.push_back(x + z * kFloorBenchCells);
        }
    }
    return static_cast<int>(out.size());
}

template <class Project, class Peer>
void FloorRun(benchmark::State& state, Project projectStep, Peer peerStep) {
    std::vector<stcCharaRecord> records(kBattleUnitCount);
    FloorSetUp(records);
    std::vector<int> peerOut;
    peerOut.reserve(kFloorCandidateCapacity);
    constexpr int kCalls = 4;
    auto timed = [](auto step) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCalls; ++i) {
            step();
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bench::CompareTurns(state, [&] { return timed(projectStep); }, [&] { return timed([&] { peerStep(peerOut); }); },
                        kCalls);
    state.counters["candidates"] = g_FloorPopulation.mCandidateCount;
    state.counters["budget_ms"] = 16.6;
    FloorTearDown();
}

void FloorCandidateScan(benchmark::State& state) {
    FloorRun(state, [] { benchmark::DoNotOptimize(gCollectFloorCandidates()); },
             [](std::vector<int>& out) { benchmark::DoNotOptimize(PeerCandidates(out)); });
}

void PopulateRunFloor(benchmark::State& state) {
    FloorRun(state, [] { gPopulateRunFloor(); },
             [](std::vector<int>& out) {
                 gBuildCellHeightGrid(false);
                 benchmark::DoNotOptimize(PeerCandidates(out));
                 gBuildCellHeightGrid(false);
                 gRollGeoLayout(&g_HexMap, 0);
                 gRefreshAllUnits(0, false);
             });
}

BENCHMARK(FloorCandidateScan)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(PopulateRunFloor)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
