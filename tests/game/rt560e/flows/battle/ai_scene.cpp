/*
 * Fixture for tests of the computer units' planning, working on the shared globals g_AiWork,
 * g_BattleTeams, g_TacticsMap and g_HexMap. SetUp puts them in a known state and draws a board; a
 * test then places units, binds skill tables and teaches skills before it plans. Plan goes through
 * to the choice, while Prepare stops before it so that a test can call a later step itself. The
 * results stay in g_AiWork, where the candidate helpers read them by index.
 */
#include "tests/game/rt560e/flows/battle/ai_scene.h"

#include <string>

#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/flows/battle/move_range.h"
#include "game/rt560e/flows/battle/tactics_map.h"
#include "game/rt560e/rules/battle/team_relations.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "tests/fixtures/database_writer.h"

namespace aitest {

void AiScene::SetUp() {
    FieldScene::SetUp();
    gSetTeamRelations(0);
    g_GameWork.g_MapType = 0;
    gClearTeamRecords(g_BattleTeams);
    gResetAiWork(&g_AiWork);
    gClearClaimedCells(&g_AiWork);
    Board(12);
}

void AiScene::TearDown() {
    mMagic.reset();
    mAreas.reset();
    // A test may leave one of these flags set, even by stopping early at a failed assertion, so
    // they are cleared here for the next test.
    for (int32_t flag : {3437, 3439, 3221, 3431}) gClearGameFlag(flag);
    g_GameWork.g_MapType = 0;
    gSetTeamRelations(0);
    FieldScene::TearDown();
}

void AiScene::Board(int32_t n) {
    std::vector<std::string> rows(static_cast<size_t>(n), std::string(static_cast<size_t>(n), '0'));
    DrawRows(rows);
}

clsCharacter* AiScene::AiUnit(int32_t index, int32_t side, int32_t cx, int32_t cz, int16_t aiType) {
    clsCharacter* u = Unit(index, side, cx, cz);
    u->mAiType = aiType;
    u->mSavedAiType = -1;
    u->mStartRoute();
    stcCharaRecord& r = *u->mRecord;
    r.attackRange = 1;
    // Units made here share these stats, so a test's outcome turns on side, place, AI type and
    // skills.
    for (int32_t k = 2; k <= 7; ++k) r.stat[k] = 100;
    r.sp = 999;
    r.stat[1] = 999;
    return u;
}

void AiScene::Learn(clsCharacter* unit, uint16_t skillId) {
    stcCharaRecord& r = *unit->mRecord;
    // The old count is the index of the new entry in the three parallel arrays, so it is read
    // before it is raised.
    const int32_t s = r.magicCount;
    r.magicId[s] = gLearnIdFromSkillId(skillId);
    r.magicLevel[s] = 1;
    r.magicSkillLevel[s] = 1;
    r.magicCount = static_cast<int8_t>(s + 1);
}

void AiScene::BindSkills(const std::vector<fixtures::RowBytes>& magicRows, const std::vector<fixtures::RowBytes>& areas,
                         const std::vector<fixtures::RowBytes>& cells) {
    // Both old bindings go before a new one is built; plain assignment would construct the new
    // table first and destroy the old one after it. With no areas given, mAreas stays empty.
    mMagic.reset();
    mAreas.reset();
    mMagic = std::make_unique<game_test::BoundTable<clsMagicDat>>(&g_MagicDat, fixtures::MakePlainMember(magicRows));
    if (!areas.empty())
        mAreas = std::make_unique<game_test::BoundTable<clsAttackMapDataBase>>(
            &g_AttackMapDataBase, fixtures::MakeAttackMapMember(areas, cells));
}

void AiScene::Prepare(clsCharacter* unit) {
    gBuildAiTurnSummary(&g_AiWork);
    g_TacticsMap.mBuildPlanRange(&g_HexMap, *unit, kTacticsPlannedCells);
    gAssignNearestTarget(&g_AiWork, unit->mUnitIndex);
}

int32_t AiScene::Plan(clsCharacter* unit) {
    gBuildAiTurnSummary(&g_AiWork);
    g_TacticsMap.mBuildPlanRange(&g_HexMap, *unit, kTacticsPlannedCells);
    return gChooseAiAction(&g_AiWork, unit->mUnitIndex, &g_HexMap);
}

std::vector<int32_t> AiScene::CandidatesOfKind(int32_t kind) {
    std::vector<int32_t> out;
    // The indexes returned address the parallel arrays of g_AiWork and hold until the work is
    // reset or rebuilt.
    for (int32_t i = 0; i < g_AiWork.mCount; ++i)
        if (g_AiWork.mKind[i] == kind) out.push_back(i);
    return out;
}

int32_t AiScene::SkillCandidateCount() {
    int32_t n = 0;
    for (int32_t i = 0; i < g_AiWork.mCount; ++i)
        if (g_AiWork.mSkillId[i] != 0) ++n;
    return n;
}

fixtures::RowBytes DamageSkillRow(uint16_t skillId, uint16_t area, uint8_t range) {
    fixtures::RowBytes row = fixtures::MagicRow(skillId, 2);
    row.u16(336, area).u16(338, area).u8(331, range).u8(332, range).u8(323, 24).u8(324, 24).u8(342, 24).u8(343, 24);
    return row;
}

}  // namespace aitest
