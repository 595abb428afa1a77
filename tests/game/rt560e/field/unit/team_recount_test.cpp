/*
 * Checks the per-team totals that gRecountTeams derives from the battle units, and the flag that
 * gNotePlayerHit raises for a player's hit. Most tests place units through the fixture, alter a
 * few of their fields, recount once and compare the totals of one or more teams. Units, team
 * records and battle statistics are globals, so the fixture clears them around the tests.
 */
#include "game/rt560e/field/unit/team_recount.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "tests/fixtures/database_writer.h"
#include "tests/game/rt560e/field/unit/unit_world.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using fixtures::MakePlainMember;
using game_test::BoundTable;

// A pirate.dat row with its id at byte 64.
fixtures::RowBytes PirateRow(uint16_t id) {
    fixtures::RowBytes row(stcPirateDat::kRowSize);
    row.u16(64, id);
    return row;
}

class TeamRecount : public unittest::UnitScene {
protected:
    void SetUp() override {
        UnitScene::SetUp();
        // The tests use unit numbers up to 10, which twelve records cover.
        mRecords.resize(12);
        gClearTeamRecords(g_BattleTeams);
    }
    void TearDown() override {
        // The tests write these fields directly into the global units, so they are zeroed here and
        // cannot change the counts of a later test.
        for (clsCharacter& unit : g_BattleUnits) {
            unit.mRemoved = unit.mWeaponChangeCountdown = unit.mMarkByte = unit.mPirateFlag = 0;
            unit.mPirateId = 0;
        }
        gClearTeamRecords(g_BattleTeams);
        gResetBattleStats();
        UnitScene::TearDown();
    }
    // Puts unit i on column i of row 3, so no two units share a cell. The team goes into both the
    // record's origin and the unit's side, which keeps the two in agreement.
    clsCharacter* Unit(int32_t i, uint8_t team, int64_t hp = 100) {
        stcCharaRecord* r = Record(i, 1010, hp);
        r->origin = team;
        clsCharacter* u = Place(i, r, 1010, i, 3);
        u->mSide = team;
        return u;
    }
    void Recount() { gRecountTeams(g_BattleTeams); }
};

TEST_F(TeamRecount, ObjectsCountAsUnitsButNotAsFighters) {
    // Class group 51 and class family 481 each mark an object. Team 1 has two of the first sort,
    // hence 2 units and 0 fighters; team 2 has one of the second beside a normal unit, hence 2 and
    // 1.
    for (int32_t i = 0; i < 2; ++i) Unit(i, 1)->mRecord->classGroup = 51;
    Unit(2, 2)->mRecord->classFamily = 481;
    Unit(3, 2);
    Recount();
    EXPECT_EQ(g_BattleTeams[1].mUnitCount, 2);
    EXPECT_EQ(g_BattleTeams[1].mFighterCount, 0) << "a team of objects only";
    EXPECT_EQ(g_BattleTeams[2].mUnitCount, 2);
    EXPECT_EQ(g_BattleTeams[2].mFighterCount, 1);
    EXPECT_EQ(g_BattleTeams[0].mUnitCount, 0);
}

// A dead unit leaves the unit and fighter counts but stays in the weapon,
// mark, AI and passive counts; a removed or inactive one counts nowhere.
TEST_F(TeamRecount, DeadRemovedAndInactiveUnits) {
    // Unit 0 has no HP, unit 1 is removed and unit 2 is inactive. All three carry the same weapon,
    // mark, AI type and passive, so a count of 1 below can come only from the dead one.
    for (int32_t i = 0; i < 3; ++i) {
        clsCharacter* u = Unit(i, 0, i == 0 ? 0 : 100);
        u->mRecord->equip[0].itemId = 40;
        u->mRecord->equip[0].kind = 3;
        u->mMarkByte = 1;
        u->mAiType = 2;
        GivePassive(u->mRecord, 669);
    }
    g_BattleUnits[1].mRemoved = 1;
    g_BattleUnits[2].mActive = 0;
    Recount();
    const stcBattleTeam& t = g_BattleTeams[0];
    EXPECT_EQ(t.mUnitCount, 0);
    EXPECT_EQ(t.mFighterCount, 0);
    EXPECT_EQ(t.mWeaponKindCount[3], 1);
    EXPECT_EQ(t.mMarkedCount, 1);
    EXPECT_EQ(t.mAiType2Count, 1);
    EXPECT_EQ(t.mPassive669Count, 1);
    EXPECT_EQ(gGetTeamPassive669Count(0), 1);
}

