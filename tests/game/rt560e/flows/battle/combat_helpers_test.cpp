/*
 * Checks the helpers that decide who can act on whom in a battle, from height windows and target
 * rules to partners, supporters, steal chances, marked cells and enemy spawning. Apart from the
 * window table, the tests run on a small drawn field: digits in the rows give the height level of
 * each cell, and units are placed by slot, team and cell. A test then bends single fields of those
 * units, their records or the map type and asks the helper again, so each expectation hangs on the
 * one thing just changed.
 */
#include "game/rt560e/flows/battle/combat_helpers.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/range_overlay.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/flows/battle/field_scene.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using fieldtest::FieldScene;

// The overlay kind of the cell, -1 when it has no entry.
int32_t OverlayKind(int32_t x, int32_t z) {
    // Only the first m_rangeCount entries are valid, and the first match answers, so the overlay
    // must be cleared between two markings.
    for (int32_t i = 0; i < g_HexMap.m_rangeCount; ++i)
        if (g_HexMap.m_rangeX[i] == x && g_HexMap.m_rangeZ[i] == z) return g_HexMap.m_rangeKind[i];
    return -1;
}

class CombatHelpers : public FieldScene {
protected:
    // Level ground of 7 by 7 cells; tests that need slopes or more width draw their own field over
    // it.
    void SetUp() override {
        FieldScene::SetUp();
        Draw({"0000000", "0000000", "0000000", "0000000", "0000000", "0000000", "0000000"});
    }
    // The steal test leaves another map type behind, and resetting it here also covers a test that
    // stops early.
    void TearDown() override {
        g_GameWork.g_MapType = 0;
        FieldScene::TearDown();
    }
};

