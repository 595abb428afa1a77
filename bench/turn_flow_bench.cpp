// The computer teams' turn, per frame against the 16.7 ms budget:
//   - PlanningFrame: one frame of the move planning (two of 40 computer
//     units: their plan range and the action choice) on a 40 x 40 map
//     against 40 foes. The peer is what a competent user writes instead:
//     for the same two units, the move range and then, for every foe, every
//     reachable cell next to it scored by distance, the best kept.
//   - TurnChangeFrame: one frame of the turn change's per-unit pass (two
//     of 162 units: drains, areas, regeneration, status upkeep, refresh)
//     over a map of 162 units. The peer applies the same regeneration and
//     status counting to two units in a plain loop, without the area
//     lookups and the refresh.
// `frame_share` is the project's median time per frame over the budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/flows/battle/ai_choice.h"
#include "game/rt560e/flows/battle/move_range.h"
#include "game/rt560e/flows/battle/tactics_map.h"
#include "game/rt560e/rules/battle/team_relations.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/team_recount.h"
#include "game/rt560e/field/unit/unit_refresh.h"
#include "game/rt560e/field/cells/battle_cell_grids.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/screens/battle/enemy_planning.h"
#include "game/rt560e/screens/battle/turn_change.h"
#include "game/rt560e/screens/battle/turn_flow.h"

