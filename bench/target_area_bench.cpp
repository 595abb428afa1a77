// One frame of the target area (battle phase 62), the phase's handler as
// the battle task calls it: the range of a range-9 skill marked over the 80 x 80 cells, the cursor's
// range test, and the area checked cell by cell against the 162 battle units
// (a cross of five cells with a foe in it), against the frame budget (16.7
// ms at 60 frames a second). Its peer does the same frame's work the way
// one would write it first: the cells in range collected into a std::set,
// each area cell matched against every unit, the targets kept in a
// std::vector. `frame_share` is the project's median time per frame over the
// budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/rules/battle/team_relations.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/screens/battle/target_area.h"

namespace {

constexpr int kUnits = kBattleUnitCount;
constexpr int kCells = 80;
constexpr int kActorCell = 40;
constexpr int kRange = 9;

// magic.dat with skill 10001 (attack area 2 at 336, range 9 at 331, height
// limits 20 at 340 and 341); AttackMap.dat area 2: a cross of five cells.
std::vector<uint8_t> g_MagicBytes, g_AreaBytes;

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

void BindTables() {
    g_MagicBytes.assign(4 + 356, 0);
    Put16(g_MagicBytes, 0, 1);
    Put16(g_MagicBytes, 4 + 40, 10001);
    g_MagicBytes[4 + 331] = kRange;
    Put16(g_MagicBytes, 4 + 336, 2);
    g_MagicBytes[4 + 340] = g_MagicBytes[4 + 341] = 20;
    gBindDataBase(&g_MagicDat, g_MagicBytes.data(), g_MagicBytes.size(), "magic.dat");
    const int8_t cross[5][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    g_AreaBytes.assign(4 + 6 + 5 * 3, 0);
    Put16(g_AreaBytes, 0, 1);
    Put16(g_AreaBytes, 2, 5);
    Put16(g_AreaBytes, 4, 2);
    Put16(g_AreaBytes, 6, 0);
    g_AreaBytes[8] = 5;
    for (int i = 0; i < 5; ++i) {
        g_AreaBytes[10 + 3 * i] = uint8_t(cross[i][0]);
        g_AreaBytes[10 + 3 * i + 1] = uint8_t(cross[i][1]);
        g_AreaBytes[10 + 3 * i + 2] = 1;
    }
    gBindDataBase(&g_AttackMapDataBase, g_AreaBytes.data(), g_AreaBytes.size(), "AttackMap.dat");
}

void SetUpBattle(std::vector<stcCharaRecord>& records) {
    for (int z = 0; z < kCells; ++z) {
        for (int x = 0; x < kCells; ++x) gSetCellStandHeight(x, z, 10.0f);
    }
    gSetTeamRelations(0);
    for (int i = 0; i < kUnits; ++i) {
        stcCharaRecord& r = records[size_t(i)];
        r.mClear();
        r.inUse = 1;
        r.classId = 1010;
        r.hp = r.stat[0] = 100;
        r.sp = r.stat[1] = 100;
        r.origin = uint8_t(i == 0 ? 0 : 1);
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = &r;
        u.mActive = u.mPresent = 1;
        u.mUnitIndex = int16_t(i);
        u.mSide = r.origin;
        u.mFootprintCount = 1;
        u.mFootprint[0] = {0, 0};
        const int cx = i == 0 ? kActorCell : (i * 7) % kCells;
        const int cz = i == 0 ? kActorCell : (i * 13) % kCells;
        u.mSetPosition(12.0f * float(cx) + 6.0f, 10.0f, 12.0f * float(cz) + 6.0f);
        u.mCellX = int16_t(cx);
        u.mCellZ = int16_t(cz);
        u.mCarriedBy = u.mCarrying = -1;
    }
    records[0].magicId[0] = gLearnIdFromSkillId(10001);
    records[0].magicSkillLevel[0] = 1;
    records[0].magicCount = 1;
    // A foe in the area, the cursor on it.
    g_BattleUnits[1].mSetPosition(12.0f * (kActorCell + 3) + 6.0f, 10.0f, 12.0f * kActorCell + 6.0f);
    g_BattleUnits[1].mCellX = kActorCell + 3;
    g_BattleUnits[1].mCellZ = kActorCell;
    g_Cursor.mPos[0] = 12.0f * (kActorCell + 3) + 6.0f;
    g_Cursor.mPos[2] = 12.0f * kActorCell + 6.0f;
    stcBattleWork& w = g_BattleWork;
    w.activeUnit = 0;
    w.mSkillSlot = 0;
    w.mRange = kRange;
    w.mRangeShape = 0;
    w.mAreaChoice = 1;
    w.mHeightLimitUp = w.mHeightLimitDown = 20;
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_TARGET_AREA);
}

void TearDownBattle() {
    for (clsCharacter& u : g_BattleUnits) {
        u.mActive = 0;
        u.mRecord = nullptr;
    }
    g_MagicDat.mClear();
    g_AttackMapDataBase.mClear();
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
}

// The peer's frame.
int PeerFrame(std::set<std::pair<int, int>>& inRange, std::vector<int>& targets) {
    inRange.clear();
    const clsCharacter& actor = g_BattleUnits[0];
    for (int z = 0; z < kCells; ++z) {
        for (int x = 0; x < kCells; ++x) {
            if (std::abs(x - actor.mCellX) + std::abs(z - actor.mCellZ) <= kRange) inRange.insert({x, z});
        }
    }
    const int cx = int(g_Cursor.mPos[0]) / 12, cz = int(g_Cursor.mPos[2]) / 12;
    const bool outOfRange = inRange.count({cx, cz}) == 0;
    targets.clear();
    const int cross[5][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& c : cross) {
        for (int i = 0; i < kUnits; ++i) {
            const clsCharacter& u = g_BattleUnits[i];
            if (u.mIsActive() && u.mCellX == cx + c[0] && u.mCellZ == cz + c[1]) targets.push_back(i);
        }
    }
    return outOfRange ? -1 : int(targets.size());
}

void TargetAreaFrame(benchmark::State& state) {
    BindTables();
    std::vector<stcCharaRecord> records(kUnits);
    SetUpBattle(records);
    std::set<std::pair<int, int>> inRange;
    std::vector<int> targets;
    constexpr int kFramesPerTurn = 10;
    bench::CompareCallsInFrame(
        state, kFramesPerTurn,
        [&] { gBattlePhaseTargetArea(); },
        [&] { benchmark::DoNotOptimize(PeerFrame(inRange, targets)); });
    state.counters["phase"] = gGetBattlePhase();
    TearDownBattle();
}
BENCHMARK(TargetAreaFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
