/*
 * Checks the small calculations that feed a hit: evasion, critical rolls, hit bonuses, ailment
 * chance, repeat count and the area factors. The fixture binds a skill table and a magic table to
 * the globals and places an attacker in slot 0 and a target in slot 1, four cells apart. A case
 * then equips passives on the unit records, sets the few fields that matter and calls one method.
 * The expected numbers come from the values in PassiveRows, so changing a value there changes
 * results further down. Looping cases clear equippedPassiveSlots before each pass, or passives
 * would pile up.
 */
#include "game/rt560e/game/character/unit/hit_pieces.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "game/rt560e/game/battle/battle_counters.h"
#include "game/rt560e/game/battle/battle_state.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/database/database_tables.h"
#include "game/rt560e/game/game/game_flags.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/game/character/unit/unit_world.h"
#include "tests/game/rt560e/game/table_fixture.h"

using fixtures::MakePlainMember;
using game_test::BoundTable;
using game_test::ScopedRandScript;
using unittest::UnitScene;

namespace {

// Every passive the pieces read, each worth the value the cases use.
std::vector<fixtures::RowBytes> PassiveRows() {
    // Pairs of passive id and value. The unsigned byte limits a value to 255; a penalty is stored
    // as a positive number and the calculation subtracts it.
    const struct {
        uint16_t id;
        uint8_t value;
    } kValues[] = {{54, 20}, {351, 50}, {620, 30}, {352, 10}, {353, 25}, {354, 50}, {356, 50}, {886, 50}, {631, 0},
                   {383, 1}, {248, 1},  {326, 1},  {360, 1},  {334, 7},  {342, 4},  {370, 9},  {850, 1},  {633, 17},
                   {386, 1}, {345, 6},  {325, 8},  {814, 1},  {824, 3},  {338, 11}, {339, 2},  {340, 1},  {341, 4},
                   {347, 3}, {337, 2},  {646, 5},  {632, 13}, {692, 2},  {323, 1},  {630, 1},  {333, 1},  {366, 40},
                   {324, 1}, {253, 1},  {320, 60}, {636, 2},  {266, 5},  {286, 4},  {281, 3},  {212, 6},  {361, 12},
                   {369, 9}, {863, 15}, {357, 21}, {349, 3},  {355, 4}};
    std::vector<fixtures::RowBytes> rows;
    for (const auto& v : kValues) rows.push_back(fixtures::SkillRow(v.id, v.value));
    return rows;
}

// Builds a magic row with its effect slot 0 filled in: byte 312 is the slot's kind and byte 317
// its value. The cast keeps the bit pattern of a negative value, so -1 is stored as 255.
fixtures::RowBytes SlotRow(uint16_t id, uint8_t type, uint8_t element, uint8_t kind, int8_t value) {
    fixtures::RowBytes row = fixtures::MagicRow(id, type, element);
    row.u8(312, kind).u8(317, static_cast<uint8_t>(value));
    return row;
}

// Owns the bound tables for the length of one case; the two unit pointers refer to units placed in
// the scene and are not owned.
class HitPieces : public UnitScene {
protected:
    void SetUp() override {
        UnitScene::SetUp();
        // The base scene has to be up before tables are bound over the globals. The magic rows
        // differ in what the cases branch on: 31 is the healing type, 32 has effect kind 108, 33
        // has element 1 and 30 is the plain damage row.
        mSkills = std::make_unique<BoundTable<clsDataBase<stcSkillDat>>>(&g_SkillDat, MakePlainMember(PassiveRows()));
        mMagic = std::make_unique<BoundTable<clsMagicDat>>(
            &g_MagicDat, MakePlainMember({SlotRow(30, 3, 0, 21, 0), SlotRow(31, 4, 0, 0, 0), SlotRow(32, 3, 2, 108, 0),
                                          SlotRow(33, 3, 1, 0, 0)}));
        mAttacker = Place(0, Record(0, 1010), 1010, 5, 5);
        mTarget = Place(1, Record(1, 1020), 1020, 9, 5);
    }
    void TearDown() override {
        // The tables are released in reverse order and before the base scene is torn down. Team
        // relations and battle statistics are globals that some cases write, so they are cleared
        // here too.
        mMagic.reset();
        mSkills.reset();
        for (auto& row : g_TeamRelations)
            for (uint8_t& v : row) v = 0;
        gResetBattleStats();
        UnitScene::TearDown();
    }
    // Adds to what the unit already has equipped; a case that wants a fresh set zeroes
    // equippedPassiveSlots first.
    static void Give(clsCharacter* u, std::initializer_list<uint16_t> ids) {
        for (uint16_t id : ids) GivePassive(u->mRecord, id);
    }