namespace {

constexpr int kMap = 40;
constexpr int kSide = 40;
constexpr double kFrameBudget = 1.0 / 60.0;

float Level(int x, int z) { return 10.0f - 12.0f * static_cast<float>(((x / 6) + (z / 5)) % 2); }

void SetUpMap() {
    gSetTeamRelations(0);
    g_HexMap.mReset();
    g_HexMap.m_width = g_HexMap.m_height = kMap;
    for (int z = 0; z < kBattleGridCells; ++z)
        for (int x = 0; x < kBattleGridCells; ++x) gSetCellStandHeight(x, z, 0.0f);
    for (int z = 0; z < kMap; ++z)
        for (int x = 0; x < kMap; ++x) {
            g_HexMap.mSetCellHeight(x, z, Level(x, z));
            gSetCellStandHeight(x, z, Level(x, z));
        }
}

// Unit i of the team on the cell, a fighter with move 5 and range 1.
void PutUnit(std::vector<stcCharaRecord>& records, int i, int team, int cx, int cz) {
    stcCharaRecord& r = records[size_t(i)];
    r.mClear();
    r.inUse = 1;
    r.classId = 1010;
    r.classGroup = 10;
    r.classFamily = 101;
    r.hp = 300;
    r.stat[0] = 500;
    for (int k = 2; k <= 7; ++k) r.stat[k] = 100;
    r.sp = 100;
    r.stat[1] = 999;
    r.param662 = 12;
    r.move = 5;
    r.attackRange = 1;
    r.level = 50;
    r.origin = static_cast<uint8_t>(team);
    r.seatIndex = -1;
    r.statusTurns[3] = 5;
    clsCharacter& u = g_BattleUnits[i];
    u.mRecord = &r;
    u.mActive = 1;
    u.mUnitIndex = static_cast<int16_t>(i);
    u.mSide = r.origin;
    u.mFootprintCount = 1;
    u.mFootprint[0] = {0, 0};
    u.mSetPosition(12.0f * float(cx) + 6.0f, Level(cx, cz), 12.0f * float(cz) + 6.0f);
    u.mCellX = static_cast<int16_t>(cx);
    u.mCellZ = static_cast<int16_t>(cz);
    u.mCarriedBy = u.mCarrying = -1;
    u.mHasHeldCell = 0;
    u.mAiType = 2;
    u.mSavedAiType = -1;
    u.mStartRoute();
}

void TearDownUnits() {
    for (clsCharacter& u : g_BattleUnits) {
        u.mActive = 0;
        u.mRecord = nullptr;
    }
    g_HexMap.mReset();
}

// ---------------------------------------------------------------- planning

struct PeerPlan {
    int score, x, z, target;
};

PeerPlan PeerPlanUnit(clsCharacter& u) {
    gBuildUnitMoveRange(&g_HexMap, u, kTacticsPlannedCells);
    const int32_t move = u.mGetMove();
    PeerPlan best = {-1, u.mCellX, u.mCellZ, -1};
    for (int t = 0; t < kBattleUnitCount; ++t) {
        const clsCharacter& T = g_BattleUnits[t];
        if (T.mActive == 0 || T.mRecord == nullptr || !gAreTeamsOpposed(u.mSide, T.mSide)) continue;
        static constexpr int kDx[4] = {1, -1, 0, 0}, kDz[4] = {0, 0, 1, -1};
        for (int d = 0; d < 4; ++d) {
            const int x = T.mCellX + kDx[d], z = T.mCellZ + kDz[d];
            if (x < 0 || z < 0 || x >= kBattleGridCells || z >= kBattleGridCells) continue;
            const int code = g_TacticsCellCode[gBattleCellIndex(x, z)];
            if (code >= 64 || code > move) continue;
            const int score = 1000 - static_cast<int>(T.mRecord->hp) / 10 - code;
            if (score > best.score) best = {score, x, z, t};
        }
    }
    return best;
}

void PlanningFrame(benchmark::State& state) {
    std::vector<stcCharaRecord> records(2 * kSide);
    SetUpMap();
    for (int i = 0; i < 2 * kSide; ++i) {
        const int k = i % kSide;
        PutUnit(records, i, i < kSide ? 1 : 0, (i < kSide ? 10 : 20) + (k % 5) * 2, 2 + (k / 5) * 4 + (k % 2));
    }
    gRecountTeams(g_BattleTeams);
    g_TurnFlowWork.mTeam = 1;
    int peerNext = 0;
    int64_t frames = 0;
    auto project = [&] {
        if (g_TurnFlowWork.mPlanResume == 0) {
            gResetAiWork(&g_AiWork);
            gBuildAiTurnSummary(&g_AiWork);
            gClearUnitPlans();
        }
        const auto start = std::chrono::steady_clock::now();
        g_TurnFlowState = TURN_FLOW_PLAN;
        gPlanEnemyMoves(&g_TurnFlowWork);
        benchmark::ClobberMemory();
        ++frames;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto peer = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < 2; ++n) {
            PeerPlan p = PeerPlanUnit(g_BattleUnits[peerNext]);
            benchmark::DoNotOptimize(p);
            peerNext = (peerNext + 1) % kSide;
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bench::CompareTurns(state, project, peer, 1);
    state.counters["frame_share"] = state.counters["project_ns"].value * 1e-9 / kFrameBudget;
    TearDownUnits();
}
BENCHMARK(PlanningFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// ---------------------------------------------------------------- turn change

void PeerUnitTurn(clsCharacter& u) {
    stcCharaRecord& r = *u.mRecord;
    const int64_t max = r.stat[0];
    const int64_t heal = max * 10 / 100;
    r.hp = r.hp + heal > max ? max : r.hp + heal;
    const int64_t maxSp = r.stat[1];
    r.sp = r.sp + maxSp / 20 > maxSp ? maxSp : r.sp + maxSp / 20;
    for (int s = 0; s < 64; ++s) {
        if (r.statusTurns[s] > 0 && --r.statusTurns[s] == 0) r.statusValue[s] = 0;
    }
}

void TurnChangeFrame(benchmark::State& state) {
    std::vector<stcCharaRecord> records(kBattleUnitCount);
    SetUpMap();
    for (int i = 0; i < kBattleUnitCount; ++i) PutUnit(records, i, i % 2, i % 27 + 6, i / 27 * 5 + 4);
    gRecountTeams(g_BattleTeams);
    int peerNext = 0;
    auto project = [&] {
        if (g_TurnChangeWork.mState != 1) {
            g_TurnChangeWork.mState = 0;
            gTurnChangeStep(&g_TurnChangeWork);
        }
        const auto start = std::chrono::steady_clock::now();
        gTurnChangeStep(&g_TurnChangeWork);
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto peer = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < 2; ++n) {
            PeerUnitTurn(g_BattleUnits[peerNext]);
            peerNext = (peerNext + 1) % kBattleUnitCount;
        }
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bench::CompareTurns(state, project, peer, 1);
    state.counters["frame_share"] = state.counters["project_ns"].value * 1e-9 / kFrameBudget;
    TearDownUnits();
}
BENCHMARK(TurnChangeFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);

}  // namespace

BENCHMARK_MAIN();
