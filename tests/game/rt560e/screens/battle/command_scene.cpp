/*
 * Builds a small battle world for tests and drives it one frame at a time. Setup resets the global
 * battle state, then binds skill tables made in memory; a test usually rebinds them with its own
 * skills, places units, enters a phase and feeds it buttons and frames. The game's tables are
 * global while their bytes belong to a store on the test side, so tables are unbound before that
 * store is emptied. Teardown puts the shared state back for the next test.
 */
#include "tests/game/rt560e/screens/battle/command_scene.h"

#include "game/rt560e/screens/battle/exec_standins.h"

#include <gtest/gtest.h>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/rules/battle/team_relations.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/rules/database/table_accessors.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/screens/battle/battle.h"
#include "game/rt560e/screens/battle/command_menu.h"
#include "game/rt560e/screens/battle/target_area.h"

namespace commandtest {

namespace {

std::vector<uint8_t> AttackAreas() {
    using fixtures::AttackAreaEntry;
    using fixtures::AttackCell;
    // Each entry gives an area id, the index of its first cell in the list below, and a cell
    // count. The landing area's 6, 2 means cells 6 and 7, after one cell for area 1 and five for
    // area 2. A cell inserted in the middle shifts every later start index, so add new ones at the
    // end.
    std::vector<fixtures::RowBytes> entries = {
        AttackAreaEntry(kAreaCentre, 0, 1), AttackAreaEntry(kAreaCross, 1, 5), AttackAreaEntry(kAreaLanding, 6, 2),
        AttackAreaEntry(kAreaHeight, 8, 1)};
    for (int16_t id = 5; id <= 9; ++id) entries.push_back(AttackAreaEntry(id, 0, 1));
    return fixtures::MakeAttackMapMember(
        entries, {AttackCell(0, 0, 1),                                                   // area 1
                  AttackCell(0, 0, 1), AttackCell(1, 0, 1), AttackCell(-1, 0, 1),         // area 2
                  AttackCell(0, 1, 1), AttackCell(0, -1, 1),                              //
                  AttackCell(0, 0, 2), AttackCell(0, 1, 1),                               // area 3
                  AttackCell(0, 0, 3)});                                                  // area 4
}

}  // namespace

void CommandScene::SetUp() {
    CursorScene::SetUp();
    mRecords.resize(16);
    g_BattleWork = stcBattleWork{};
    gSetTeamRelations(0);  // every side against every other, as a battle sets up
    // These follow the reset of the whole struct, which would overwrite them. -1 names no unit,
    // whereas 0 is an ordinary index.
    g_BattleWork.activeUnit = -1;
    g_BattleWork.mShortcutKind = -1;
    g_BattleWork.mPreviewUnit = -1;
    g_BattleMenuWork = {};
    g_TargetSelect = {};
    for (stcBattleAction& a : g_BattleActions) a.mClear();
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    cursortest::KeepBattleGoing();
    gResetTasks();
    RegisterTask(TASK_BATTLE, BattleTask);
    ChangeTask(TASK_BATTLE);
    // An empty list still binds the area, cost, power and passive tables; only magic.dat stays
    // unbound until a test supplies skills.
    BindSkills({});
}

void CommandScene::TearDown() {
    cursortest::ReleaseButtons();
    for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
    // Game flags are global and outlive the test. A test that sets a flag outside this list has to
    // clear it itself.
    for (int32_t flag : {3400, 3402, 3404, 3609, 4094}) gClearGameFlag(flag);
    ClearSkillTables();
    g_BattleWork.actionCount = 0;
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    gResetTasks();
    CursorScene::TearDown();
}

void ClearSkillTables() {
    g_MagicDat.mClear();
    g_AttackMapDataBase.mClear();
    g_MagicSpendSPDat.mClear();
    g_MagicPowerDat.mClear();
    g_SkillDat.mClear();
}

void BindSkillTables(std::vector<std::unique_ptr<std::vector<uint8_t>>>& store, const std::vector<SkillDesc>& skills) {
    // Unbinding comes before the store is emptied, so no global table is still bound to bytes that
    // have been freed.
    ClearSkillTables();
    store.clear();
    std::vector<fixtures::RowBytes> rows;
    for (const SkillDesc& s : skills) {
        fixtures::RowBytes row = fixtures::MagicRow(s.skillId, s.type);
        fixtures::MagicAreaFields f;
        f.powerRow = s.powerRow;
        f.spCostRow = s.spCostRow;
        f.range = s.range;
        f.attackArea = s.attackArea;
        f.heightUp = s.heightUp;
        f.heightDown = s.heightDown;
        fixtures::WithMagicArea(row, f);
        // The battle field's target rules judge a unit's height by the row's
        // vertical reach (bytes 323 up and 342 down, the weapon variants one
        // after): as far as the height limits.
        row.u8(323, s.heightUp).u8(324, s.heightUp).u8(342, s.heightDown).u8(343, s.heightDown);
        // The plain and weapon bytes get the same value, so a test sees one behaviour whichever
        // variant is read.
        row.u8(333, s.straightLine).u8(334, s.straightLine);
        row.u8(kMagicDatWeaponKind, s.weaponKind).u8(kMagicDatMovementEnd, s.movementEnd);
        row.u8(344, s.knockback).u8(345, s.knockback).u8(346, s.knockRise).u8(347, s.knockRise);
        row.u8(348, s.knockDrop).u8(349, s.knockDrop);
        rows.push_back(row);
    }
    // Each table's bytes sit in their own heap vector. When the store grows, only the owning
    // pointers move, and the data address given to the table stays valid.
    const auto bind = [&store](auto* table, std::vector<uint8_t> bytes) {
        store.push_back(std::make_unique<std::vector<uint8_t>>(std::move(bytes)));
        EXPECT_TRUE(gBindDataBase(table, store.back()->data(), store.back()->size(), "test member"));
    };
    if (!rows.empty()) bind(&g_MagicDat, fixtures::MakePlainMember(rows));
    bind(&g_AttackMapDataBase, AttackAreas());
    // The list is indexed by skill level, with 0 at level 0: level 3 costs 30 SP. The power row
    // below works alike, level 2 giving 50, but stops at level 4.
    bind(&g_MagicSpendSPDat, fixtures::MakePlainMember({fixtures::CostRow(1, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90})}));
    bind(&g_MagicPowerDat, fixtures::MakePlainMember({fixtures::CostRow(1, {0, 25, 50, 75, 100})}));
    // The passive skills the command phases test, each worth 1.
    std::vector<fixtures::RowBytes> passives;
    for (uint16_t id : {48, 115, 193, 413, 635, 664, 862, 867, 876, 881, 883}) passives.push_back(fixtures::SkillRow(id, 1));
    bind(&g_SkillDat, fixtures::MakePlainMember(passives));
}

