#include "game/rt560e/field/unit/passive_aggregates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "game/rt560e/rules/battle/battle_state.h"
#include "game/rt560e/rules/character/passive_skill.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/field/unit/unit_world.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using fixtures::MakePlainMember;
using fixtures::SkillRow;
using game_test::BoundTable;

// Passive 276 is worth 5 a source, so that a unit holding it n times is worth
// 5n: an item, then n - 1 object passives on the unit's own cell code.
constexpr int32_t kPassive = 276;

class PassiveSums : public unittest::UnitScene {
protected:
    void SetUp() override {
        UnitScene::SetUp();
        gInstallPassiveUnitLookup();
        std::memset(g_TeamRelations, 0, sizeof g_TeamRelations);
        g_TeamRelations[0][1] = g_TeamRelations[1][0] = 1;
        // Every cell is side 0's deck: the object passives (kind 0) hold.
        std::memset(g_ShipPartGrid, 0, sizeof g_ShipPartGrid);
    }
    void TearDown() override {
        std::memset(g_TeamRelations, 0, sizeof g_TeamRelations);
        gClearShipPartGrid();
        g_PassiveUnitCellHook = nullptr;
        UnitScene::TearDown();
    }

    static void Worth(stcCharaRecord* r, int32_t id, int32_t n) {
        r->equip[1].itemId = 9;
        r->equip[1].habitExtra = static_cast<int16_t>(id);
        r->objectValue = n > 1 ? 1 : 0;
        for (int32_t i = 0; i < n - 1; ++i) r->objectPassive[i] = static_cast<uint16_t>(id);
    }
    clsCharacter* Unit(int32_t i, uint8_t side, int32_t worth, int32_t cx, int32_t cz, uint16_t classId = 1010) {
        stcCharaRecord* r = Record(i, classId);
        r->origin = side;
        Worth(r, kPassive, worth);
        return Place(i, r, classId, cx, cz);
    }

    BoundTable<clsDataBase<stcSkillDat>> mSkills{
        &g_SkillDat, MakePlainMember({SkillRow(kPassive, 5), SkillRow(698, 5), SkillRow(999, 1), SkillRow(652, 1)})};
};

// X at (10, 10) worth 5; its side: A beside it (10), B three cells off
// (15), C beside it but carried (20), D beside it and down (30); the foes: F
// beside it (25), G far off (35), an object unit O beside it (5).
TEST_F(PassiveSums, OverTheBattleUnits) {
    clsCharacter* x = Unit(0, 0, 1, 10, 10);
    Unit(1, 0, 2, 11, 10);
    Unit(2, 0, 3, 13, 10);
    clsCharacter* c = Unit(3, 0, 4, 10, 11);
    c->mCarriedBy = 1;
    clsCharacter* d = Unit(4, 0, 6, 9, 10);
    d->mRecord->hp = 0;
    Unit(5, 1, 5, 10, 9);
    Unit(6, 1, 7, 30, 30);
    Unit(7, 1, 1, 10, 9, 5100);

    EXPECT_EQ(x->mRecord->mGetPassiveSkillValue(kPassive), 5);
    EXPECT_EQ(gGetAllyAuraPassiveSkillValue(x, kPassive), 20);
    EXPECT_EQ(gAnyUnitHasPassiveSkill(kPassive), 115);
    EXPECT_EQ(gSumSidePassiveValue(x, kPassive), 50);
    EXPECT_EQ(gSumOpposedPassiveValue(0, kPassive), 65);
    EXPECT_EQ(gMaxOpposedPassiveValue(0, kPassive), 35);
    EXPECT_EQ(gSumOpposedPassiveValue(2, kPassive), 0);
    EXPECT_EQ(gSumAdjacentAllyPassiveValue(x, kPassive), 10);
    EXPECT_EQ(gSumAdjacentOpposedPassiveValue(x, kPassive), 25);
    EXPECT_EQ(gCountAdjacentAllies(x), 2);
    // A fifth of 100 HP raised by the foe's 25 percent, plus 1; halved while
    // guarding.
    EXPECT_EQ(x->mGetTurnHpAmount(), 26);
    x->mGuarding = 1;
    EXPECT_EQ(x->mGetTurnHpAmount(), 13);
}

TEST_F(PassiveSums, GuardAuraCountsGuardingNeighboursOnly) {
    clsCharacter* x = Unit(0, 0, 1, 10, 10);
    for (int32_t i = 1; i <= 2; ++i) {
        clsCharacter* ally = Place(i, Record(i, 1010), 1010, 10 + i % 2, 10 + i / 2);
        Worth(ally->mRecord, 698, i);
    }
    g_BattleUnits[2].mGuarding = 1;  // side 0 guards on its own turn
    EXPECT_EQ(gSumAdjacentAllyPassiveValue(x, 698), 10);
    g_BattleUnits[1].mGuarding = 1;
    EXPECT_EQ(gSumAdjacentAllyPassiveValue(x, 698), 15);
}