    std::unique_ptr<BoundTable<clsDataBase<stcSkillDat>>> mSkills;
    std::unique_ptr<BoundTable<clsMagicDat>> mMagic;
    clsCharacter* mAttacker = nullptr;
    clsCharacter* mTarget = nullptr;
};

// The values fit a slope that flattens as the combo grows: 10 a hit up to 10, 5 up to 20, 3 up to
// 50, 2 up to 80 and 1 beyond. Combo 25 is 100 + 50 + 5 x 3 = 165.
TEST_F(HitPieces, ComboBonusSteps) {
    const struct {
        uint8_t combo;
        int64_t bonus;
    } kCases[] = {{0, 0}, {1, 10}, {10, 100}, {12, 110}, {20, 150}, {25, 165}, {50, 240}, {80, 300}, {100, 320}};
    for (const auto& c : kCases) {
        mAttacker->mComboCount = c.combo;
        EXPECT_EQ(mAttacker->mGetComboBonus(), c.bonus) << int(c.combo);
    }
}

// The factor multiplies, it does not add: 0.8 x 0.5 from the front and 0.8 x 0.7 from the side.
// The second argument is the side of the attack: 0 front, 1 side, 2 behind.
TEST_F(HitPieces, EvadeFactorStepsInFloat) {
    Give(mTarget, {54, 351, 620});
    // Value 54 (20) leaves 0.8; the front value 351 (50) halves that.
    const float front = mAttacker->mGetEvadeFactor(mTarget, 0, false);
    EXPECT_EQ(front, 0.4f);
    // The result is truncated to an integer, so a factor that came out slightly below 0.4 could
    // turn 36 into 35. That is why these comparisons are exact.
    EXPECT_EQ(static_cast<int64_t>(90 * front), 36);
    // Written in the same mix of float product and double division as the calculation, because
    // other roundings of 0.56 need not compare equal.
    EXPECT_EQ(mAttacker->mGetEvadeFactor(mTarget, 1, false), static_cast<float>(70 * 0.8f / 100.0));
    // No side passive applies from behind.
    EXPECT_EQ(mAttacker->mGetEvadeFactor(mTarget, 2, false), 0.8f);
}

// Each passive is tested with its condition met and not met, always from behind. A value v leaves
// 1 - v / 100, so 353 with 25 gives 0.75, and a condition that fails leaves 1.
TEST_F(HitPieces, EvadeFactorConditions) {
    struct Case {
        const char* name;
        uint16_t passive;
        bool multiCell, attackerLower, attackerLowHp, adjacent;
        float factor;
    };
    const Case kCases[] = {
        {"MultiCell", 354, true, false, false, false, 0.5f},
        {"MultiCellOff", 354, false, false, false, false, 1.0f},
        {"AttackerLower", 356, false, true, false, false, 0.5f},
        {"AttackerLevel", 356, false, false, false, false, 1.0f},
        {"AttackerLowHp", 886, false, false, true, false, 0.5f},
        {"AttackerHealthy", 886, false, false, false, false, 1.0f},
        {"Near", 352, false, false, false, true, 0.9f},
        {"Far", 353, false, false, false, false, 0.75f},
        {"NearIgnoresFar", 353, false, false, false, true, 1.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        mTarget->mRecord->equippedPassiveSlots = 0;
        Give(mTarget, {c.passive});
        // y grows downward: a lower attacker has the larger y.
        mAttacker->mPos[1] = c.attackerLower ? 22.0f : 10.0f;
        // The two values lie on either side of the limit: 50 hit points count as low, 51 do not.
        mAttacker->mRecord->hp = c.attackerLowHp ? 50 : 51;
        // A cell is 12 units wide with its centre at + 6. Cell 6 is next to the attacker's cell 5,
        // cell 9 is four away.
        mTarget->mSetPosition(c.adjacent ? 6 * 12 + 6 : 9 * 12 + 6, 10.0f, 5 * 12 + 6);
        // Distance is judged by cell, so the cell has to be brought up to date after the position
        // is changed.
        gSetUnitCellFromPosition(mTarget);
        EXPECT_EQ(mAttacker->mGetEvadeFactor(mTarget, 2, c.multiCell), c.factor);
    }
}

// The checks run in a fixed order and stop at the first that decides: the flag that forbids
// criticals, the flag that forces them, a sure critical, passive 326 from behind, and the drawn
// chance last. An estimate must never draw, so it answers true just where the outcome is certain.
TEST_F(HitPieces, CriticalRollOrder) {
    const stcMagicDatRow* damage = g_MagicDat.mFindRow(30);
    const stcMagicDatRow* healing = g_MagicDat.mFindRow(31);
    struct Case {
        const char* name;
        int32_t flag;
        const stcMagicDatRow* row;
        std::vector<uint16_t> attacker, target;
        int32_t sure, counter;
        bool estimate;
        std::vector<int32_t> draws;
        bool critical;
        size_t drawsAsked;
        // The default is a side attack; BackWith326 is the case that sets 2.
        int32_t side = 1;
    };
    // The attacker's own chance is battle byte 7 (30).
    const Case kCases[] = {
        {"NoCriticalFlagBeatsSure", 4087, nullptr, {}, {}, 1, 0, false, {}, false, 0},
        {"AlwaysFlagInEstimate", 4088, damage, {}, {}, 0, 0, true, {}, true, 0},
        {"AlwaysFlagButTarget383", 4088, damage, {}, {383}, 0, 0, false, {}, false, 0},
        {"AlwaysFlagButHealing", 4088, healing, {}, {}, 0, 0, false, {}, false, 0},
        {"PlainAttackWith248", 4088, nullptr, {248}, {}, 0, 0, false, {}, false, 0},
        {"SureInEstimate", 0, damage, {}, {}, 1, 0, true, {}, true, 0},
        {"BackWith326", 0, damage, {326}, {}, 0, 0, false, {}, true, 0, 2},
        {"SideWith326", 0, damage, {326}, {}, 0, 0, false, {99}, false, 1},
        {"ChanceInEstimate", 0, nullptr, {360}, {}, 0, 0, true, {}, false, 0},
        {"ChanceHit", 0, damage, {}, {}, 0, 0, false, {29}, true, 1},
        {"ChanceMissed", 0, damage, {}, {}, 0, 0, false, {30}, false, 1},
        {"ComboAndLevel", 0, damage, {342, 370}, {}, 0, 0, false, {42}, true, 1},
        {"ComboAndLevelMissed", 0, damage, {342, 370}, {}, 0, 0, false, {43}, false, 1},
        {"Plain360MakesItSure", 0, nullptr, {}, {360}, 0, 0, false, {99}, true, 1},
        {"CounterAddsOnPlain", 0, nullptr, {334}, {}, 0, 1, false, {36}, true, 1},
        {"CounterNotOnSkill", 0, damage, {334}, {}, 0, 1, false, {36}, false, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        gClearGameFlags();
        if (c.flag != 0) gPutGameFlag(c.flag, 1);
        mAttacker->mRecord->equippedPassiveSlots = 0;
        mTarget->mRecord->equippedPassiveSlots = 0;
        for (uint16_t id : c.attacker) GivePassive(mAttacker->mRecord, id);
        for (uint16_t id : c.target) GivePassive(mTarget->mRecord, id);
        mAttacker->mRecord->battleBytes[7] = 30;
        mAttacker->mComboCount = 1;  // 342: 4 x 1
        mAttacker->mRecord->level = 5;
        mTarget->mRecord->level = 6;  // 370: 9 when the attacker is lower
        ScopedRandScript rand(c.draws);
        EXPECT_EQ(mAttacker->mRollCritical(mTarget, c.row, c.side, c.sure, c.counter, c.estimate), c.critical);
        // The number of draws matters as much as the answer: a check that decides early must leave
        // the random sequence untouched for whatever draws next.
        EXPECT_EQ(rand.Asked().size(), c.drawsAsked);
    }
}

// The second argument picks which bonus is wanted. Kind 1 returns the target's passive 633, kind 2
// the height bonus stored in the action, and kind 3 nothing here; kind 0, the full sum, has its
// own cases below.
TEST_F(HitPieces, HitBonusKinds) {
    stcBattleAction action;
    action.mClear();
    action.mSkillId = 30;
    action.mAddTarget(0, 1);
    action.mHeightBonus[0] = 15;
    Give(mTarget, {633});
    EXPECT_EQ(mAttacker->mGetHitBonus(mTarget, 1, &action, 0), 17);
    EXPECT_EQ(mAttacker->mGetHitBonus(mTarget, 2, &action, 0), 15);
    EXPECT_EQ(mAttacker->mGetHitBonus(mTarget, 3, &action, 0), 0);
    // Passive 386 joins 633 on the target and cancels the stored height bonus of 15.
    Give(mTarget, {386});
    EXPECT_EQ(mAttacker->mGetHitBonus(mTarget, 2, &action, 0), 0);
}

// Tests the terms of the kind 0 sum one passive at a time, so each expected number is a single
// term, except in Flat, which combines three.
TEST_F(HitPieces, HitBonusSumTerms) {
    stcBattleAction action;
    struct Case {
        const char* name;
        std::vector<uint16_t> passives;
        int16_t skill;
        int32_t targets;
        int32_t facing;
        int64_t bonus;
    };
    // Attacker at cell (5, 5) on height 10, target at (9, 5): 340 takes 10 x 1 / 2 = 5 off every sum.
    const Case kCases[] = {
        {"Nothing", {}, 30, 1, 1, 0},
        {"PerTarget", {345}, 30, 3, 1, 18},
        {"PerTargetNotHealing", {345}, 31, 3, 1, 0},
        {"Front", {325}, 30, 1, 0, 8},
        {"Side", {325}, 30, 1, 1, 0},
        {"Flat", {814, 824, 632}, 30, 1, 1, 66},
        {"HeightTax", {340}, 30, 1, 1, -5},
        {"Distance", {337}, 30, 1, 1, 8},
        {"SideTally", {347}, 30, 1, 1, 6},
        {"LinkNeedsElement", {692}, 30, 1, 1, 0},
        {"LinkWithElement", {692}, 33, 1, 1, 4},
    };
    // Set once for the whole loop: without passive 347 or 692 neither the defeat tally nor the
    // link count shows up in a sum.
    g_BattleStats.mDefeatsBySide[0] = 2;
    mAttacker->mLinkCount = 2;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        mAttacker->mRecord->equippedPassiveSlots = 0;
        for (uint16_t id : c.passives) GivePassive(mAttacker->mRecord, id);
        action.mClear();
        action.mSkillId = c.skill;
        for (int32_t i = 0; i < c.targets; ++i) action.mAddTarget(i, 1);
        action.mFacingClass[0] = c.facing;
        EXPECT_EQ(mAttacker->mGetHitBonus(mTarget, 0, &action, 0), c.bonus);
    }
}

TEST_F(HitPieces, HitBonusHeightAndOpposedUnits) {
    stcBattleAction action;
    action.mClear();
    action.mSkillId = 30;
    action.mAddTarget(0, 1);
    // 25 / 12 is an integer division, giving 2 whole steps, so the bonus is 11 + 4 = 15. On level
    // ground both passives drop out and the second call returns 0.
    Give(mAttacker, {338, 339});
    // The target stands 25 units lower (larger y): 11 + 2 x (25 / 12).
    mTarget->mPos[1] = 35.0f;
    EXPECT_EQ(mAttacker->mGetHitBonus(mTarget, 0, &action, 0), 15);
    mTarget->mPos[1] = 10.0f;
    EXPECT_EQ(mAttacker->mGetHitBonus(mTarget, 0, &action, 0), 0);

    // The height passives are removed before 341 goes in, so the last sum holds the opposed-unit
    // term alone.
    mAttacker->mRecord->equippedPassiveSlots = 0;
    Give(mAttacker, {341});
    // Side 0 regards side 1 as opposed through this table. Three units stand on side 1, but the
    // one without hit points and the one of class 5001 are left out, so one counts: 4 x 1 for the
    // bonus and 3 x 1 for the direct call.
    g_TeamRelations[0][1] = 1;
    mTarget->mSide = 1;
    Place(2, Record(2, 1020, 0), 1020, 12, 12)->mSide = 1;  // down
    Place(3, Record(3, 5001), 5001, 13, 12)->mSide = 1;     // never counted
    EXPECT_EQ(mAttacker->mGetHitBonus(mTarget, 0, &action, 0), 4);
    EXPECT_EQ(gCountOpposedUnitsTimes(mAttacker, 3), 3);
}

// Passive 646 pays 5 for each unit carried above the attacker, so a stack with two on top gives
// 10.
TEST_F(HitPieces, HitBonusCountsOwnSideStack) {
    stcBattleAction action;
    action.mClear();
    action.mSkillId = 30;
    Give(mAttacker, {646});
    clsCharacter* middle = Place(2, Record(2, 1010), 1010, 5, 5);
    clsCharacter* top = Place(3, Record(3, 1010), 1010, 5, 5);
    // The stack is a chain of slot numbers: slot 0 carries 2 and slot 2 carries 3. Both directions
    // are filled in, as they are for a real stack.
    mAttacker->mCarrying = 2;
    middle->mCarriedBy = 0;
    middle->mCarrying = 3;
    top->mCarriedBy = 2;
    EXPECT_EQ(mAttacker->mGetHitBonus(mTarget, 0, &action, 0), 10);
    top->mSide = 1;  // someone else's unit on top spoils the whole stack
    EXPECT_EQ(mAttacker->mGetHitBonus(mTarget, 0, &action, 0), 0);
    top->mSide = 0;
    // The top unit now claims to carry slot 0 again. The walk has to notice it is back at the
    // attacker, otherwise it would never end or would count units twice.
    top->mCarrying = 0;  // a ring of links ends
    EXPECT_EQ(mAttacker->mGetHitBonus(mTarget, 0, &action, 0), 10);
}

// Evasion is allowed unless something forbids it, and each case sets a single reason. Passive 333
// forbids it during a counter only, which is why it appears twice.
TEST_F(HitPieces, EvasionPermission) {
    struct Case {
        const char* name;
        int16_t skill;
        std::vector<uint16_t> passives;
        uint8_t sureHit;
        int8_t counter;
        int8_t status30;
        bool evade;
    };
    const Case kCases[] = {
        {"Plain", 30, {}, 0, 0, 0, true},
        {"Kind108", 32, {}, 0, 0, 0, false},
        {"Passive323", 30, {323}, 0, 0, 0, false},
        {"Passive630", 30, {630}, 0, 0, 0, false},
        {"SureHit", 30, {}, 1, 0, 0, false},
        {"CounterWith333", 30, {333}, 0, 1, 0, false},
        {"333OutsideCounter", 30, {333}, 0, 0, 0, true},
        {"TargetStatus30", 30, {}, 0, 0, 1, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        mAttacker->mRecord->equippedPassiveSlots = 0;
        for (uint16_t id : c.passives) GivePassive(mAttacker->mRecord, id);
        // Written on each pass, including the passes that need 0, so that the status of one case
        // cannot reach the next.
        mTarget->mRecord->statusValue[30] = c.status30;
        stcBattleAction action;
        action.mSkillId = c.skill;
        action.mNextBonusA = c.sureHit;
        action.mCounterDepth = c.counter;
        EXPECT_EQ(gCanEvade(mAttacker->mRecord, mTarget->mRecord, &action), c.evade);
    }
    // Null records and a null action are accepted and count as no reason against evading.
    EXPECT_TRUE(gCanEvade(nullptr, nullptr, nullptr));
}

// The chance is the slot value plus the attacker's power minus 5. A negative result is raised to
// 5, yet exactly 0 stays 0: power 4 gives -1 and so 5, power 5 gives 0, power 6 gives 1. The upper
// end is cut, so power 200 gives 195 and returns 100.
TEST_F(HitPieces, AilmentChanceLimits) {
    const stcMagicDatRow* row = g_MagicDat.mFindRow(30);  // slot 0: kind 21, value 0
    stcCharaRecord* ra = mAttacker->mRecord;
    stcCharaRecord* rt = mTarget->mRecord;
    // -5 for the target's stat entry 7 below 100; the attacker's power entry lifts it.
    const struct {
        int16_t power;
        bool with266;
        int64_t chance;
    } kCases[] = {{0, false, 5}, {4, false, 5}, {5, false, 0}, {6, false, 1}, {6, true, 6}, {200, false, 100}};
    for (const auto& c : kCases) {
        ra->equippedPassiveSlots = 0;
        if (c.with266) GivePassive(ra, 266);
        ra->derived[0] = c.power;
        EXPECT_EQ(ra->mGetAilmentChance(rt, row, 0), c.chance) << c.power;
    }
    // Passive 286 of the target and its kind passive 281 (21 + 260) count against it.
    ra->derived[0] = 20;
    ra->equippedPassiveSlots = 0;
    GivePassive(rt, 286);
    GivePassive(rt, 281);
    EXPECT_EQ(ra->mGetAilmentChance(rt, row, 0), 8);
    // Slot index 5 gives no chance at all, whatever the power.
    EXPECT_EQ(ra->mGetAilmentChance(rt, row, 5), 0);
}

// A count starts at 1. A plain attack takes one draw and a skill two, even when the chance is 0,
// so the random sequence does not depend on the passives. A carried unit returns 1 at once without
// drawing.
TEST_F(HitPieces, RepeatCountDraws) {
    struct Case {
        const char* name;
        int32_t skill;
        std::vector<uint16_t> passives;
        bool carried;
        std::vector<int32_t> draws;
        int32_t count;
        std::vector<int32_t> asked;
    };
    // Passive 366 has a chance of 40, so 39 adds a repeat and 40 does not. PlainPassives is 1 + 1
    // + 1 + 2 = 5 with the draw missing, and SkillTwoDraws gets one repeat from each draw, 39
    // below 40 and 59 below 60.
    const Case kCases[] = {
        {"Carried", 0, {366, 636}, true, {}, 1, {}},
        {"PlainNothing", 0, {}, false, {0}, 1, {100}},
        {"Plain366", 0, {366}, false, {39}, 2, {100}},
        {"Plain366Missed", 0, {366}, false, {40}, 1, {100}},
        {"PlainPassives", 0, {324, 253, 636}, false, {99}, 5, {100}},
        {"SkillTwoDraws", 7, {366, 320}, false, {39, 59}, 3, {100, 100}},
        {"SkillOnlyFlat", 7, {636}, false, {0, 0}, 3, {100, 100}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        mAttacker->mRecord->equippedPassiveSlots = 0;
        for (uint16_t id : c.passives) GivePassive(mAttacker->mRecord, id);
        // mCarriedBy holds the slot of the carrier, and -1 means the unit is not carried.
        mAttacker->mCarriedBy = c.carried ? 1 : -1;
        ScopedRandScript rand(c.draws);
        EXPECT_EQ(mAttacker->mGetActionRepeatCount(c.skill), c.count);
        EXPECT_EQ(rand.Asked(), c.asked);
    }
}

// The bonus goes down in steps: 21 from passive 357 while the unit has not moved, 3 x 2 links = 6
// from 349 once it has moved but is on its starting cell, and 0 elsewhere. Evasion from 355 is 4 x
// 2 = 8 under the same cell condition.
TEST_F(HitPieces, StandStillAndTurnStartCell) {
    Give(mAttacker, {357, 349, 355});
    mAttacker->mLinkCount = 2;
    // Both reference positions are fixed while the unit is still on its first cell; the later
    // checks compare against them.
    mAttacker->mStoreHomePosition();
    mAttacker->mResetMoveOrigin();
    EXPECT_EQ(mAttacker->mGetStandStillBonus(), 21);
    mAttacker->mMoveState = 1;
    mAttacker->mTurnBytes[0] = 1;
    // Moved, but still on the turn-start cell.
    EXPECT_EQ(mAttacker->mGetStandStillBonus(), 6);
    EXPECT_EQ(mAttacker->mGetTurnStartEvasion(), 8);
    mAttacker->mSetPosition(8 * 12 + 6, 10.0f, 5 * 12 + 6);
    gSetUnitCellFromPosition(mAttacker);
    EXPECT_EQ(mAttacker->mGetStandStillBonus(), 0);
    EXPECT_EQ(mAttacker->mGetTurnStartEvasion(), 0);
}

// The critical bonus of 21 is 12 + 9, from passives 361 and 369; the target's higher level and its
// origin are set up for them. Passive 863 is separate and pays its 15 through mGetUnflankedBonus.
TEST_F(HitPieces, CriticalBonusAndUnflanked) {
    Give(mAttacker, {361, 369, 863});
    mAttacker->mRecord->level = 3;
    mTarget->mRecord->level = 4;
    mTarget->mRecord->origin = 1;
    EXPECT_EQ(mAttacker->mGetUnflankedBonus(), 15);
    EXPECT_EQ(mAttacker->mGetCriticalBonus(mTarget->mRecord), 21);
    // The target moves from four cells away to the cell next to the attacker at (5, 5).
    mTarget->mSetPosition(6 * 12 + 6, 10.0f, 5 * 12 + 6);
    gSetUnitCellFromPosition(mTarget);
    EXPECT_EQ(mAttacker->mGetUnflankedBonus(), 0);  // an enemy next to it
}

// The same area effects pay differently by side and level. Kind 12 does nothing for side 0 until
// flag 8611 is set; the flag makes side 0 count as away, and side 3 then gets nothing from the
// same two effects. Kinds 40 and 41 together give +100 at level 17 and -100 at level 24.
TEST_F(HitPieces, AreaHitBonusBySideAndLevel) {
    struct Case {
        const char* name;
        uint8_t side;
        bool squad;
        int16_t level;
        std::vector<std::pair<int32_t, int32_t>> effects;  // kind, count under the unit
        int64_t bonus;
    };
    const Case kCases[] = {
        {"AwaySide", 1, false, 1, {{12, 2}, {11, 1}, {46, 1}}, 500},
        {"AwayWithout12", 1, false, 1, {{11, 1}}, 50},
        {"HomeIgnores12", 0, false, 1, {{12, 2}, {52, 1}}, 50},
        {"SquadMovesHome", 0, true, 1, {{12, 1}, {52, 1}}, 250},
        {"SquadHome", 3, true, 1, {{12, 1}, {52, 1}}, 0},
        {"LevelEndingIn7", 0, false, 17, {{40, 1}, {41, 1}}, 100},
        {"LevelEndingIn4", 0, false, 24, {{40, 1}, {41, 1}}, -100},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        gClearGameFlags();
        if (c.squad) gPutGameFlag(8611, 1);
        // The cases share area 30, so counts left by the pass before have to be wiped before new
        // ones are set.
        gClearAreaEffects();
        for (const auto& e : c.effects) unittest::SetAreaEffect(30, e.first, e.second);
        mAttacker->mAreas[0] = 30;
        mAttacker->mAreaCount = 1;
        mAttacker->mSide = c.side;
        mAttacker->mRecord->level = c.level;
        EXPECT_EQ(mAttacker->mGetAreaHitBonus(), c.bonus);
    }
}

// Effect counts come from the area the unit stands in and multipliers from the bound table. For
// element 1 that is 9 x 10 = 90 through effect 24.
TEST_F(HitPieces, ElementAreaFactorOfGeoEffects) {
    // Every GE.dat row multiplies by 10.
    std::vector<fixtures::RowBytes> rows;
    for (int32_t k = 0; k < 80; ++k) rows.push_back(fixtures::GeoEffectRow("geo", 10));
    BoundTable<clsDataBase<stcGeoEffectDat>> geo(&g_GeoEffectDat, MakePlainMember(rows));
    // Element 2 reads effects 26, 27, 74 and 75.
    for (const auto& e : {std::pair{26, 5}, {27, 1}, {74, 2}, {75, 3}, {24, 9}})
        unittest::SetAreaEffect(30, e.first, e.second);
    mAttacker->mAreas[0] = 30;
    mAttacker->mAreaCount = 1;
    // The 30 equals 10 times the count 3 of effect 75; adding up all four effects would give 110.
    // Elements 0 and 4 have no counts set here and return 0.
    EXPECT_EQ(gGetElementAreaFactor(2, mAttacker), 30);
    EXPECT_EQ(gGetElementAreaFactor(1, mAttacker), 90);
    EXPECT_EQ(gGetElementAreaFactor(0, mAttacker), 0);
    EXPECT_EQ(gGetElementAreaFactor(4, mAttacker), 0);
}

// Passive 384 has no row in PassiveRows, so the refusal rests on the passive being equipped and
// not on a value from the table.
TEST_F(HitPieces, AfflictionRefusedByPassive384) {
    EXPECT_TRUE(mTarget->mCanBeAfflicted());
    Give(mTarget, {384});
    EXPECT_FALSE(mTarget->mCanBeAfflicted());
}

}  // namespace