TEST_F(TeamRecount, WeaponKindsOfWaitingAndEmptySlotsAreLeftOut) {
    const struct {
        uint16_t item;
        uint8_t kind;
        uint8_t countdown;
    } units[] = {{40, 1, 0}, {41, 7, 0}, {42, 7, 2}, {0, 7, 0}, {43, 8, 0}};
    // Of the three entries of kind 7 only item 41 counts: item 42 still has a countdown of 2, and
    // the last has item id 0.
    int32_t i = 0;
    for (const auto& c : units) {
        clsCharacter* u = Unit(i++, 3);
        u->mRecord->equip[0].itemId = c.item;
        u->mRecord->equip[0].kind = c.kind;
        u->mWeaponChangeCountdown = c.countdown;
    }
    Recount();
    const stcBattleTeam& t = g_BattleTeams[3];
    EXPECT_EQ(t.mWeaponKindCount[1], 1);
    EXPECT_EQ(t.mWeaponKindCount[7], 1) << "the waiting unit and the empty slot are left out";
    // Item 43 is equipped and has no countdown, yet its kind 8 is not counted.
    EXPECT_EQ(t.mWeaponKindCount[8], 0);
    EXPECT_EQ(t.mWeaponKindCount[0], 0);
}

TEST_F(TeamRecount, PiratesCountByTheirTableRow) {
    // Counts are kept by row number and not by pirate id: id 7 is row 0 and id 12 is row 1, so the
    // two living units with id 12 give mPirateCount[1] = 2.
    BoundTable<clsDataBase<stcPirateDat>> pirates{&g_PirateDat, MakePlainMember({PirateRow(7), PirateRow(12)})};
    const struct {
        uint16_t id;
        uint8_t flag;
        int64_t hp;
    } units[] = {{12, 1, 100}, {12, 1, 100}, {7, 1, 0}, {7, 0, 100}, {99, 1, 100}, {0, 1, 100}};
    int32_t i = 0;
    for (const auto& c : units) {
        clsCharacter* u = Unit(i++, 1, c.hp);
        u->mPirateId = c.id;
        u->mPirateFlag = c.flag;
    }
    Recount();
    EXPECT_EQ(g_BattleTeams[1].mPirateCount[1], 2);
    EXPECT_EQ(g_BattleTeams[1].mPirateCount[0], 0) << "the dead pirate and the one without the flag";
    // Id 99 has no row and id 0 names no pirate; neither may end up in one of the remaining
    // counters.
    for (int32_t row = 2; row < kTeamPirateRowCount; ++row) EXPECT_EQ(g_BattleTeams[1].mPirateCount[row], 0);
}

TEST_F(TeamRecount, RecountStartsFromZero) {
    // Team 2 gets no unit, so these values can only vanish if the recount clears teams that have
    // nobody in them.
    g_BattleTeams[2].mUnitCount = 9;
    g_BattleTeams[2].mPirateCount[5] = 3;
    Unit(0, 0);
    Recount();
    EXPECT_EQ(g_BattleTeams[2].mUnitCount, 0);
    EXPECT_EQ(g_BattleTeams[2].mPirateCount[5], 0);
    EXPECT_EQ(g_BattleTeams[0].mUnitCount, 1);
}

TEST_F(TeamRecount, PlayerHitOnTheSpecialMapOnly) {
    Unit(0, 0);
    Unit(1, 1);
    Unit(2, 0);
    Unit(10, 0);
    auto action = std::make_unique<stcBattleAction>();
    const struct {
        const char* name;
        int32_t special;
        int32_t actor;
        int32_t firstTarget;
        int32_t flag;
    } cases[] = {
        {"player on an enemy", 1, 0, 1, 1},
        {"not the special map", 0, 0, 1, 0},
        {"actor id 10", 1, 10, 1, 0},
        {"enemy acting", 1, 1, 0, 0},
        {"ally first, enemy second", 1, 0, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes first, so a flag raised by one case cannot pass for the result of the
        // next, and the special-map value set afterwards is not wiped.
        gResetBattleStats();
        g_BattleStats.mSpecialMapFlag = c.special;
        action->mClear();
        action->mAddActor(c.actor);
        action->mAddTarget(0, c.firstTarget);
        // Unit 1, the enemy, is the second target in each case. With unit 2, an ally, as first
        // target the flag is still 1, so the check looks past the first target.
        action->mAddTarget(1, 1);
        gNotePlayerHit(action.get());
        EXPECT_EQ(gGetPlayerHitFlag(), c.flag);
    }
}

}  // namespace