TEST_F(PassiveSums, HalvedHp) {
    struct Case {
        const char* name;
        uint16_t classId;
        int32_t passiveOnField;  // 0 none
        int64_t expected;
    };
    const Case cases[] = {
        {"plain", 1010, 999, 51},
        {"class 190 while some unit has 999", 190, 999, 101},
        {"class 190 alone", 190, 0, 51},
        {"class 750 while some unit has 999", 750, 999, 101},
        {"class 5211 while some unit has 652", 5211, 652, 101},
        {"class 5215 with 999 only", 5215, 999, 51},
    };
    for (const Case& c : cases) {
        stcCharaRecord* r = Record(0, 1010, 101);
        r->classId = c.classId;
        r->classFamily = static_cast<int16_t>(c.classId / 10);
        clsCharacter* holder = Unit(1, 1, 1, 40, 40);
        if (c.passiveOnField != 0) Worth(holder->mRecord, c.passiveOnField, 1);
        else holder->mActive = 0;
        EXPECT_EQ(gGetHalvedHp(r), c.expected) << c.name;
        holder->mRelease();
        holder->mActive = 0;
    }
    EXPECT_EQ(gGetHalvedHp(nullptr), 0);
}

TEST_F(PassiveSums, FindsTheUnitOfARecordAndItsCell) {
    clsCharacter* x = Unit(0, 0, 1, 12, 34);
    EXPECT_EQ(gFindUnitOfRecord(x->mRecord), x);
    EXPECT_EQ(gGetRecordCellCode(x->mRecord), 0);
    x->mSetPosition(-3.0f, 10.0f, 40.0f);
    EXPECT_EQ(gGetRecordCellCode(x->mRecord), 255);
    x->mActive = 0;
    EXPECT_EQ(gFindUnitOfRecord(x->mRecord), nullptr);
    EXPECT_EQ(gGetRecordCellCode(x->mRecord), -1);
    x->mActive = 1;
}

// Every lookup on a crowded field: sides and teams mixed, units of two cells,
// carried, down, guarding, object units, a unit without a record, and a
// record bound to two units. The answers taken while a scope is open are
// those of the scan, for every unit, side and passive.
class PassiveFieldScope : public PassiveSums {
protected:
    static constexpr int32_t kUnits = 48;
    static constexpr int32_t kIds[] = {kPassive, 698, 999};

    void Crowd() {
        mRecords.resize(kUnits);
        g_TeamRelations[1][2] = g_TeamRelations[2][1] = 1;
        for (int32_t i = 0; i < kUnits; ++i) {
            const uint16_t classId = i % 11 == 5 ? 5100 : 1010;
            clsCharacter* u = Unit(i, static_cast<uint8_t>(i % 3), 1 + i % 4, 10 + (i * 7) % 9, 10 + (i * 5) % 7, classId);
            u->mSide = static_cast<uint8_t>((i / 2) % 3);
            if (i % 6 == 1) Worth(u->mRecord, 698, 2);
            if (i % 9 == 4) Worth(u->mRecord, 999, 1);
            if (i % 5 == 2) {
                u->mFootprintCount = 2;
                u->mFootprint[1] = {1, 0};
            }
            if (i % 7 == 3) u->mCarriedBy = 0;
            if (i % 8 == 6) u->mRecord->hp = 0;
            if (i % 4 == 1) u->mGuarding = 1;
        }
        g_BattleUnits[kUnits - 1].mRecord = nullptr;
        g_BattleUnits[kUnits - 2].mRecord = g_BattleUnits[3].mRecord;
    }

    std::vector<int64_t> Answers() {
        std::vector<int64_t> answers;
        for (int32_t id : kIds) {
            answers.push_back(gAnyUnitHasPassiveSkill(id));
            for (int32_t side = 0; side < 4; ++side) {
                answers.push_back(gSumOpposedPassiveValue(side, id));
                answers.push_back(gMaxOpposedPassiveValue(side, id));
            }
            for (int32_t i = 0; i < kUnits; ++i) {
                const clsCharacter* u = &g_BattleUnits[i];
                answers.push_back(gGetAllyAuraPassiveSkillValue(u, id));
                answers.push_back(gSumSidePassiveValue(u, id));
                answers.push_back(gSumAdjacentAllyPassiveValue(u, id));
                answers.push_back(gSumAdjacentOpposedPassiveValue(u, id));
            }
        }
        for (int32_t i = 0; i < kUnits; ++i) {
            const clsCharacter* u = &g_BattleUnits[i];
            answers.push_back(gCountAdjacentAllies(u));
            answers.push_back(u->mRecord != nullptr ? u->mRecord->mGetPassiveSkillValue(kPassive) : -1);
            answers.push_back(gFindUnitOfRecord(&mRecords[i]) - g_BattleUnits);
            answers.push_back(gGetRecordCellCode(&mRecords[i]));
            answers.push_back(gGetHalvedHp(&mRecords[i]));
        }
        return answers;
    }
};