// The window grows by 12 per cell, with distance 0 treated like 1: distance 2 gives 24 and
// distance 10 gives 120. A long weapon gets 12 more on the upper side only, so 36 at distance 2.
// From distance 11 on nothing but equal height fits.
TEST(ReachTable, WindowsByDistanceAndWeapon) {
    const struct {
        int32_t distance;
        bool longWeapon;
        int32_t low, high;
    } cases[] = {
        {0, false, -12, 12}, {1, false, -12, 12}, {2, false, -24, 24}, {2, true, -24, 36},
        {10, false, -120, 120}, {10, true, -120, 132},
        {11, false, 0, 0},     {11, true, 0, 0},
        // Past the table: its last, closed window, never what lies beyond it.
        {12, false, 0, 0},     {40, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << (c.longWeapon ? " long" : ""));
        // Both start at 1, so a closed window of 0 and 0 must really have been written.
        int32_t low = 1, high = 1;
        gReachWindow(c.distance, c.longWeapon, &low, &high);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
}

TEST_F(CombatHelpers, ReachByHeightAndWeaponKind) {
    // Attacker on level 3 (36 above), target two cells away on level 0:
    // a drop of 36 is past 24 and within the 36 of bows and throwers.
    Draw({"3000000", "0000000"});
    clsCharacter* a = Unit(0, 0, 0, 0);
    clsCharacter* b = Unit(1, 1, 2, 0);
    // Kinds 4 and 5 are the long weapons. Only they, and only under slot rule 2, cover the drop of
    // 36.
    for (int32_t kind : {0, 1, 4, 5}) {
        SCOPED_TRACE(kind);
        a->mRecord->attackType = static_cast<uint8_t>(kind);
        const bool longWeapon = kind == 4 || kind == 5;
        EXPECT_EQ(gCanActOnUnit(*a, *b, 2, 2, 0, 0), longWeapon) << "slot rule 2 leaves the line test out";
        EXPECT_FALSE(gCanActOnUnit(*a, *b, 2, 1, 0, 0)) << "slot rule 1 never takes the long window";
    }
    a->mRecord->attackType = 0;
    Draw({"2000000", "0000000"});
    // A placed unit carries its own height, so after the redraw it is lowered by hand to level 2,
    // which is 24.
    a->mPos[1] = a->mGroundY = fieldtest::LevelHeight(2);
    EXPECT_TRUE(gCanActOnUnit(*a, *b, 2, 2, 0, 0)) << "24 is within the window";
}

// Rows of 13 cells are needed to stand 12 apart. The window there is 0 to 0, so level ground
// passes and a single step of 12 is already too much.
TEST_F(CombatHelpers, DistanceTwelveHasAClosedWindow) {
    Draw({"0000000000000", "0000000000000"});
    clsCharacter* a = Unit(0, 0, 0, 0);
    clsCharacter* b = Unit(1, 1, 12, 0);
    EXPECT_TRUE(gCanActOnUnit(*a, *b, 12, 2, 0, 0)) << "level ground fits the closed window";
    Draw({"0000000000001", "0000000000000"});
    b->mPos[1] = b->mGroundY = fieldtest::LevelHeight(1);
    EXPECT_FALSE(gCanActOnUnit(*a, *b, 12, 2, 0, 0));
}

TEST_F(CombatHelpers, SidesRangeAndObjects) {
    clsCharacter* a = Unit(0, 0, 3, 3);
    clsCharacter* foe = Unit(1, 1, 4, 3);
    clsCharacter* ally = Unit(2, 0, 3, 4);
    EXPECT_TRUE(gCanActOnUnit(*a, *foe, 1, 2, 0, 0));
    EXPECT_FALSE(gCanActOnUnit(*a, *ally, 1, 2, 0, 0)) << "rule 0 needs another team";
    EXPECT_TRUE(gCanActOnUnit(*a, *ally, 1, 2, 2, 0));
    EXPECT_FALSE(gCanActOnUnit(*a, *foe, 1, 2, 2, 0)) << "rule 2 needs the same team";
    EXPECT_TRUE(gCanActOnUnit(*a, *foe, 1, 2, 4, 0));
    EXPECT_FALSE(gCanActOnUnit(*a, *a, 1, 2, 4, 0)) << "never on itself";
    EXPECT_FALSE(gCanActOnUnit(*a, *foe, 1, 2, 1, 0)) << "rule 1 acts on object units only";
    foe->mCellX = 6;
    // Cells are 12 wide, so 6 x 12 + 6 = 78 is the middle of column 6. Cell and position are moved
    // together to keep the unit consistent; it now stands 3 cells away with a range of 1.
    foe->mPos[0] = 6 * 12 + 6;
    EXPECT_FALSE(gCanActOnUnit(*a, *foe, 1, 2, 0, 0)) << "out of range";
    // A range of 9 covers the distance, so only the inactive unit can be the reason for the
    // refusal.
    foe->mActive = 0;
    EXPECT_FALSE(gCanActOnUnit(*a, *foe, 9, 2, 0, 0));
}

// The search starts at the cell the facing points to and goes on through +z, +x, -z, -x in a
// circle until three partners are found. Facing 90 starts at +x and gives 2, 3, 4. A facing
// between the axes is taken to one of them: 44 counts as 0, and -135 as -90.
TEST_F(CombatHelpers, PartnersAreSoughtFromTheFacingsCellRoundTheClock) {
    clsCharacter* u = Unit(0, 0, 3, 3);
    // One ally on each side: +z (1), +x (2), -z (3), -x (4).
    Unit(1, 0, 3, 4);
    Unit(2, 0, 4, 3);
    Unit(3, 0, 3, 2);
    Unit(4, 0, 2, 3);
    const struct {
        int32_t facing;
        std::vector<int16_t> expected;
    } cases[] = {
        {90, {2, 3, 4}}, {0, {1, 2, 3}}, {-90, {4, 1, 2}}, {180, {3, 4, 1}}, {-135, {4, 1, 2}}, {44, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.facing);
        int16_t out[3] = {-1, -1, -1};
        // Four allies stand around the unit, but the answer stops at three, the size of the output
        // array.
        ASSERT_EQ(gFindTeamAttackPartners(*u, out, c.facing, -1), 3);
        EXPECT_EQ(std::vector<int16_t>(out, out + 3), c.expected);
    }
    int16_t out[3] = {-1, -1, -1};
    EXPECT_EQ(gFindTeamAttackPartners(*u, out, 90, 2), 3) << "the excluded unit is passed over";
    EXPECT_EQ(std::vector<int16_t>(out, out + 3), (std::vector<int16_t>{3, 4, 1}));
    // Slot 3 changes team in its record and in the unit, and slot 4 gets an ailment, so only 2 and
    // 1 are left to join.
    g_BattleUnits[3].mRecord->origin = 1;
    g_BattleUnits[3].mSide = 1;
    g_BattleUnits[4].mTurnState = 0;
    g_BattleUnits[4].mRecord->statusValue[2] = 1;
    EXPECT_EQ(gFindTeamAttackPartners(*u, out, 90, -1), 2) << "a foe and an ailing ally do not join";
}

TEST_F(CombatHelpers, SupportersJoinOnlyBelowTheirLimit) {
    clsCharacter* u = Unit(0, 0, 3, 3);
    clsCharacter* target = Unit(1, 1, 4, 3);
    clsCharacter* helper = Unit(2, 0, 5, 4);
    GivePassive(helper->mRecord, 305);
    // The helper at 5,4 is 1 + 1 = 2 cells from the target at 4,3, so a range of 2 just reaches it
    // and a range of 1 does not.
    helper->mRecord->attackRange = 2;
    gRecordSupportLimit(*helper->mRecord) = 2;
    int16_t out[kBattleUnitCount];
    helper->mSupportByte = 1;
    ASSERT_EQ(gFindSupportAttackers(*u, *target, out), 1);
    EXPECT_EQ(out[0], 2);
    helper->mSupportByte = 2;
    EXPECT_EQ(gFindSupportAttackers(*u, *target, out), 0) << "a count equal to the limit";
    // Back below the limit, so that only the shorter range can keep the helper out.
    helper->mSupportByte = 0;
    helper->mRecord->attackRange = 1;
    EXPECT_EQ(gFindSupportAttackers(*u, *target, out), 0) << "the target out of its reach";
}

TEST_F(CombatHelpers, StealChances) {
    clsCharacter* thief = Unit(0, 0, 3, 3);
    clsCharacter* target = Unit(1, 1, 4, 3);
    thief->mRecord->level = 100;
    target->mRecord->level = 10;
    stcItemWork& loot = target->mRecord->equip[1];
    loot.itemId = 300;
    loot.rarity = 50;
    loot.rowRank = 0;
    const stcItemWork tool{};
    // The thief looks toward +x; factor 12 from behind, 11 from a side, 10
    // from the front: factor x 100 x 10 / 100 + bonus / 2 - level 10.
    const struct {
        int32_t facing;
        int32_t bonus;
        int32_t expected;
    } cases[] = {{90, 0, 50}, {90, -160, 30}, {0, -140, 30}, {-90, -140, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.facing << " " << c.bonus);
        target->mSetFacing(c.facing);
        EXPECT_EQ(gGetStealChance(*thief, *target, 1, c.bonus, &tool), c.expected);
    }
    EXPECT_EQ(gGetStealChance(*thief, *target, 0, 0, &tool), 0) << "an empty slot";
    target->mSetFacing(90);
    // Now 120 + 30 - 10 = 140 loses 30 and 70, which leaves 40.
    loot.rarity = 0;
    EXPECT_EQ(gGetStealChance(*thief, *target, 1, 60, &tool), 40) << "rarity 0: class 2 costs 30, the byte 70 more";
    g_GameWork.g_MapType = 6;
    EXPECT_EQ(gGetStealChance(*thief, *target, 1, 60, &tool), 0) << "edited maps";
    g_GameWork.g_MapType = 0;

    EXPECT_EQ(gGetStealChance(*thief, *target, 4, 30, &tool), 0) << "the extra entry needs passive 408";
    GivePassive(thief->mRecord, 408);
    EXPECT_EQ(gGetStealChance(*thief, *target, 4, 30, &tool), 99) << "30 + 200 - 10, held to 99";
    // At level 5 the thief's share no longer makes up for the bonus of -30 and the target's 10, so
    // the sum falls below 0.
    thief->mRecord->level = 5;
    EXPECT_EQ(gGetStealChance(*thief, *target, 4, -30, &tool), 0) << "held to 0";

    stcItemWork sure{};
    sure.itemId = 7104;
    // Slot 0 is empty and gave 0 above, so the 100 comes from the tool alone, which is asked
    // before the slot.
    g_GameWork.g_MapType = 7;
    EXPECT_EQ(gGetStealChance(*thief, *target, 0, 0, &sure), 100) << "tool 7104 always succeeds";
}

TEST_F(CombatHelpers, SelectableCellsLieWithinRangeAroundTheUnitButNotUnderIt) {
    clsCharacter* u = Unit(0, 0, 3, 3);
    gClearRangeOverlay();
    gMarkSelectableCells(*u, 1, false, 3, 0);
    for (int32_t x = 0; x < 7; ++x)
        for (int32_t z = 0; z < 7; ++z) {
            // Distance is counted in steps along x and z, so range 1 marks four cells; the unit's
            // own cell has distance 0 and stays unmarked.
            const int32_t d = std::abs(x - 3) + std::abs(z - 3);
            SCOPED_TRACE(testing::Message() << x << "," << z);
            EXPECT_EQ(OverlayKind(x, z) == 3, d == 1);
        }
    gClearRangeOverlay();
    // With the line flag set, 3,5 and 4,4 are both 2 steps away, but only the first shares a
    // column or row with the unit.
    gMarkSelectableCells(*u, 2, true, 1, 1);
    EXPECT_EQ(OverlayKind(3, 5), 1) << "on its column";
    EXPECT_NE(OverlayKind(4, 4), 1) << "off its lines";
    gClearRangeOverlay();
}

TEST_F(CombatHelpers, ThirtyTwoFightersSpawnNothing) {
    // The active mark alone makes a slot count as a fighter here; the slots get no record.
    for (int32_t i = 0; i < 32; ++i) g_BattleUnits[40 + i].mActive = 1;
    EXPECT_EQ(gSpawnEnemyAtRandomCell(1010, 1, 1, 42, 42, 2, false), -1);
    // One slot less lifts the limit, so the second refusal must come from the field without
    // ground.
    g_BattleUnits[40].mActive = 0;
    Draw({"."});
    EXPECT_EQ(gSpawnEnemyAtRandomCell(1010, 1, 1, 42, 42, 2, false), -1) << "31 fighters, but no ground";
    for (int32_t i = 0; i < 32; ++i) g_BattleUnits[40 + i].mActive = 0;
}

// A skill hit is noted in the battle record's first list for a unit with
// passive 823, in its second list for an ordinary team-0 character whose
// base-layout committee piece grants 723; the damage rules read them back.
TEST_F(CombatHelpers, SkillHitsAreNotedInTheBattleRecordsLists) {
    game_test::BoundTable<clsDataBase<stcSkillDat>> skills(
        &g_SkillDat, fixtures::MakePlainMember({fixtures::SkillRow(823, 20), fixtures::SkillRow(723, 20)}));
    stcBaseLayout& layout = g_GameWork.baseLayout;
    const stcLayoutPiece savedPiece = layout.pieces[0];
    const int16_t savedCount = layout.pieceCount;
    // Ties piece id 5 to committee key 9, the key that both the member and the foe carry below.
    game_test::BindCommitteeGroups({{5, 9}});
    layout.pieces[0].id = 5;
    layout.pieces[0].grantedSkill = 723;
    // Only the first piece counts, so no other piece of the layout can grant the skill.
    layout.pieceCount = 1;

    clsCharacter* plain = Unit(0, 0, 1, 1);
    clsCharacter* watcher = Unit(1, 1, 2, 1);
    GivePassive(watcher->mRecord, 823);
    clsCharacter* member = Unit(2, 0, 3, 1);
    member->mRecord->pairKey[0] = 9;
    member->mRecord->pairCount = 1;
    clsCharacter* foe = Unit(3, 1, 4, 1);
    foe->mRecord->pairKey[0] = 9;
    foe->mRecord->pairCount = 1;

    const struct {
        const char* name;
        clsCharacter* unit;
        bool first, second;
    } cases[] = {
        {"no passive, no committee", plain, false, false},
        {"passive 823", watcher, true, false},
        {"a team-0 committee member of the 723 piece", member, false, true},
        {"the same committee on team 1", foe, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Notes stay in the lists until a reset, so without it a hit from the row before would
        // still be found.
        gResetBattleStats();
        gNoteCommitteeEvent(3001, c.unit);
        EXPECT_EQ(gHasIdA(3001), c.first);
        EXPECT_EQ(gHasIdB(3001), c.second);
    }
    // A null unit must be accepted without a crash; nothing else is checked here.
    gNoteCommitteeEvent(3001, nullptr);
    gResetBattleStats();
    layout.pieces[0] = savedPiece;
    layout.pieceCount = savedCount;
    game_test::BindCommitteeGroups({});
}

}  // namespace
