/*
 * Checks the bookkeeping of one battle action record: who acts, whom it hits, what each target
 * receives, and which cells are marked or sunk. A target's values lie at the same position in many
 * parallel arrays, while a separate slot table says which unit stands in which slot, so removing a
 * target shifts the arrays but only empties its slot. Positions outside the listed count read as
 * -1, 0 or false. Sunk cells and the skill lookup also depend on global state (map kind, terrain,
 * a game flag, unit records), which the tests put back before they end.
 */
#include "game/rt560e/game/character/unit/battle_action.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "tests/game/rt560e/game/hexmap/flat_map.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/game/table_fixture.h"

namespace {

using fixtures::MakePlainMember;
using game_test::BoundTable;

// Records are large: tests keep them on the heap.
std::unique_ptr<stcBattleAction> NewAction() { return std::make_unique<stcBattleAction>(); }

TEST(BattleAction, FreshAndClearedRecords) {
    // The queue's, the team-attack members' and the guard's records are built
    // fresh before the program entry.
    for (const stcBattleAction* global : {&g_BattleActions[0], &g_BattleActions[kBattleActionQueueCapacity - 1],
                                          &g_BattleSubActions[0], &g_BattleSubActions[kBattleSubActionCount - 1],
                                          &g_GuardAction}) {
        EXPECT_EQ(global->mGetTarget(0), -1);
        EXPECT_EQ(global->mGetWeaponSlot(), -1);
        EXPECT_EQ(global->mScriptDone, 0);
    }
    auto action = NewAction();
    EXPECT_EQ(action->mGetActorCount(), 0);
    EXPECT_EQ(action->mGetTargetCount(), 0);
    for (int32_t i = 0; i < kActionTargetCapacity; ++i) {
        ASSERT_EQ(action->mGetTarget(i), -1);
        ASSERT_EQ(action->mGetSlotUnit(i), -1);
        // A position without a recorded hit counts as missed, so a fresh record reads as missed
        // everywhere.
        ASSERT_TRUE(action->mIsMissed(i));
    }
    EXPECT_EQ(action->mSkillId, 0);
    EXPECT_EQ(action->mGetWeaponSlot(), -1);
    EXPECT_EQ(action->mQueueState, 0);

    action->mSpCost = 40;
    action->mScriptNumber = 7;
    action->mTargetX = 66;
    action->mTargetZ = 18;
    // The target is listed before its status entry is written, because mSetStatusEntry ignores a
    // position at or past the target count.
    action->mAddActor(3);
    action->mAddTarget(2, 5);
    action->mSetResult(0, 99);
    action->mSetStatusEntry(0, 4, 3, 2);
    action->mQueueState = 20;
    action->mSetWeaponSlot(1);
    action->mSetApplyFlagB();
    action->mClear();
    // The clear is partial: SP cost, script number and target cell survive it, while the lists,
    // results, status entries, queue state, weapon slot and flag B return to their fresh values.
    EXPECT_EQ(action->mSpCost, 40);
    EXPECT_EQ(action->mScriptNumber, 7);
    EXPECT_EQ(action->mTargetX, 66);
    EXPECT_EQ(action->mTargetZ, 18);
    EXPECT_EQ(action->mGetActorCount(), 0);
    EXPECT_EQ(action->mActors[0], 0);
    EXPECT_EQ(action->mGetTarget(0), -1);
    // Slot 2 is where unit 5 was added, so the slot table is emptied along with the target list.
    EXPECT_EQ(action->mGetSlotUnit(2), -1);
    EXPECT_EQ(action->mGetResult(0), 0);
    EXPECT_EQ(action->mStatusAmount[0].amount[4], 0);
    EXPECT_EQ(action->mQueueState, 0);
    EXPECT_EQ(action->mGetWeaponSlot(), -1);
    EXPECT_FALSE(action->mGetApplyFlagB());
}

// Fills every per-target array of position p with a value derived from the
// unit there, so that a move shows in each.
void Tag(stcBattleAction& a, int32_t p) {
    // Reads the unit from the record itself, so the target must have been added at p before this
    // runs.
    const int32_t u = a.mTargets[p];
    // Different offsets keep the arrays apart: unit 21 gives result 1021, hit kind 2, special
    // skill 321 and shown value 2021, so values copied into the wrong array would show.
    a.mResult[p] = 1000 + u;
    a.mHitKind[p] = 1 + u % 2;
    // One element stands for the whole status row of the position; units in the twenties fit the
    // signed byte.
    a.mStatusAmount[p].amount[7] = static_cast<int8_t>(u);
    a.mStatusParam[p].param[63] = static_cast<uint8_t>(u + 1);
    a.mSpecialSkill[p] = static_cast<int16_t>(300 + u);
    a.mCritical[p] = a.mLethal[p] = a.mDefeated[p] = a.mHalfHp[p] = static_cast<uint8_t>(u);
    a.mResultFlagA[p] = a.mResultFlagB[p] = a.mTargetMark[p] = static_cast<uint8_t>(u);
    a.mFacingClass[p] = u;
    a.mShownPercent[p] = a.mHeightBonus[p] = static_cast<int8_t>(u);
    a.mShownValue[p] = 2000 + u;
    a.mTargetTriple[0][p] = a.mTargetTriple[1][p] = a.mTargetTriple[2][p] = static_cast<int16_t>(u);
}

// The arrays of position p hold unit u's values; u -1: the freed values.
void ExpectTagged(const stcBattleAction& a, int32_t p, int32_t u) {
    SCOPED_TRACE("position " + std::to_string(p));
    const bool freed = u < 0;
    EXPECT_EQ(a.mTargets[p], u);
    EXPECT_EQ(a.mResult[p], freed ? 0 : 1000 + u);
    EXPECT_EQ(a.mHitKind[p], freed ? 0 : 1 + u % 2);
    // Tag does not write the team. The expected u % 4 is the side given to the unit before it was
    // added, for example 2 for unit 22.
    EXPECT_EQ(a.mTargetTeam[p], freed ? 0 : u % 4);
    EXPECT_EQ(a.mStatusAmount[p].amount[7], freed ? 0 : u);
    EXPECT_EQ(a.mStatusParam[p].param[63], freed ? 0 : u + 1);
    EXPECT_EQ(a.mSpecialSkill[p], freed ? 0 : 300 + u);
    const int32_t b = freed ? 0 : u;
    for (int32_t v : {int32_t(a.mCritical[p]), int32_t(a.mLethal[p]), int32_t(a.mDefeated[p]), int32_t(a.mHalfHp[p]),
                      int32_t(a.mResultFlagA[p]), int32_t(a.mResultFlagB[p]), int32_t(a.mTargetMark[p]),
                      a.mFacingClass[p], int32_t(a.mShownPercent[p]), int32_t(a.mHeightBonus[p]),
                      int32_t(a.mTargetTriple[0][p]), int32_t(a.mTargetTriple[1][p]), int32_t(a.mTargetTriple[2][p])})
        EXPECT_EQ(v, b);
    EXPECT_EQ(a.mShownValue[p], freed ? 0 : 2000 + u);
}

// Targets added as (slot, unit) = (10 + i, units[i]); one removal.
struct RemoveCase {
    const char* name;
    std::vector<int32_t> units;
    // Position in the target list, not a slot or a unit; a value outside the list is allowed and
    // must change nothing.
    int32_t remove;
    std::vector<int32_t> after;
};

class RemoveTarget : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveTarget, MovesEveryPerTargetArray) {
    const RemoveCase& c = GetParam();
    // Sides are set before the targets are added, so that each position has a known team to
    // compare with.
    for (int32_t u : c.units) g_BattleUnits[u].mSide = static_cast<uint8_t>(u % 4);
    auto action = NewAction();
    for (size_t i = 0; i < c.units.size(); ++i) {
        // Slots start at 10 while positions start at 0, so mixing up the two numberings cannot
        // pass unnoticed.
        action->mAddTarget(10 + static_cast<int32_t>(i), c.units[i]);
        Tag(*action, static_cast<int32_t>(i));
    }
    // In MiddleOfThree, removing position 1 of {21, 22, 23} moves unit 23's values from position 2
    // to 1, resets position 2 and empties slot 11, while slots 10 and 12 still hold 21 and 23.
    action->mRemoveTarget(c.remove);
    ASSERT_EQ(action->mGetTargetCount(), static_cast<int32_t>(c.after.size()));
    for (size_t p = 0; p < c.units.size(); ++p)
        ExpectTagged(*action, static_cast<int32_t>(p), p < c.after.size() ? c.after[p] : -1);
    // The removed unit's slot is empty; the others keep theirs.
    for (size_t i = 0; i < c.units.size(); ++i) {
        // An out-of-range removal keeps the whole list; otherwise only the slot filled together
        // with the removed position is emptied.
        const bool kept = c.remove < 0 || c.remove >= static_cast<int32_t>(c.units.size()) ||
                          static_cast<int32_t>(i) != c.remove;
        EXPECT_EQ(action->mGetSlotUnit(10 + static_cast<int32_t>(i)), kept ? c.units[i] : -1) << i;
    }
    // The units are global, so their sides go back to 0 for the tests that follow.
    for (int32_t u : c.units) g_BattleUnits[u].mSide = 0;
}