TEST_F(PassiveFieldScope, GivesTheAnswersOfTheScan) {
    Crowd();
    const std::vector<int64_t> scanned = Answers();
    // The field is varied enough to tell lookups apart.
    int32_t found[5] = {};
    for (int32_t i = 0; i < kUnits; ++i) {
        const clsCharacter* u = &g_BattleUnits[i];
        found[0] += gCountAdjacentAllies(u) != 0;
        found[1] += gSumAdjacentOpposedPassiveValue(u, kPassive) != 0;
        found[2] += gGetAllyAuraPassiveSkillValue(u, 698) != 0;
        found[3] += gSumAdjacentAllyPassiveValue(u, 698) != 0;
        found[4] += gSumAdjacentAllyPassiveValue(u, kPassive) != gGetAllyAuraPassiveSkillValue(u, kPassive);
    }
    for (int32_t n : found) EXPECT_GT(n, 0);
    {
        clsPassiveFieldScope scope;
        ASSERT_TRUE(scope.mIsServing());
        EXPECT_EQ(Answers(), scanned);
        EXPECT_EQ(Answers(), scanned);  // and again from what it took
        clsPassiveFieldScope nested;
        EXPECT_FALSE(nested.mIsServing());
        EXPECT_EQ(Answers(), scanned);
    }
    EXPECT_EQ(Answers(), scanned);
}

// A scope keeps the units' values of a bounded number of passives; the
// passives asked for after those (a hundred others first, here) are worked
// out at each use, with the same answers.
TEST_F(PassiveFieldScope, AnswersPassivesBeyondTheOnesItKeeps) {
    Crowd();
    const std::vector<int64_t> scanned = Answers();
    clsPassiveFieldScope scope;
    ASSERT_TRUE(scope.mIsServing());
    for (int32_t id = 2000; id < 2100; ++id) EXPECT_EQ(gAnyUnitHasPassiveSkill(id), 0) << id;
    EXPECT_EQ(Answers(), scanned);
}

TEST_F(PassiveFieldScope, AnswersForTheFieldItOpenedOn) {
    Crowd();
    clsCharacter* x = &g_BattleUnits[0];
    const int32_t before = gSumSidePassiveValue(x, kPassive);
    {
        clsPassiveFieldScope scope;
        EXPECT_EQ(gSumSidePassiveValue(x, kPassive), before);
        x->mRecord->hp = 0;  // changing the field inside a scope is the caller's fault
        EXPECT_EQ(gSumSidePassiveValue(x, kPassive), before);
    }
    EXPECT_EQ(gSumSidePassiveValue(x, kPassive), before - 5);
}

// A scope takes the field as it stands when it opens: after units join,
// leave, move, fall, change side or team, stop guarding, are set down or
// stop lending to their foes between two scopes, the next one answers as the
// scan of the changed field does.
TEST_F(PassiveFieldScope, AnswersTheChangedFieldAfterUnitsJoinOrLeave) {
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"a unit leaves", [] { g_BattleUnits[9].mActive = 0; }},
        {"a unit joins beside others",
         [this] {
             Unit(kUnits, 1, 3, 12, 12);
             Unit(kUnits + 1, 0, 2, 11, 12);
         }},
        {"a unit moves away", [this] { Place(2, g_BattleUnits[2].mRecord, 1010, 40, 40); }},
        {"a unit falls", [] { g_BattleUnits[0].mRecord->hp = 0; }},
        {"a unit changes side", [] { g_BattleUnits[4].mRecord->origin = 2; }},
        {"a guard stops guarding", [] { g_BattleUnits[1].mGuarding = 0; }},
        {"a carried unit is set down", [] { g_BattleUnits[3].mCarriedBy = -1; }},
        {"a unit changes team", [] { g_BattleUnits[12].mSide = 1; }},
        {"a foe becomes an object unit", [] { g_BattleUnits[8].mRecord->classFamily = 4810; }},
        {"a record moves to another unit",
         [] {
             g_BattleUnits[kUnits - 2].mRecord = g_BattleUnits[5].mRecord;
             g_BattleUnits[5].mActive = 0;
         }},
    };
    mRecords.reserve(kUnits + 2);  // the units keep pointing at their records
    Crowd();
    mRecords.resize(kUnits + 2);
    std::vector<int64_t> previous = Answers();
    for (const Change& change : changes) {
        {
            clsPassiveFieldScope before;  // a scope of the field before the change
            ASSERT_TRUE(before.mIsServing());
            EXPECT_EQ(Answers(), previous) << change.name;
        }
        change.apply();
        const std::vector<int64_t> scanned = Answers();
        EXPECT_NE(scanned, previous) << change.name << " changes some answer";
        clsPassiveFieldScope scope;
        ASSERT_TRUE(scope.mIsServing()) << change.name;
        EXPECT_EQ(Answers(), scanned) << change.name;
        previous = scanned;
    }
}

}  // namespace
