// The computer units' action choice: one unit's planning step as the turn
// flow runs it (its plan range, then gChooseAiAction with the skill build)
// on a 40 x 40 map with a side of 40 computer units, each with 20 learned
// area skills, against a side of 40 foes. Every unit is of AI type 7, whose
// skill build always runs, the heaviest path. The peer is what a competent
// user writes instead: for every skill and every foe, the estimate and then
// every cell within the skill's range of the foe that the unit can reach,
// each scored; the best 64 kept. `frame_share` is the project's median time
// per unit over the 16.7 ms frame budget, within which one choice must run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <utility>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/by_turns.h"
#include "game/rt560e/flows/battle/ai_choice.h"
#include "game/rt560e/flows/battle/move_range.h"
#include "game/rt560e/flows/battle/tactics_map.h"
#include "game/rt560e/rules/battle/team_relations.h"
#include "game/rt560e/field/unit/battle_formulas.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/field/cells/battle_cell_grids.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/rules/gamefuncs/magic_reach.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"

namespace {

constexpr int kMap = 40;
constexpr int kSide = 40;
constexpr int kSkills = 20;
constexpr double kFrameBudget = 1.0 / 60.0;

std::vector<uint8_t> g_MagicBytes, g_AreaBytes;

void BindTables() {
    std::vector<fixtures::RowBytes> rows;
    for (int s = 0; s < kSkills; ++s) {
        const uint16_t area = static_cast<uint16_t>(1 + s % 4);
        const uint8_t range = static_cast<uint8_t>(3 + s % 3);
        fixtures::RowBytes row = fixtures::MagicRow(static_cast<uint16_t>(100 + s), 2);
        row.u16(336, area).u16(338, area).u8(331, range).u8(332, range).u8(323, 24).u8(324, 24).u8(342, 24).u8(343, 24);
        rows.push_back(row);
    }
    g_MagicBytes = fixtures::MakePlainMember(rows);
    gBindDataBase(&g_MagicDat, g_MagicBytes.data(), g_MagicBytes.size(), "bench magic");
    // 1: one cell; 2: a cross of 5; 3: a line of 3; 4: a square of 9.
    std::vector<fixtures::RowBytes> cells = {fixtures::AttackCell(0, 0, 1)};
    for (auto [dx, dz] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        cells.push_back(fixtures::AttackCell(static_cast<int8_t>(dx), static_cast<int8_t>(dz), 1));
    for (int k = 0; k < 3; ++k) cells.push_back(fixtures::AttackCell(0, static_cast<int8_t>(k), 1));
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx)
            cells.push_back(fixtures::AttackCell(static_cast<int8_t>(dx), static_cast<int8_t>(dz), 1));
    g_AreaBytes = fixtures::MakeAttackMapMember({fixtures::AttackAreaEntry(1, 0, 1), fixtures::AttackAreaEntry(2, 1, 5),
                                                 fixtures::AttackAreaEntry(3, 6, 3), fixtures::AttackAreaEntry(4, 9, 9)},
                                                cells);
    gBindDataBase(&g_AttackMapDataBase, g_AreaBytes.data(), g_AreaBytes.size(), "bench areas");
}

float Level(int x, int z) { return 10.0f - 12.0f * static_cast<float>(((x / 6) + (z / 5)) % 2); }

void SetUpField(std::vector<stcCharaRecord>& records) {
    BindTables();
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
    for (int i = 0; i < 2 * kSide; ++i) {
        stcCharaRecord& r = records[size_t(i)];
        r.mClear();
        r.inUse = 1;
        r.classId = 1010;
        r.classGroup = 10;
        r.classFamily = 101;
        r.hp = r.stat[0] = 500;
        for (int k = 2; k <= 7; ++k) r.stat[k] = 100;
        r.sp = r.stat[1] = 999;
        r.param662 = 12;
        r.move = 5;
        r.attackRange = 1;
        r.origin = static_cast<uint8_t>(i < kSide ? 1 : 0);
        if (i < kSide) {
            for (int s = 0; s < kSkills; ++s) {
                r.magicId[s] = gLearnIdFromSkillId(static_cast<uint16_t>(100 + s));
                r.magicLevel[s] = 1;
                r.magicSkillLevel[s] = 1;
            }
            r.magicCount = kSkills;
        }
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = &r;
        u.mActive = 1;
        u.mUnitIndex = static_cast<int16_t>(i);
        u.mSide = r.origin;
        u.mFootprintCount = 1;
        u.mFootprint[0] = {0, 0};
        // The computer side in columns 10..19, the foes in 20..29.
        const int k = i % kSide;
        const int cx = (i < kSide ? 10 : 20) + (k % 5) * 2, cz = 2 + (k / 5) * 4 + (k % 2);
        u.mSetPosition(12.0f * float(cx) + 6.0f, Level(cx, cz), 12.0f * float(cz) + 6.0f);
        u.mCellX = static_cast<int16_t>(cx);
        u.mCellZ = static_cast<int16_t>(cz);
        u.mCarriedBy = u.mCarrying = -1;
        u.mHasHeldCell = 0;
        u.mMoveState = 0;
        u.mAiType = 7;
        u.mSavedAiType = -1;
        u.mStartRoute();
    }
}

void TearDownField() {
    for (clsCharacter& u : g_BattleUnits) {
        u.mActive = 0;
        u.mRecord = nullptr;
    }
    g_HexMap.mReset();
    g_MagicDat.mClear();
    g_AttackMapDataBase.mClear();
}

// The peer's planning of one unit: its move range, then every skill on
// every foe at every cell of the skill's range that the unit reaches.
struct PeerCandidate {
    int64_t score;
    int16_t skill, x, z, target;
};
std::vector<PeerCandidate> g_PeerCandidates;

void PeerChoose(clsCharacter& u) {
    gBuildUnitMoveRange(&g_HexMap, u, kTacticsPlannedCells);
    g_PeerCandidates.clear();
    const int32_t move = u.mGetMove();
    stcCharaRecord& r = *u.mRecord;
    for (int s = 0; s < r.magicCount; ++s) {
        const stcMagicDatRow* row = g_MagicDat.mFindRow(gSkillIdFromLearnId(r.magicId[s]));
        if (row == nullptr) continue;
        const int32_t range = gGetMagicRangeForUnit(&r, row);
        for (int t = 0; t < kBattleUnitCount; ++t) {
            clsCharacter& T = g_BattleUnits[t];
            if (T.mActive == 0 || T.mRecord == nullptr || !gAreTeamsOpposed(u.mSide, T.mSide)) continue;
            const int64_t v = gEstimateSkillScore(row, r.magicLevel[s], &u, &T);
            if (v <= 0) continue;
            for (int dz = -range; dz <= range; ++dz)
                for (int dx = -range; dx <= range; ++dx) {
                    if (std::abs(dx) + std::abs(dz) > range) continue;
                    const int x = T.mCellX + dx, z = T.mCellZ + dz;
                    if (x < 0 || z < 0 || x >= kBattleGridCells || z >= kBattleGridCells) continue;
                    const int code = g_TacticsCellCode[gBattleCellIndex(x, z)];
                    if (code >= 64 || code > move) continue;
                    g_PeerCandidates.push_back({v * 3 + 100 - code, static_cast<int16_t>(100 + s),
                                                static_cast<int16_t>(x), static_cast<int16_t>(z), static_cast<int16_t>(t)});
                }
        }
    }
    const size_t keep = std::min<size_t>(64, g_PeerCandidates.size());
    std::partial_sort(g_PeerCandidates.begin(), g_PeerCandidates.begin() + static_cast<std::ptrdiff_t>(keep),
                      g_PeerCandidates.end(), [](const PeerCandidate& a, const PeerCandidate& b) { return a.score > b.score; });
    g_PeerCandidates.resize(keep);
}

void AiChoice(benchmark::State& state) {
    std::vector<stcCharaRecord> records(2 * kSide);
    SetUpField(records);
    int next = 0, peerNext = 0;
    int64_t candidates = 0, choices = 0;
    auto project = [&] {
        const auto start = std::chrono::steady_clock::now();
        if (next == 0) {
            gResetAiWork(&g_AiWork);
            gBuildAiTurnSummary(&g_AiWork);
        }
        clsCharacter& u = g_BattleUnits[next];
        u.mAiType = 7;
        g_TacticsMap.mBuildPlanRange(&g_HexMap, u, kTacticsPlannedCells);
        const int before = g_AiWork.mCount;
        gChooseAiAction(&g_AiWork, next, &g_HexMap);
        candidates += g_AiWork.mCount - before;
        ++choices;
        benchmark::ClobberMemory();
        next = (next + 1) % kSide;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto peer = [&] {
        const auto start = std::chrono::steady_clock::now();
        PeerChoose(g_BattleUnits[peerNext]);
        benchmark::DoNotOptimize(g_PeerCandidates.data());
        peerNext = (peerNext + 1) % kSide;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bench::CompareTurns(state, project, peer, 1);
    state.counters["frame_share"] = state.counters["project_ns"].value * 1e-9 / kFrameBudget;
    state.counters["candidates_per_unit"] = choices > 0 ? static_cast<double>(candidates) / static_cast<double>(choices) : 0;
    TearDownField();
}
BENCHMARK(AiChoice)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

// The test support library brings a test main of its own; this one runs
// the benchmark.
BENCHMARK_MAIN();