const RemoveCase kRemoveCases[] = {
    {"FirstOfThree", {21, 22, 23}, 0, {22, 23}},
    {"MiddleOfThree", {21, 22, 23}, 1, {21, 23}},
    {"LastOfThree", {21, 22, 23}, 2, {21, 22}},
    {"OnlyTarget", {7}, 0, {}},
    {"PastTheCountChangesNothing", {21, 22}, 2, {21, 22}},
    {"NegativeChangesNothing", {21, 22}, -1, {21, 22}},
};
INSTANTIATE_TEST_SUITE_P(Cases, RemoveTarget, ::testing::ValuesIn(kRemoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BattleAction, AddingStopsAtTheArraySizes) {
    auto action = NewAction();
    // Twelve adds offer units 100 to 111. The ten places take 100 to 109 and the last two are
    // dropped, so the earliest actors stay.
    for (int32_t i = 0; i < 12; ++i) action->mAddActor(100 + i);
    EXPECT_EQ(action->mGetActorCount(), kActionActorCapacity);
    EXPECT_TRUE(action->mHasActor(109));
    EXPECT_FALSE(action->mHasActor(110));
    EXPECT_EQ(action->mGetActor(10), -1);

    // Below 100 the remainder equals i, so slot, unit and position share one number and 95 is the
    // last one kept.
    for (int32_t i = 0; i < 100; ++i) action->mAddTarget(i, i % 162);
    EXPECT_EQ(action->mGetTargetCount(), kActionTargetCapacity);
    EXPECT_EQ(action->mGetTarget(95), 95);
    EXPECT_EQ(action->mGetTarget(96), -1);
    EXPECT_EQ(action->mGetSlotUnit(96), -1);

    // Sunk cells: map kind 5 over terrain at -30 everywhere.
    const uint8_t savedMapType = g_GameWork.g_MapType;
    g_GameWork.g_MapType = 5;
    terraintest::ResetFlatMap(80, 80);
    // The map's 79 columns: the most the terrain holds.
    for (int32_t x = 0; x < 79; ++x)
        for (int32_t z = 0; z < 2; ++z) g_HexMap.mSetCellHeight(x, z, -30.0f);
    // Adds run along row 0 and then into row 1. The last kept entry, number 95, is therefore
    // column 95 - 79 = 16 of row 1.
    for (int32_t i = 0; i < 100; ++i) action->mAddSunkCell(i % 79, i / 79);
    EXPECT_EQ(action->mGetSunkCellCount(), kActionSunkCellCapacity);
    EXPECT_EQ(action->mGetSunkCell(95).x, 16);
    EXPECT_EQ(action->mGetSunkCell(95).z, 1);
    terraintest::ResetFlatMap(80, 80);
    g_GameWork.g_MapType = savedMapType;
}

// The marked-cell list keeps 96 cells, drops every entry of an unmarked
// cell, answers nothing beyond its cells and is emptied by the clear.
TEST(BattleAction, MarkedCells) {
    auto action = NewAction();
    int32_t cell[2] = {-7, -7};
    EXPECT_FALSE(action->mGetCell(0, cell)) << "a fresh record marks nothing";
    // The negative z shows that marking does not compare the cell with the map, unlike the
    // sunk-cell list with its terrain test.
    for (int32_t i = 0; i < 100; ++i) action->mMarkCell(i, -i);
    ASSERT_TRUE(action->mGetCell(95, cell));
    EXPECT_EQ(cell[0], 95);
    EXPECT_EQ(cell[1], -95);
    EXPECT_FALSE(action->mGetCell(96, cell)) << "the 97th cell is not kept";
    EXPECT_FALSE(action->mGetCell(-1, cell));
    action->mClear();
    EXPECT_FALSE(action->mGetCell(0, cell));
    // Marking keeps duplicates, so (2, 3) is stored twice. Unmarking drops both and keeps the
    // order of the rest; (2, 4) stays because both coordinates must match.
    for (auto [x, z] : {std::pair{2, 3}, {4, 5}, {2, 3}, {2, 4}}) action->mMarkCell(x, z);
    action->mUnmarkCell(2, 3);
    std::vector<std::pair<int32_t, int32_t>> left;
    for (int32_t i = 0; action->mGetCell(i, cell); ++i) left.emplace_back(cell[0], cell[1]);
    EXPECT_EQ(left, (std::vector<std::pair<int32_t, int32_t>>{{4, 5}, {2, 4}}));
}

TEST(BattleAction, SlotLookupAndGuardedReads) {
    auto action = NewAction();
    action->mAddTarget(4, 30);
    action->mAddTarget(9, 31);
    // Written straight into the slot table: the slot now names a unit, but the lookup must still
    // answer -1 because no target position holds that unit.
    action->mSlotTargets[12] = 77;  // a slot whose unit is not listed
    struct Case {
        int32_t slot, index;
    };
    for (const Case& c : {Case{4, 0}, Case{9, 1}, Case{5, -1}, Case{12, -1}, Case{96, -1}, Case{-1, -1}})
        EXPECT_EQ(action->mSlotToTargetIndex(c.slot), c.index) << c.slot;

    // Two targets are listed, so position 1 is the last that accepts an entry.
    action->mSetStatusEntry(1, 5, -3, 4);
    action->mSetStatusEntry(2, 5, -3, 4);  // at the count: ignored
    // Bypasses the guarded setter to show that the getter checks the count as well.
    action->mStatusAmount[2].amount[6] = 9;
    EXPECT_EQ(action->mGetStatusAmount(1, 5), -3);
    EXPECT_EQ(action->mGetStatusParam(1, 5), 4);
    EXPECT_EQ(action->mGetStatusAmount(2, 5), 0);
    EXPECT_EQ(action->mGetStatusAmount(2, 6), 0);  // read back as 0 although stored
    // A removal is stored as the amount -120 with parameter 0, replacing the -3 and 4 entered
    // before.
    action->mSetStatusRemoval(1, 5);
    EXPECT_EQ(action->mGetStatusAmount(1, 5), -120);
    EXPECT_EQ(action->mGetStatusParam(1, 5), 0);

    action->mSetResult(1, -25);
    EXPECT_EQ(action->mGetResult(1), -25);
    EXPECT_FALSE(action->mIsMissed(1));
    EXPECT_EQ(action->mGetResult(96), 0);
    EXPECT_EQ(action->mGetResult(-1), 0);

    EXPECT_FALSE(action->mAnyTargetMarked());
    // Two targets are listed, so a mark at position 2 has no effect on the query.
    action->mSetTargetMark(2);  // not listed
    EXPECT_FALSE(action->mAnyTargetMarked());
    action->mSetTargetMark(1);
    EXPECT_TRUE(action->mAnyTargetMarked());
}

// Area 4 has cells of kinds 1, 2 and 3 (two count); area 5 one cell of kind 1.
class SetSkill : public ::testing::Test {
protected:
    // An area entry gives its number, first cell and cell count: area 4 owns cells 0 to 2 and area
    // 5 owns cell 3.
    BoundTable<clsAttackMapDataBase> mAreas{
        &g_AttackMapDataBase,
        fixtures::MakeAttackMapMember({fixtures::AttackAreaEntry(4, 0, 3), fixtures::AttackAreaEntry(5, 3, 1)},
                                      {fixtures::AttackCell(0, 0, 1), fixtures::AttackCell(1, 0, 2),
                                       fixtures::AttackCell(0, 1, 3), fixtures::AttackCell(0, 0, 1)})};
    BoundTable<clsMagicDat> mMagic{&g_MagicDat,
                                   MakePlainMember({fixtures::MagicRow(11).u16(336, 4), fixtures::MagicRow(12).u16(336, 5)})};
};

TEST_F(SetSkill, CountsTheAreaCells) {
    auto action = NewAction();
    // The second argument is the area. One counted cell leaves the multi-cell flag at 0, two set
    // it to 1; the cell of kind 3 is not counted.
    action->mSetSkill(11, 5);
    EXPECT_EQ(action->mSkillId, 11);
    EXPECT_EQ(action->mMultiCellArea, 0);
    action->mSetSkill(11, 4);
    EXPECT_EQ(action->mMultiCellArea, 1);
    // Area 5 would have brought the flag back to 0, so the 1 that remains shows that skill 0 skips
    // the area.
    action->mSetSkill(0, 5);  // a plain attack keeps the rest
    EXPECT_EQ(action->mSkillId, 0);
    EXPECT_EQ(action->mMultiCellArea, 1);

    // Reset first, since skill 11's own area 4 would raise the flag if it were looked up without
    // an actor.
    action->mMultiCellArea = 0;
    action->mSetSkill(11, -1);  // no leading actor: only the id
    EXPECT_EQ(action->mSkillId, 11);
    EXPECT_EQ(action->mMultiCellArea, 0);

    // The leading actor's area for the skill: its record reads the plain column.
    stcCharaRecord record;
    record.mClear();
    // The record is a local variable, so the unit's old pointer must return before the test ends
    // or the global unit would point at a dead object.
    stcCharaRecord* saved = g_BattleUnits[40].mRecord;
    g_BattleUnits[40].mRecord = &record;
    action->mAddActor(40);
    action->mSetSkill(11, -1);
    EXPECT_EQ(action->mMultiCellArea, 1);
    // Row 12 names area 5 with its single cell, so a lookup also lowers a flag that was already
    // set.
    action->mSetSkill(12, -1);
    EXPECT_EQ(action->mMultiCellArea, 0);
    g_BattleUnits[40].mRecord = saved;
}

TEST(SunkCells, OnlySunkTerrainAndRemoval) {
    const uint8_t savedMapType = g_GameWork.g_MapType;
    // Terrain at -23 in columns 0-1, -24 from column 2 on.
    terraintest::ResetFlatMap(80, 80);
    for (int32_t x = 0; x < 80; ++x)
        for (int32_t z = 0; z < 80; ++z) g_HexMap.mSetCellHeight(x, z, x >= 2 ? -24.0f : -23.0f);
    auto action = NewAction();
    g_GameWork.g_MapType = 5;
    action->mAddSunkCell(1, 3);  // corner x 12: not sunk
    EXPECT_EQ(action->mGetSunkCellCount(), 0);
    action->mAddSunkCell(2, 3);
    action->mAddSunkCell(4, 5);
    // The same cell may be listed twice; the list now holds (2, 3), (4, 5), (2, 3).
    action->mAddSunkCell(2, 3);
    EXPECT_EQ(action->mGetSunkCellCount(), 3);
    // Cell (6, 6) lies on sunk terrain, so its refusal comes from flag 4230 here and from map kind
    // 4 below.
    gPutGameFlag(4230, 1);
    action->mAddSunkCell(6, 6);
    gPutGameFlag(4230, 0);
    g_GameWork.g_MapType = 4;
    action->mAddSunkCell(6, 6);
    EXPECT_EQ(action->mGetSunkCellCount(), 3);

    // One call takes out one entry, unlike the unmarking of cells. What is left is (4, 5), (2, 3),
    // and the freed last entry reads 0.
    action->mRemoveSunkCell(2, 3);  // the first of two
    EXPECT_EQ(action->mGetSunkCellCount(), 2);
    EXPECT_EQ(action->mGetSunkCell(0).x, 4);
    EXPECT_EQ(action->mGetSunkCell(1).x, 2);
    EXPECT_EQ(action->mGetSunkCell(2).x, 0);
    action->mRemoveSunkCell(9, 9);
    EXPECT_EQ(action->mGetSunkCellCount(), 2);

    // Both flags are raised first to show that clearing the sunk cells lowers them too.
    action->mMarkAfterEffectDone();
    action->mSetLiftAllSunk();
    action->mClearSunkCells();
    EXPECT_EQ(action->mGetSunkCellCount(), 0);
    EXPECT_FALSE(action->mIsAfterEffectDone());
    EXPECT_FALSE(action->mGetLiftAllSunk());
    terraintest::ResetFlatMap(80, 80);
    g_GameWork.g_MapType = savedMapType;
}

}  // namespace
