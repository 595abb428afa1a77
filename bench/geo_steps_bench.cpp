// The geo steps' heaviest frames against the frame budget (16.7 ms at 60
// frames a second), each beside a plain loop over plain arrays that does the
// same work:
// - GroupAndClearCluster: 162 geo symbols of one colour in one dense
//   cluster (a 9 x 9 square, two high), linked into groups and cleared (the
//   clearing step's link pass and clearing pass); the peer joins
//   neighbours with a union-find and computes the same delays.
// - RepaintWholeMap: one panel event on a map of one colour: the spiral of
//   65 rings listing all 6400 cells at its start, and the whole-map repaint
//   with the overlay rebuilt at its end; the peer walks the same rings over
//   a plain grid and repaints it.
// `frame_share` is the project's median time per call over the frame budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/geo_blocks.h"
#include "game/rt560e/flows/battle/geo_chain.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/hexmap.h"

namespace {

constexpr int kCells = 80;
constexpr int kUnits = kBattleUnitCount;

void FlatMap() {
    g_HexMap.mReset();
    g_HexMap.m_width = g_HexMap.m_height = kHexMapMaxCells;
    for (int cz = 0; cz < kHexMapMaxCells; ++cz)
        for (int cx = 0; cx < kHexMapMaxCells; ++cx) g_HexMap.mSetCellHeight(cx, cz, -12.0f);
    gBuildCellHeightGrid(false);
}

// ---------------------------------------------------------------- cluster

int ClusterX(int i) { return 20 + (i % 81) % 9; }
int ClusterZ(int i) { return 20 + (i % 81) / 9; }

void PlaceCluster(std::vector<stcCharaRecord>& records) {
    for (int i = 0; i < kUnits; ++i) {
        stcCharaRecord& r = records[size_t(i)];
        r.mClear();
        r.inUse = 1;
        r.classId = 4811;
        r.classGroup = 48;
        r.classFamily = 481;
        r.hp = r.stat[0] = 10;
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = &r;
        u.mActive = u.mPresent = u.mVisible = 1;
        u.mUnitIndex = static_cast<int16_t>(i);
        u.mFootprintCount = 1;
        u.mFootprint[0] = {0, 0};
        u.mClassHeight = 12.0f;
        u.mGeoColour = 4;
        u.mGeoGroupSize = u.mGeoPrevGroupSize = u.mGeoClearLimit = 0;
        u.mRemoveTimer = 0;
        const bool upper = i >= 81;
        u.mSetPosition(12.0f * float(ClusterX(i)) + 6.0f, upper ? -24.0f : -12.0f, 12.0f * float(ClusterZ(i)) + 6.0f);
        u.mGroundY = u.mPos[1];
        u.mCellX = static_cast<int16_t>(ClusterX(i));
        u.mCellZ = static_cast<int16_t>(ClusterZ(i));
        u.mCarriedBy = static_cast<int16_t>(upper ? i - 81 : -1);
        u.mCarrying = static_cast<int16_t>(upper ? -1 : i + 81);
        u.mThreeWords[1] = 0;
    }
    gGeoSaveGroups();
    gGeoSaveGroups();
}

void ProjectGroupAndClear(std::vector<stcCharaRecord>& records) {
    PlaceCluster(records);
    g_GeoOriginCell[0] = 20;
    g_GeoOriginCell[1] = 20;
    g_GeoOriginCell[2] = 0;
    g_GeoStepState = 0;
    // States 0 and 1 wait; 2 links; 3 clears.
    while (g_GeoStepState != 4 && g_GeoStepState != 5) gGeoBlockClearStep();
}

struct PlainSymbol {
    int cx, cz, level, colour;
};

int Find(std::vector<int>& parent, int i) {
    while (parent[size_t(i)] != i) i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
    return i;
}

void PlainGroupAndClear(const std::vector<PlainSymbol>& symbols, std::vector<int>& parent, std::vector<int>& delays) {
    std::iota(parent.begin(), parent.end(), 0);
    for (size_t a = 0; a < symbols.size(); ++a) {
        for (size_t b = a + 1; b < symbols.size(); ++b) {
            const PlainSymbol& p = symbols[a];
            const PlainSymbol& q = symbols[b];
            if (p.colour != q.colour) continue;
            const int d = std::abs(p.cx - q.cx) + std::abs(p.cz - q.cz);
            const bool same = d == 0 && std::abs(p.level - q.level) == 1;
            const bool near = d == 1 && p.level == q.level;
            if (same || near) parent[size_t(Find(parent, int(a)))] = Find(parent, int(b));
        }
    }
    std::vector<int> size(symbols.size(), 0);
    for (size_t i = 0; i < symbols.size(); ++i) ++size[size_t(Find(parent, int(i)))];
    for (size_t i = 0; i < symbols.size(); ++i) {
        const PlainSymbol& s = symbols[i];
        delays[i] = size[size_t(Find(parent, int(i)))] > 1
                        ? 15 * (std::abs(s.cx - 20) + std::abs(s.cz - 20) + std::abs(s.level) + 1) + 20
                        : 0;
    }
}

void GroupAndClearCluster(benchmark::State& state) {
    FlatMap();
    std::vector<stcCharaRecord> records(kUnits);
    std::vector<PlainSymbol> plain;
    for (int i = 0; i < kUnits; ++i) plain.push_back({ClusterX(i), ClusterZ(i), i >= 81 ? 1 : 0, 4});
    std::vector<int> parent(plain.size()), delays(plain.size());
    bench::CompareCallsInFrame(state, 4, [&] { ProjectGroupAndClear(records); },
            [&] {
                PlainGroupAndClear(plain, parent, delays);
                benchmark::DoNotOptimize(delays.data());
            });
    for (clsCharacter& u : g_BattleUnits) {
        u.mActive = 0;
        u.mRecord = nullptr;
        u.mCarriedBy = u.mCarrying = -1;
    }
    g_HexMap.mReset();
}

// ---------------------------------------------------------------- repaint

// One event from the middle of the map: its start (the spiral) and its end
// (the whole-map repaint); the event alternates the map between kinds 1
// and 2.
void ProjectRepaint(int& from) {
    const int to = 3 - from;
    g_GeoBlockMode = 0;
    g_GeoEventCount = 1;
    g_GeoEventPos = 0;
    g_GeoStepState = 0;
    g_GeoEvents[0] = {40, 40, 0, uint8_t(from), 161, int8_t(to - 1), int8_t(from), -1};
    gGeoPanelChainStep();
    g_GeoPanelCellPos = g_GeoPanelCellCount;
    g_BattleWork.mGeoTimer = 0;
    gGeoPanelChainStep();
    from = to;
}

struct PlainMap {
    uint8_t kind[kCells * kCells];
    uint8_t listed[kCells * kCells][2];
    int count;
};

void PlainRepaint(PlainMap& m, int& from) {
    const int to = 3 - from;
    m.count = 0;
    for (int r = 1; r <= 65; ++r) {
        for (int z = 40 - r; z <= 40 + r; ++z) {
            for (int x = 40 - r; x <= 40 + r; ++x) {
                if (std::abs(x - 40) != r && std::abs(z - 40) != r) continue;
                if (x < 0 || z < 0 || x >= kCells || z >= kCells || m.kind[z * kCells + x] != from) continue;
                m.listed[m.count][0] = uint8_t(x), m.listed[m.count][1] = uint8_t(z), ++m.count;
            }
        }
    }
    for (uint8_t& k : m.kind)
        if (k == from) k = uint8_t(to);
    from = to;
}

void RepaintWholeMap(benchmark::State& state) {
    FlatMap();
    gClearCellMarkers();
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) gSetCellMarker(x, z, 1);
    auto plain = std::make_unique<PlainMap>();
    std::memset(plain->kind, 1, sizeof plain->kind);
    int projectFrom = 1, peerFrom = 1;
    bench::CompareCallsInFrame(state, 4, [&] { ProjectRepaint(projectFrom); },
            [&] {
                PlainRepaint(*plain, peerFrom);
                benchmark::DoNotOptimize(plain.get());
            });
    g_GeoEventCount = 0;
    g_GeoStepState = 0;
    gClearCellMarkers();
    g_HexMap.mReset();
}

BENCHMARK(GroupAndClearCluster)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RepaintWholeMap)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
