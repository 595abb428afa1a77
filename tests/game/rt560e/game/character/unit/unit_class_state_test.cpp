/*
 * Checks the yes-or-no questions asked of a unit and its record: class groups, turn state, the
 * command menu and skill use. Most of them are rows of kCases, and one test builds a new scene for
 * each row, changes a plain standing unit as the row says and asks the row's predicate. The tests
 * after it cover what does not fit a row: units without a record, counters, skill rows put
 * together byte by byte, the deployment count, marked places and views of the record through the
 * unit. Flags, g_GameWork and g_MapGimmicks are global, so tests restore them or rely on the new
 * scene.
 */
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/character/unit/unit_class_state.h"
#include "game/rt560e/game/character/unit/weapon_links.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/byte_order.h"
#include "game/rt560e/game/character/chara_record_ops.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/rule_standins.h"
#include "tests/game/rt560e/game/character/unit/unit_world.h"

using unittest::UnitScene;

namespace {

using Arrange = void (*)(clsCharacter& unit, stcCharaRecord& record);
using Test = bool (*)(const clsCharacter& unit);

// arrange and test are plain function pointers, so the lambdas in the table cannot capture
// anything and have to work on their arguments and on globals.
struct PredicateCase {
    const char* name;
    uint16_t classId;  // of the record (and the unit)
    Arrange arrange;   // null: the plain standing unit
    Test test;
    bool expected;
};

// For rows that change nothing. The table test calls arrange without looking for null, so each row
// has to name a function.
void Nothing(clsCharacter&, stcCharaRecord&) {}

// Keeps the three class numbers in step, since the predicates go by class, family or group. 5231
// gives family 523 and group 52. Class 370 has family 37, so a row about family 370 needs a class
// such as 3705.
void SetClass(stcCharaRecord& r, uint16_t classId) {
    r.classId = classId;
    r.classFamily = static_cast<int16_t>(classId / 10);
    r.classGroup = static_cast<uint16_t>(classId / 100);
}


// The passive skill in the record's own equipped list.
void Give(stcCharaRecord& r, uint16_t id) {
    // Appends behind the slots in use and raises both counts, so a second call adds a passive and
    // does not replace the first. n is not compared with the array's length, so callers must stay
    // within it.
    const uint16_t n = r.equippedPassiveSlots;
    r.equippedPassive[n] = id;
    r.equippedPassiveSlots = static_cast<uint16_t>(n + 1);
    r.equippedPassiveCount = static_cast<uint16_t>(n + 1);
}

// The record tests through the unit's record, the unit tests directly.
#define REC(method) [](const clsCharacter& u) { return u.mRecord->method(); }
// A lambda without captures converts to the Test pointer of the table. REC reads through mRecord,
// so it suits only rows whose unit has a record.
#define UNIT(method) [](const clsCharacter& u) { return u.method(); }

// Every case starts from a party unit of class 1010 at full HP, active, on
// its own, with its record; `arrange` changes what the case is about.
const PredicateCase kCases[] = {
    // ---------------------------------------------------------------- classes
    {"family 370", 3705, Nothing, REC(mIsClassFamily370or523), true},
    {"family 523", 5231, Nothing, REC(mIsClassFamily370or523), true},
    {"family 371", 3710, Nothing, REC(mIsClassFamily370or523), false},
    {"class 10 in the 10 group", 10, Nothing, REC(mIsClass10Group), true},
    {"class 20 not in the 10 group", 20, Nothing, REC(mIsClass10Group), false},
    {"class 370 is 10 or 370", 370, Nothing, REC(mIsClass10or370), true},
    {"class 510 in the 40 group", 510, Nothing, REC(mIsClass40Group), true},
    {"family 124 in the 40 group", 1245, Nothing, REC(mIsClass40Group), true},
    {"class 1020 (family 102)", 1020, Nothing, REC(mIsClass40Group), true},
    {"class 1010 not in the 40 group", 1010, Nothing, REC(mIsClass40Group), false},
    {"class 5421 in the 100 group", 5421, Nothing, UNIT(mIsClass100Group), true},
    {"class 5422 not in the 100 group", 5422, Nothing, UNIT(mIsClass100Group), false},
    {"form 2070 counts as family 207", 1010,
     [](clsCharacter&, stcCharaRecord& r) { r.formId = 2070; }, UNIT(mIsClassFamily207), true},
    {"class 750 in the 190 group", 750, Nothing, UNIT(mIsClass190Group), true},
    {"form 2070 is not the 190 group", 1010,
     [](clsCharacter&, stcCharaRecord& r) { r.formId = 2070; }, UNIT(mIsClass190Group), false},
    {"passive 474 widens the 190 group", 1010,
     [](clsCharacter&, stcCharaRecord& r) { Give(r, 474); }, UNIT(mIsClass190GroupEx), true},
    {"class 5215 widens the 190 group", 5215, Nothing, UNIT(mIsClass190GroupEx), true},
    {"family 218 in the 30 group", 2180, Nothing, REC(mIsFamily30Group), true},
    {"class 250", 250, Nothing, REC(mIsClass240or250), true},
    {"class 5002 in the 5000 group", 5002, Nothing, REC(mIsClass5000Group), true},
    {"class 5003 not in the 5000 group", 5003, Nothing, REC(mIsClass5000Group), false},
    {"class 5263 invulnerable", 5263, Nothing, REC(mIsInvulnerable), true},
    {"status slot 29 invulnerable", 1010,
     [](clsCharacter&, stcCharaRecord& r) { r.statusTurns[29] = 1; }, REC(mIsInvulnerable), true},
    {"status 29 without turns", 1010,
     [](clsCharacter&, stcCharaRecord& r) { r.statusValue[29] = 1; }, REC(mIsInvulnerable), false},
    {"class 5295 outside the 5290 group", 5295, Nothing, REC(mIsClass5290Group), false},
    {"class 5296 in the 5290 group", 5296, Nothing, REC(mIsClass5290Group), true},
    {"class 6502", 6502, Nothing, REC(mIsClass6500Group), true},
    {"family 481", 4815, Nothing, REC(mIsFamily481OrObject), true},
    {"group 51 object", 5100, Nothing, REC(mIsFamily481OrObject), true},
    {"class 5292 is no object here", 5292, Nothing, REC(mIsFamily481OrObject), false},
    {"class 2250 in range 1270", 2250, Nothing, REC(mIsClassRange1270), true},
    {"class 2000 outside range 1270", 2000, Nothing, REC(mIsClassRange1270), false},
    {"rank 135", 1010, [](clsCharacter&, stcCharaRecord& r) { r.rankValue = 135; }, REC(mIsRank13), true},
    {"rank 140", 1010, [](clsCharacter&, stcCharaRecord& r) { r.rankValue = 140; }, REC(mIsRank13), false},
    {"party member", 1010, Nothing, REC(mIsPlainPartyMember), true},
    {"party member with byte 4478 of 2", 1010,
     [](clsCharacter&, stcCharaRecord& r) { r.battleBytes[4478 - 4474] = 2; }, REC(mIsPlainPartyMember), false},
    {"absorbed into a merge", 1010, [](clsCharacter&, stcCharaRecord& r) { r.flag6130 = 1; }, REC(mIsAbsorbed),
     true},

    // ---------------------------------------------------------------- special units
    {"a unit with a record is no record-less special", 1010,
     [](clsCharacter& u, stcCharaRecord& r) {
         // Object class 200 is what makes a unit without a record special, so the no in this row
         // comes from the record being there.
         u.mObjectClass = 200;
         // The index is the byte's number in the record less 4474, the number of battleBytes[0]:
         // 4480 - 4474 = 6.
         r.battleBytes[4480 - 4474] = 1;
     },
     UNIT(mIsRecordlessSpecial), false},
    {"side 3 special class under flag 1400", 370,
     [](clsCharacter& u, stcCharaRecord&) {
         // The flag decides: the row after this one has the same class and side without flag 1400
         // and answers no.
         u.mSide = 3;
         gPutGameFlag(1400, 1);
     },
     UNIT(mIsSide3SpecialClass), true},
    {"side 3 special class without the flags", 370, [](clsCharacter& u, stcCharaRecord&) { u.mSide = 3; },
     UNIT(mIsSide3SpecialClass), false},
    {"seated senator", 1010,
     [](clsCharacter& u, stcCharaRecord& r) {
         r.battleBytes[4480 - 4474] = 1;
         u.mSenator = gSenatorEntries();
     },
     UNIT(mIsSeatedSenator), true},

    // ---------------------------------------------------------------- turn state
    {"a standing unit can act", 1010, Nothing, UNIT(mCanAct), true},
    {"a downed unit cannot act", 1010, [](clsCharacter&, stcCharaRecord& r) { r.hp = 0; }, UNIT(mCanAct), false},
    {"a carried unit cannot act", 1010, [](clsCharacter& u, stcCharaRecord&) { u.mCarriedBy = 3; }, UNIT(mCanAct),
     false},
    {"family 523 cannot act", 5230, Nothing, UNIT(mCanAct), false},
    {"an enemy is a target", 1010, [](clsCharacter&, stcCharaRecord& r) { r.origin = 1; }, UNIT(mIsEnemyTarget),
     true},
    {"a party unit is no enemy target", 1010, Nothing, UNIT(mIsEnemyTarget), false},
    {"an easing enemy is no target", 1010,
     [](clsCharacter& u, stcCharaRecord& r) {
         r.origin = 1;
         // An enemy by origin is a target in an earlier row; this mark alone turns the answer to
         // no.
         u.mEasing = 1;
     },
     UNIT(mIsEnemyTarget), false},
    {"a merged unit is not liftable", 1010,
     [](clsCharacter& u, stcCharaRecord&) { u.mFootprintCount = 5; }, UNIT(mIsLiftableFighter), false},
    {"a one-cell fighter is liftable", 1010, Nothing, UNIT(mIsLiftableFighter), true},
    {"class 180 is a fighter but not liftable", 180, Nothing, UNIT(mIsLiftableFighter), false},
    {"class 180 is a plain fighter", 180, Nothing, UNIT(mIsPlainFighter), true},
    {"status value 2 is no plain fighter", 1010,
     [](clsCharacter&, stcCharaRecord& r) { r.statusValue[2] = 1; }, UNIT(mIsPlainFighter), false},
    {"a throw candidate of an unlock class", 1010,
     [](clsCharacter&, stcCharaRecord& r) {
         r.byte4439 = 255;
         // Written past SetClass, so family, group and the unit's own mClassId still belong to
         // 1010 and the record's classId alone says 260.
         r.classId = 260;  // a class of the class unlock table
     },
     UNIT(mIsThrowCandidate), true},
    {"a boss is no throw candidate", 1010,
     [](clsCharacter& u, stcCharaRecord& r) {
         r.byte4439 = 255;
         r.classId = 260;  // a class of the class unlock table
         // All else is as in the row that answers yes, so the boss mark is the one reason for the
         // no.
         u.mBossMark = 1;
     },
     UNIT(mIsThrowCandidate), false},
    {"a free link slot", 1010,
     [](clsCharacter&, stcCharaRecord& r) {
         r.linkActive = 6;
         // A partner of -1 means that the slot is free. The next row puts unit 4 there, changes
         // nothing else and answers no.
         r.linkPartner[1] = -1;
         Give(r, 210);
     },
     UNIT(mHasFreeLinkSlot), true},
    {"both link slots taken", 1010,
     [](clsCharacter&, stcCharaRecord& r) {
         r.linkActive = 6;
         r.linkPartner[1] = 4;
         Give(r, 210);
     },
     UNIT(mHasFreeLinkSlot), false},
    {"a guarding unit with passive 300 counters", 1010,
     [](clsCharacter& u, stcCharaRecord& r) {
         Give(r, 300);
         u.mGuarding = 1;
         // param666 is the number of counters allowed and is held against mCounterCount: one is
         // allowed here and none has been made.
         r.param666 = 1;
     },
     UNIT(mCanCounter), true},
    {"a unit that already counters does not again", 1010,
     [](clsCharacter& u, stcCharaRecord& r) {
         Give(r, 300);
         u.mGuarding = 1;
         r.param666 = 1;
         // The table test sets -1, which stands for no counter under way; any target here refuses
         // a second one.
         u.mCounterTarget = 4;
     },
     UNIT(mCanCounter), false},
    {"counters used up", 1010,
     [](clsCharacter& u, stcCharaRecord& r) {
         Give(r, 300);
         u.mGuarding = 1;
         r.param666 = 2;
         // Two allowed and two made: the limit is reached when the numbers are equal, not first
         // when it is passed.
         u.mCounterCount = 2;
     },
     UNIT(mCanCounter), false},
    {"an enemy with passive 811 counters", 1010,
     [](clsCharacter& u, stcCharaRecord& r) {
         Give(r, 811);
         // Side 1 matters for passive 811, as the party row below shows.
         u.mSide = 1;
         u.mStandingGuard = 1;
         r.param666 = 1;
     },
     UNIT(mCanCounter), true},
    {"a party unit's passive 811 does not counter", 1010,
     [](clsCharacter& u, stcCharaRecord& r) {
         // Set up like the row in which passive 300 counters, with 811 in its place; on side 0
         // that is not enough.
         Give(r, 811);
         u.mGuarding = 1;
         r.param666 = 1;
     },
     UNIT(mCanCounter), false},
    {"passive 135 is untargetable", 1010,
     [](clsCharacter&, stcCharaRecord& r) { Give(r, 135); }, UNIT(mIsUntargetable), true},
    {"a plain unit is targetable", 1010, Nothing, UNIT(mIsUntargetable), false},
    {"group 48 on a stack is untargetable", 4805, [](clsCharacter& u, stcCharaRecord&) { u.mStackCount = 1; },
     UNIT(mIsUntargetable), true},
    {"family 219 restricts every slot", 2190, Nothing, [](const clsCharacter& u) { return u.mIsSlotRestricted(2); },
     true},
    {"an item of kind 5 restricts its slot", 1010,
     [](clsCharacter&, stcCharaRecord& r) {
         r.equip[1].itemId = 9;
         // The kind restricts the slot, and slot 1 is the one that the row asks about.
         r.equip[1].kind = 5;
     },
     [](const clsCharacter& u) { return u.mIsSlotRestricted(1); }, true},
    {"passive 829 lifts the restriction", 1010,
     [](clsCharacter&, stcCharaRecord& r) {
         r.equip[1].itemId = 9;
         r.equip[1].kind = 5;
         // The item is still of kind 5, so the passive overrides the restriction without changing
         // the equipment.
         Give(r, 829);
     },
     [](const clsCharacter& u) { return u.mIsSlotRestricted(1); }, false},
    {"passive 172 refuses healing", 1010,
     [](clsCharacter&, stcCharaRecord& r) { Give(r, 172); }, UNIT(mCanBeHealed), false},
    {"side 2 marked under flag 3438", 1010,
     [](clsCharacter& u, stcCharaRecord&) {
         u.mSide = 2;
         gPutGameFlag(3438, 1);
     },
     UNIT(mIsSide2Marked), true},
    {"side 2 not marked in a pirate battle", 1010,
     [](clsCharacter& u, stcCharaRecord&) {
         u.mSide = 2;
         gPutGameFlag(3438, 1);
         // Flag 3439 wins over 3438: with both set the mark is gone.
         gPutGameFlag(3439, 1);
     },
     UNIT(mIsSide2Marked), false},
    {"a status 1-7 shows its icon", 1010,
     [](clsCharacter&, stcCharaRecord& r) { r.statusValue[6] = 1; }, UNIT(mHasStatusIcon), true},
    {"a carried unit shows no icon", 1010,
     [](clsCharacter& u, stcCharaRecord& r) {
         r.statusValue[6] = 1;
         // Status slot 6 gives an icon in the row before; being carried hides it although the
         // status stays.
         u.mCarriedBy = 2;
     },
     UNIT(mHasStatusIcon), false},

    // ---------------------------------------------------------------- the command menu
    {"menu 10267 for a fresh unit", 1010, Nothing, UNIT(mMenuTest10267), true},
    {"menu 10267 refused by status 4", 1010, [](clsCharacter&, stcCharaRecord& r) { r.statusValue[4] = 1; },
     UNIT(mMenuTest10267), false},
    {"menu 10269 refused by the timed state", 1010,
     [](clsCharacter&, stcCharaRecord& r) { r.mStartTimedState(); }, UNIT(mMenuTest10269), false},
    {"menu 10278 refused while carrying", 1010, [](clsCharacter& u, stcCharaRecord&) { u.mCarrying = 3; },
     UNIT(mMenuTest10278), false},
    {"menu 10278b after acting but before moving", 1010, [](clsCharacter& u, stcCharaRecord&) { u.mTurnState = 2; },
     UNIT(mMenuTest10278b), true},
    {"menu 10018 refused once marked", 1010, [](clsCharacter& u, stcCharaRecord&) { u.mTurnMark = 1; },
     UNIT(mMenuTest10018), false},
    {"magic refused under flag 1114", 1010, [](clsCharacter&, stcCharaRecord&) { gPutGameFlag(1114, 1); },
     UNIT(mMenuTestMagic), false},
    {"magic refused in a form", 1010, [](clsCharacter&, stcCharaRecord& r) { r.formId = 3; }, UNIT(mMenuTestMagic),
     false},
    {"move refused by status 3", 1010, [](clsCharacter&, stcCharaRecord& r) { r.statusValue[3] = 1; },
     UNIT(mMenuTestMove), false},
    {"move while carrying with passive 451", 1010,
     [](clsCharacter& u, stcCharaRecord& r) {
         u.mCarrying = 3;
         // No unit 3 is placed; the row needs only an index other than -1 to count as carrying.
         Give(r, 451);
     },
     UNIT(mMenuTestMove), true},
    {"move refused while guarding", 1010,
     [](clsCharacter& u, stcCharaRecord&) { u.mGuarding = 1; }, UNIT(mMenuTestMove), false},
    {"second move after acting", 1010,
     [](clsCharacter& u, stcCharaRecord&) {
         // One move made still allows the second; at 2, in the next row, it is refused.
         u.mMoveState = 1;
         u.mTurnState = 0;
     },
     UNIT(mMenuTestMove2), true},
    {"second move refused after moving twice", 1010, [](clsCharacter& u, stcCharaRecord&) { u.mMoveState = 2; },
     UNIT(mMenuTestMove2), false},
    {"tower at turn state 0", 1010, Nothing, UNIT(mMenuTestTower), true},
    {"tower at turn state 1 needs a unit below", 1010, [](clsCharacter& u, stcCharaRecord&) { u.mTurnState = 1; },
     UNIT(mMenuTestTower), false},
    {"tower at turn state 1 standing on a unit", 1010,
     [](clsCharacter& u, stcCharaRecord&) {
         u.mTurnState = 1;
         // At turn state 1 this index decides: with -1, in the row before, the tower is refused,
         // and with a unit below it is allowed.
         u.mCarriedBy = 5;
     },
     UNIT(mMenuTestTower), true},
    {"menu 3402 refused by the flag", 1010, [](clsCharacter&, stcCharaRecord&) { gPutGameFlag(3402, 1); },
     UNIT(mMenuTestFlag3402), false},
    {"area effect 10 refuses its entry", 1010,
     [](clsCharacter& u, stcCharaRecord&) {
         // The area is entered by hand and not refreshed from the map. List and count have to
         // agree, and area 9 is the one that gets effect 10 below.
         u.mAreas[0] = 9;
         u.mAreaCount = 1;
         unittest::SetAreaEffect(9, 10, 1);
     },
     UNIT(mMenuTestArea10), false},
};

#undef REC
#undef UNIT

class UnitPredicates : public UnitScene {};

TEST_F(UnitPredicates, ClassAndStateTests) {
    for (const PredicateCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Rows set flags, areas and record fields that must not reach the next row: "side 3
        // special class without the flags" comes right after a row that sets flag 1400 and expects
        // it to be clear.
        TearDown();
        SetUp();
        // Placed as class 1010 whatever the row says and given its own class afterwards, so
        // placing does not depend on the row.
        stcCharaRecord* r = Record(0, 1010);
        clsCharacter* u = Place(0, r, 1010, 5, 5);
        SetClass(*r, c.classId);
        u->mClassId = static_cast<int16_t>(c.classId);
        // Class 1010 keeps the class row that Record gave it and 1020 gets row 1. The others get
        // 0xFFFF, so that they do not go on with the row of 1010.
        if (c.classId != 1010 && c.classId != 1020) r->classRow = 0xFFFF;
        if (c.classId == 1020) r->classRow = 1;
        u->mSide = 0;
        // -1 stands for no unit; a 0 would name unit 0, which is this unit itself.
        u->mCarriedBy = u->mCarrying = -1;
        u->mCounterTarget = -1;
        // Comes last, so that a row can change any of the defaults set above.
        c.arrange(*u, *r);
        EXPECT_EQ(c.test(*u), c.expected);
    }
}

// Without a record the object class is all there is to go by: 200 is special, 199 is not. The
// senator test has to cope with the missing record too and answers no.
TEST_F(UnitPredicates, ARecordlessUnitIsSpecialByItsObjectClassAlone) {
    const struct {
        uint8_t objectClass;
        bool special;
    } cases[] = {{200, true}, {199, false}, {0, false}};
    for (const auto& c : cases) {
        clsCharacter* u = Place(1, nullptr, 4820, 3, 3);
        u->mObjectClass = c.objectClass;
        EXPECT_EQ(u->mIsRecordlessSpecial(), c.special) << int(c.objectClass);
        EXPECT_EQ(u->mIsSpecialObject(), c.special) << int(c.objectClass);
        EXPECT_FALSE(u->mIsSeatedSenator());
    }
}

TEST_F(UnitPredicates, StatusTwoAndTheRecordCounters) {
    stcCharaRecord* r = Record(0, 1010);
    clsCharacter* u = Place(0, r, 1010, 5, 5);
    // Slot 3 is another ailment and slot 46 a status outside that group. mApplyStatus2 has to end
    // both while it sets slot 2 to level 1 for 3 turns.
    r->statusValue[3] = 2;
    r->statusTurns[3] = 2;
    r->statusTurns[46] = 1;
    EXPECT_TRUE(u->mIsFreeOfStatus2());
    u->mApplyStatus2();
    EXPECT_EQ(r->statusTurns[3], 0);
    EXPECT_EQ(r->statusValue[2], 1);
    EXPECT_EQ(r->statusTurns[2], 3);
    EXPECT_EQ(r->statusTurns[46], 0);
    EXPECT_FALSE(u->mIsFreeOfStatus2());

    // 120 steps end at 99, where the counter stops. Counter 2 is stepped once and stays at 1 when
    // counter 1 is cleared, so the two are separate.
    for (int i = 0; i < 120; ++i) u->mIncRecordCounter1();
    u->mIncRecordCounter2();
    EXPECT_EQ(u->mGetRecordCounter1(), 99);
    EXPECT_EQ(u->mGetRecordCounter2(), 1);
    u->mClearRecordCounter1();
    EXPECT_EQ(u->mGetRecordCounter1(), 0);
    EXPECT_EQ(u->mGetRecordCounter2(), 1);

    EXPECT_TRUE(u->mIsFree9061());
    u->mCarriedBy = 2;
    EXPECT_FALSE(u->mIsFree9061());
}

// ---------------------------------------------------------------- skill use

TEST_F(UnitPredicates, SkillUse) {
    stcCharaRecord* r = Record(0, 1010);
    clsCharacter* u = Place(0, r, 1010, 5, 5);
    // With 20 SP a cost of 20 passes and 21 does not, so a skill may use up the last point.
    r->sp = 20;
    // The weapon category of a skill is held against this 2: category 2 matches, 3 is refused, and
    // 0 fits without a match.
    r->attackType = 2;

    // A level belongs to group 95 skills: a plain skill asked for at level 1 is refused, and so is
    // a group 95 skill at level 0. The level needed is one less than the group95 byte, so with a
    // byte of 4 level 2 is refused and level 3 passes.
    const struct {
        const char* name;
        uint16_t skillId;
        uint8_t group95;
        int32_t category;
        int64_t cost;
        int32_t level;
        uint8_t mapType;
        bool usable;
    } cases[] = {
        {"plain skill", 20010, 0, 0, 20, 0, 0, true},
        {"too dear", 20010, 0, 0, 21, 0, 0, false},
        {"matching weapon category", 20010, 0, 2, 5, 0, 0, true},
        {"other weapon category", 20010, 0, 3, 5, 0, 0, false},
        {"a plain skill at a level", 20010, 0, 0, 5, 1, 0, false},
        {"group 95 without a level", 951, 3, 0, 5, 0, 0, false},
        {"group 95 below its requirement", 951, 4, 0, 5, 2, 0, false},
        {"group 95 at its requirement", 951, 4, 0, 5, 3, 0, true},
        {"10903 on map type 3", 10903, 0, 0, 5, 0, 3, true},
        {"10903 elsewhere", 10903, 0, 0, 5, 0, 2, false},
        {"10906 on map type 5", 10906, 0, 0, 5, 0, 5, true},
        {"13212 with no deployment left", 13212, 0, 0, 5, 0, 0, false},
    };
    const int32_t deployable = gGetDeployableCount();
    // Holds for all rows. It refuses 13212, and the rows that pass show that other skills do not
    // need a deployment.
    gSetDeployableCount(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A skill row that is zero but for the bytes under test. The id stands at bytes 40 and 41,
        // low byte first: 20010 is 0x4E2A, so byte 40 gets 0x2A and byte 41 gets 0x4E.
        uint8_t row[356] = {};
        row[40] = static_cast<uint8_t>(c.skillId & 0xFF);
        row[41] = static_cast<uint8_t>(c.skillId >> 8);
        row[351] = c.group95;
        row[kMagicDatWeaponKind] = static_cast<uint8_t>(c.category);
        g_GameWork.g_MapType = c.mapType;
        EXPECT_EQ(u->mCanUseSkill(row, c.cost, c.level), c.usable);
    }
    // The map type and the deployment count are global and outlive the test, so both are put back.
    g_GameWork.g_MapType = 0;
    gSetDeployableCount(deployable);
}

// The call command (10268) and skill 13212 bring a character out, so they
// need a deployment left; the kind-8 switch gives every party unit (and only
// those) a status icon.
TEST_F(UnitPredicates, DeploymentsLeftAndTheKind8Switch) {
    stcCharaRecord* r = Record(0, 1010);
    clsCharacter* u = Place(0, r, 1010, 5, 5);
    r->sp = 20;
    // A roster character of class 450 that stands on the map as no unit.
    stcCharaRecord& called = g_GameWork.roster[1];
    // The whole entry is saved and written back at the end, because the roster is global and not
    // part of the scene.
    const auto kept = std::make_unique<stcCharaRecord>(called);
    called = *Record(1, 450, 30, 30);
    const int16_t roster = g_GameWork.rosterCount;
    // The count has to reach past index 1, or the character just written there would lie outside
    // the roster.
    g_GameWork.rosterCount = 2;
    uint8_t row[356] = {};
    row[40] = static_cast<uint8_t>(13212 & 0xFF);
    row[41] = static_cast<uint8_t>(13212 >> 8);
    const int32_t deployable = gGetDeployableCount();
    // A count below 0 is treated like 0: -1 and 0 refuse both the skill and the command, 1 and 3
    // allow both. The cost of 5 is well within 20 SP, so SP plays no part.
    for (const int32_t count : {-1, 0, 1, 3}) {
        SCOPED_TRACE(count);
        gSetDeployableCount(count);
        EXPECT_EQ(u->mCanUseSkill(row, 5, 0), count > 0);
        EXPECT_EQ(u->mMenuTest10268(), count > 0);
    }
    gSetDeployableCount(deployable);
    g_GameWork.rosterCount = roster;
    called = *kept;

    EXPECT_FALSE(u->mHasStatusIcon());
    gSetKind8StatusSwitch(true);
    EXPECT_TRUE(u->mHasStatusIcon());
    u->mSide = 1;
    EXPECT_FALSE(u->mHasStatusIcon()) << "only the party's units";
    // The switch is global; left on, it would give an icon to plain party units in later tests.
    gSetKind8StatusSwitch(false);
}

// 13081, 13101 and 13191 are refused on the base panel and on the stored
// places of the two companion gimmicks; a place below 0 is unset.
TEST_F(UnitPredicates, DeploySkillsAreRefusedOnTheStartPoints) {
    stcCharaRecord* r = Record(0, 1010);
    // x and z differ, so a test that swapped the axes would not find the marked places.
    clsCharacter* u = Place(0, r, 1010, 5, 7);
    r->sp = 20;
    // Places are in map units and are compared by cell: 5 * 12 + 11 = 71 is still in cell 5, and
    // 72 begins cell 6. The base panel counts only while its third value is set, as the row with 0
    // shows, but the first companion's place refuses the skill even with 0 there.
    const struct {
        const char* name;
        stcGimmickPos start, companion11, companion12;
        bool usable;
    } cases[] = {
        {"no marked place", {}, {}, {}, true},
        {"on the base panel", {5 * 12, 7 * 12, 1}, {}, {}, false},
        {"the base panel taken away", {5 * 12, 7 * 12, 0}, {}, {}, true},
        {"the base panel elsewhere", {6 * 12, 7 * 12, 1}, {}, {}, true},
        {"on the first companion's place", {}, {5 * 12 + 11, 7 * 12 + 2, 0}, {}, false},
        {"on the second companion's place", {}, {}, {5 * 12 + 1, 7 * 12 + 11, 1}, false},
        {"a companion's place next door", {}, {}, {6 * 12, 7 * 12, 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_MapGimmicks.mStart = c.start;
        g_MapGimmicks.mKind11Companion = c.companion11;
        g_MapGimmicks.mKind12Companion = c.companion12;
        for (const uint16_t id : {13081, 13101, 13191}) {
            uint8_t row[356] = {};
            row[40] = static_cast<uint8_t>(id & 0xFF);
            row[41] = static_cast<uint8_t>(id >> 8);
            EXPECT_EQ(u->mCanUseSkill(row, 5, 0), c.usable) << id;
        }
    }
    // The companions' places are reset by hand besides mClear, so no stored place is left for a
    // later test.
    g_MapGimmicks.mClear();
    g_MapGimmicks.mKind11Companion = stcGimmickPos{};
    g_MapGimmicks.mKind12Companion = stcGimmickPos{};
}

}  // namespace

namespace {

TEST_F(UnitPredicates, RecordViewsThroughTheUnit) {
    stcCharaRecord* r = Record(0, 1020);
    clsCharacter* u = Place(0, r, 1020, 5, 5);
    ASSERT_NE(u->mGetClassRow(), nullptr);
    // Byte 404 of a class row holds the class id, which tells whether the row found is the right
    // one.
    EXPECT_EQ(Zant::Core::ReadU16(u->mGetClassRow() + 404), 1020);
    clsCharacter* object = Place(1, nullptr, 4820, 3, 3);
    ASSERT_NE(object->mGetClassRow(), nullptr) << "a unit without record finds its class's first row";
    EXPECT_EQ(Zant::Core::ReadU16(object->mGetClassRow() + 404), 4820);
    // A unit without a record finds its row by mClassId. 7777 has none, so the model number falls
    // back to 0.
    object->mClassId = 7777;
    EXPECT_EQ(object->mGetModelNumber(), 0) << "no row, no model";

    // Slot 1 is the only one filled here. -1 is the answer both for an empty slot and for a unit
    // without a record.
    r->linkClassId[1] = 340;
    EXPECT_EQ(u->mGetLinkClassId(1), 340);
    EXPECT_EQ(u->mGetLinkClassId(2), -1);
    EXPECT_EQ(object->mGetLinkClassId(0), -1);

    // No unit is placed at index 2 or 63, yet both give a record, so the range alone decides: 63
    // is the last index accepted, while 64, 300 and -1 give null.
    const struct {
        int16_t partner;
        bool found;
    } partners[] = {{2, true}, {63, true}, {64, false}, {-1, false}, {300, false}};
    for (const auto& p : partners) {
        r->linkPartner[0] = p.partner;
        EXPECT_EQ(u->mGetLinkPartnerRecord(0) != nullptr, p.found) << p.partner;
    }

    // Three separate fields are made non-zero, so the sum of 0 below shows that one call clears
    // them all.
    r->situational[3] = 4;
    r->word4494 = 2;
    r->byte6131 = 1;
    u->mClearRecordTurnValues();
    EXPECT_EQ(r->situational[3] + r->word4494 + r->byte6131, 0);
}

}  // namespace