void CommandScene::BindSkills(const std::vector<SkillDesc>& skills) { BindSkillTables(mTables, skills); }

// Skills fill the slots in the order given. Each call also makes its unit the active one, so with
// several actors the last one placed has the turn.
clsCharacter* CommandScene::Actor(int32_t index, int32_t cx, int32_t cz, const std::vector<uint16_t>& skillIds,
                                  int64_t sp, int32_t level) {
    stcCharaRecord* r = Record(index, 1020, 100, 100);
    r->stat[1] = 100;
    r->sp = sp;
    r->level = 10;
    int32_t n = 0;
    for (uint16_t id : skillIds) {
        // The record stores learn ids rather than skill ids, which is why SlotOf converts back
        // before comparing.
        r->magicId[n] = gLearnIdFromSkillId(id);
        r->magicSkillLevel[n] = static_cast<int8_t>(level);
        r->magicLevel[n] = static_cast<int8_t>(level);
        ++n;
    }
    r->magicCount = static_cast<int8_t>(n);
    clsCharacter* u = Place(index, r, 1020, cx, cz);
    u->mSide = 0;
    g_BattleWork.activeUnit = index;
    return u;
}

// Leaves the active unit alone, so it may be called before or after Actor. The two share one index
// range for records and units, so each unit needs its own index.
clsCharacter* CommandScene::Enemy(int32_t index, int32_t cx, int32_t cz) {
    stcCharaRecord* r = Record(index, 1020, 100, 100);
    clsCharacter* u = Place(index, r, 1020, cx, cz);
    u->mSide = 1;
    return u;
}

// Looks only at slots below magicCount; if a skill was learned twice, the first slot is returned.
int32_t CommandScene::SlotOf(const stcCharaRecord* record, uint16_t skillId) {
    for (int32_t i = 0; i < record->magicCount; ++i) {
        if (gSkillIdFromLearnId(record->magicId[i]) == skillId) return i;
    }
    return -1;
}

void CommandScene::Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) BattleTask(1);
}

void CommandScene::Press(int32_t button) {
    // The button goes in the second list, for new presses, with nothing in the held list; HoldFor
    // uses the held list instead. Releasing after the frame keeps the press out of later frames.
    cursortest::SetButtons({}, {{button, 2}});
    BattleTask(1);
    cursortest::ReleaseButtons();
}

void CommandScene::HoldFor(int32_t button, int32_t frames) {
    cursortest::SetButtons({button});
    Frames(frames);
    cursortest::ReleaseButtons();
}

// Runs no frame itself: the phase first executes on the next Frames, Press or HoldFor. When it
// pops, `below` is current again.
void CommandScene::Enter(int32_t below, int32_t phase) {
    gSetBattlePhaseClear(below);
    gPushBattlePhase(phase);
}

}  // namespace commandtest
