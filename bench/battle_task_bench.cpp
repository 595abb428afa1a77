// One frame of the battle task with all 162 battle units on the map (a
// third of them on the cursor's cell, at mixed heights), against the frame
// budget (16.7 ms at 60 frames a second), beside a plain peer that does the
// frame's unit work the way one would write it first: the units on the
// cursor's cell gathered into a std::vector each frame and ordered with
// std::stable_sort, the four teams counted in a std::map by team byte.
// `frame_share` is the project's median time per frame over the budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/screens/battle/battle.h"

namespace {

constexpr int kUnits = kBattleUnitCount;
constexpr int kCursorCell = 40;

void SetUpUnits(std::vector<stcCharaRecord>& records) {
    for (int i = 0; i < kUnits; ++i) {
        stcCharaRecord& r = records[size_t(i)];
        r.mClear();
        r.inUse = 1;
        r.classId = 1010;
        r.classGroup = 10;
        r.classFamily = 101;
        r.hp = 50;
        r.origin = uint8_t(i % 4);
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = &r;
        u.mActive = u.mPresent = u.mVisible = 1;
        u.mUnitIndex = int16_t(i);
        u.mSide = uint8_t(i % 4);
        u.mFootprintCount = 1;
        u.mFootprint[0] = {0, 0};
        const bool onCursor = i % 3 == 0;
        const int cx = onCursor ? kCursorCell : (i * 7) % 80;
        const int cz = onCursor ? kCursorCell : (i * 13) % 80;
        u.mSetPosition(12.0f * float(cx) + 6.0f, float((i * 37) % 24), 12.0f * float(cz) + 6.0f);
        u.mCellX = int16_t(cx);
        u.mCellZ = int16_t(cz);
        u.mCarriedBy = u.mCarrying = -1;
    }
    g_Cursor.mPos[0] = g_Cursor.mPos[2] = 12.0f * kCursorCell + 6.0f;
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
}

void TearDownUnits() {
    for (clsCharacter& u : g_BattleUnits) {
        u.mActive = 0;
        u.mRecord = nullptr;
    }
}

struct PeerTeam {
    int units = 0, fighters = 0, marked = 0;
};

// The peer: the same per-frame unit work with standard containers.
void PeerFrame(std::vector<int>& onCell, std::map<int, PeerTeam>& teams) {
    onCell.clear();
    const int cx = int(g_Cursor.mPos[0]) / 12;
    const int cz = int(g_Cursor.mPos[2]) / 12;
    for (int i = 0; i < kUnits; ++i) {
        const clsCharacter& u = g_BattleUnits[i];
        if (u.mIsActive() && u.mCarrying < 0 && u.mOccupiesCell(cx, cz)) onCell.push_back(i);
    }
    std::stable_sort(onCell.begin(), onCell.end(),
                     [](int a, int b) { return g_BattleUnits[a].mPos[1] < g_BattleUnits[b].mPos[1]; });
    teams.clear();
    for (const clsCharacter& u : g_BattleUnits) {
        if (!u.mIsActive() || u.mRecord == nullptr) continue;
        PeerTeam& t = teams[u.mSide];
        if (u.mRecord->hp > 0) ++t.units, ++t.fighters;
        if (u.mMarkByte != 0) ++t.marked;
    }
}

void BattleTaskFrame(benchmark::State& state) {
    std::vector<stcCharaRecord> records(kUnits);
    SetUpUnits(records);
    std::vector<int> onCell;
    std::map<int, PeerTeam> teams;
    constexpr int kFramesPerTurn = 10;
    bench::CompareCallsInFrame(
        state, kFramesPerTurn,
        [&] { BattleTask(1); },
        [&] {
            PeerFrame(onCell, teams);
            benchmark::DoNotOptimize(onCell.data());
        });
    state.counters["cell_units"] = g_BattleWork.mCellUnitCount;
    TearDownUnits();
}
BENCHMARK(BattleTaskFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
