/*
 * Checks how passive skills change the damage of one attack, rule by rule and in the order the
 * rules apply. Each test starts from a bare scene in which unit U attacks unit T one cell away,
 * gives passives or changes state, and passes a damage through gApplyPassiveSkillDamageModifiers.
 * A table of cases tries each rule from 1000, so the result reads as a percentage. Later tests
 * cover the order, the plain attack, null inputs and the layout and group pieces. Counters, rule
 * bits and the layout are global and must be put back between cases.
 */
#include "game/rt560e/field/unit/passive_damage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/rules/game/base_layout.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/gamefuncs/group_data.h"
#include "tests/fixtures/database_rows.h"
#include "tests/game/rt560e/field/unit/unit_world.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace {

using fixtures::MagicRow;
using fixtures::MakePlainMember;
using fixtures::RowBytes;
using fixtures::SkillRow;
using game_test::BoundTable;

// Skills of the scene.
constexpr int32_t kWeapon = 200;     // type 2, no element, byte 328 3
// Being of type 3 with an element, it meets both the type 3 rules and the element rules.
constexpr int32_t kMagic = 201;      // type 3, element 1
// Its effect kind ignores the damage passed in and uses twice the actor's SP: 33 SP give 66.
constexpr int32_t kAllSp = 202;      // type 2, effect kind 111
constexpr int32_t kFlat = 203;       // type 2, effect kind 122 worth 30 in slot 1
constexpr int32_t kHeal = 204;       // type 4
// The rule goes by this skill id itself; the row below is an ordinary type 2 row.
constexpr int32_t kByDistance = 13072;

// Builds the skill rows, where u8 sets a single byte of a row. Byte 312 holds the effect kind of
// slot 0, byte 313 that of slot 1, and byte 318 the worth of slot 1.
std::vector<RowBytes> MagicRows() {
    // Byte 328 is set only here, so that passive 894 has a row within 1 to 6 and others at 0 to
    // tell apart.
    return {MagicRow(kWeapon, 2, 0).u8(328, 3),
            MagicRow(kMagic, 3, 1),
            MagicRow(kAllSp, 2, 0).u8(312, 111),
            MagicRow(kFlat, 2, 0).u8(313, 122).u8(318, 30),
            MagicRow(kHeal, 4, 0),
            MagicRow(kByDistance, 2, 0)};
}

// Every passive the rules name is worth 20, but 2 and 51 (50), and 377,
// which works only at half HP or below.
std::vector<RowBytes> SkillRows() {
    std::vector<RowBytes> rows;
    const int32_t ids[] = {1,   3,   4,   5,   6,   7,   8,   9,   11,  12,  13,  14,  17,  18,  19,  20,  21,
                           22,  23,  24,  27,  28,  29,  31,  32,  33,  37,  38,  39,  40,  52,  53,  189, 190,
                           241, 242, 243, 271, 272, 273, 330, 331, 332, 363, 367, 371, 372, 376, 381, 392, 394,
                           407, 441, 446, 600, 609, 610, 611, 612, 622, 624, 625, 643, 644, 660, 666, 673, 680,
                           693, 698, 723, 823, 826, 827, 830, 839, 845, 846, 848, 884, 894};
    // One worth for all keeps the expected results easy to read: 1200 for a raise and 800 for a
    // cut.
    for (int32_t id : ids) rows.push_back(SkillRow(static_cast<uint16_t>(id), 20));
    // Passives 2 and 51 raise and lower by half, which shows the effect of order and of truncation
    // on small numbers.
    rows.push_back(SkillRow(2, 50));
    rows.push_back(SkillRow(51, 50));
    // The last value is the HP limit in percent. Above it the passive is worth 0, which rule 57
    // treats as a full block and not as no effect.
    rows.push_back(SkillRow(377, 20, 0, 50));
    return rows;
}

// Appends a passive to the equipped list, so that several calls add up. The same id given twice is
// held twice.
void Give(stcCharaRecord& r, int32_t id) {
    const uint16_t n = r.equippedPassiveSlots;
    // A failed ASSERT returns from this helper only; the calling test runs on without the passive.
    ASSERT_LT(n, kEquippedPassiveCapacity);
    r.equippedPassive[n] = static_cast<uint16_t>(id);
    r.equippedPassiveSlots = static_cast<uint16_t>(n + 1);
}

// Declared ahead because Scene refers to the fixture, and the fixture in turn hands out a Scene.
class DamageScene;

// What a case may change: the acting unit U with record Ra, the target T
// with Rt, the action A.
struct Scene {
    // All members are references into the current fixture state, so a Scene is good only until the
    // next Reset.
    DamageScene& scene;
    clsCharacter& u;
    clsCharacter& t;
    stcCharaRecord& ra;
    stcCharaRecord& rt;
    stcBattleAction& a;
};

class DamageScene : public unittest::UnitScene {
public:
    // Another unit of side 0 at a cell, holding the passive.
    clsCharacter* Extra(int32_t i, int32_t cx, int32_t cz, int32_t passive) {
        // The index is used for both the record and the unit slot, and it is also the number an
        // action knows the unit by. 0 and 1 are taken by U and T.
        stcCharaRecord* r = Record(i, 1010);
        Give(*r, passive);
        return Place(i, r, 1010, cx, cz);
    }

protected:
    void SetUp() override {
        UnitScene::SetUp();
        // The counters and the rule bits outlive a test, so a skill met in one case would
        // otherwise still count as met in the next.
        gResetBattleStats();
        g_GameWork.ruleBits = 0;
        mRa = Record(0, 1010);
        mRt = Record(1, 1020);
        // The SP maximum is 100 for both, so SP 24 is below a quarter and SP 20 means 80 spent.
        mRa->stat[1] = 100;
        mRt->stat[1] = 100;
        mU = Place(0, mRa, 1010, 10, 10);
        // T stands one cell from U, which gives skill 13072 its 10 percent, and a unit at (12, 10)
        // or (9, 10) is beside just one of them.
        mT = Place(1, mRt, 1020, 11, 10);
        mAction = std::make_unique<stcBattleAction>();
        mAction->mClear();
        // The action names units by slot: U in slot 0 acts and T in slot 1 is the target. Rules
        // that count actors or targets start from one of each.
        mAction->mAddActor(0);
        mAction->mAddTarget(0, 1);
    }
    void TearDown() override {
        gResetBattleStats();
        g_GameWork.ruleBits = 0;
        UnitScene::TearDown();
    }
    // Rebuilds the whole scene within one test. The units, records and action are set up anew, so
    // references taken before it must not be used again.
    void Reset() {
        TearDown();
        SetUp();
    }
    Scene Parts() { return Scene{*this, *mU, *mT, *mRa, *mRt, *mAction}; }
    // Stores the skill in the action and leaves out the last argument, so the rules read the skill
    // from there. A skill of 0 is a plain attack.
    int64_t Apply(int32_t skill, int64_t a) {
        // The action keeps a 16-bit id, and the largest one used here, 13072, fits.
        mAction->mSkillId = static_cast<int16_t>(skill);
        return gApplyPassiveSkillDamageModifiers(mU, mT, mAction.get(), a);
    }

    // As members, the tables are bound before SetUp runs, so they are in place when the units are
    // made.
    BoundTable<clsDataBase<stcSkillDat>> mSkills{&g_SkillDat, MakePlainMember(SkillRows())};
    BoundTable<clsMagicDat> mMagic{&g_MagicDat, MakePlainMember(MagicRows())};
    stcCharaRecord* mRa = nullptr;
    stcCharaRecord* mRt = nullptr;
    clsCharacter* mU = nullptr;
    clsCharacter* mT = nullptr;
    std::unique_ptr<stcBattleAction> mAction;
};

// One row of the rule table. The number in the name is the rule's place in the order, and rows
// with "not" hold the passive but miss its condition, which must leave 1000.
struct RuleCase {
    const char* name;
    int32_t skill;
    // A plain function pointer takes only lambdas without captures, so a case reaches everything
    // through the Scene.
    void (*arrange)(Scene& s);
    // Two passives may compound or add up, depending on the rule: 13 and 827 give 1000 -> 1200 ->
    // 1440, while 52 and 28 take 40 percent off at once and give 600.
    int64_t expected;  // from 1000
};

// The record gives its class row as read-only; the cast lets a case set byte 658 in the row
// itself.
uint8_t* ClassRowOf(const stcCharaRecord& r) { return const_cast<uint8_t*>(r.mGetClassRow()); }

// Each rule alone from a damage of 1000: "up 20" gives 1200, "down 20" 800.
const RuleCase kRules[] = {
    {"1 effect kind 111: twice the SP", kAllSp, [](Scene& s) { s.ra.sp = 33; }, 66},
    {"2 lower level", 0, [](Scene& s) { Give(s.ra, 1), s.ra.level = 1, s.rt.level = 2; }, 1200},
    {"2 not when higher", 0, [](Scene& s) { Give(s.ra, 1), s.ra.level = 3, s.rt.level = 2; }, 1000},
    {"3 higher level (up 50)", 0, [](Scene& s) { Give(s.ra, 2), s.ra.level = 2, s.rt.level = 1; }, 1500},
    {"4 target class kind 0", 0, [](Scene& s) { Give(s.ra, 3); }, 1200},
    {"5 target class kind 1", 0, [](Scene& s) { Give(s.ra, 4), s.rt.classRow = 0; }, 1200},
    {"5 not on kind 0", 0, [](Scene& s) { Give(s.ra, 4); }, 1000},
    {"6 class byte 658 11", 0, [](Scene& s) { Give(s.ra, 5), ClassRowOf(s.rt)[658] = 11; }, 1200},
    {"7 class byte 658 2", 0, [](Scene& s) { Give(s.ra, 6), ClassRowOf(s.rt)[658] = 2; }, 1200},
    {"8 byte 4441", 0, [](Scene& s) { Give(s.ra, 7), s.rt.byte4441 = 1; }, 1200},
    {"9 target below half HP", 0, [](Scene& s) { Give(s.ra, 19), s.rt.hp = 49; }, 1200},
    {"9 not at half", 0, [](Scene& s) { Give(s.ra, 19), s.rt.hp = 50; }, 1000},
    {"10 target at full HP", 0, [](Scene& s) { Give(s.ra, 20); }, 1200},
    {"11 target without a weapon", 0, [](Scene& s) { Give(s.ra, 611); }, 1200},
    {"11 target with a weapon", 0, [](Scene& s) { Give(s.ra, 612), s.rt.equip[0].itemId = 3; }, 1200},
    {"12 while moving", 0, [](Scene& s) { Give(s.ra, 610), s.u.mMovingFlag = 1; }, 1200},
    {"12 not the target moving", 0, [](Scene& s) { Give(s.ra, 610), s.t.mMovingFlag = 1; }, 1000},
    {"12 not standing", 0, [](Scene& s) { Give(s.ra, 610); }, 1000},
    {"13 spawn mark", 0, [](Scene& s) { Give(s.ra, 666), s.t.mSpawnMark = 1; }, 1200},
    {"13 boss mark", 0, [](Scene& s) { Give(s.ra, 666), s.t.mBossMark = 1; }, 1200},
    {"13 rank 130-139", 0, [](Scene& s) { Give(s.ra, 666), s.rt.rankValue = 139; }, 1200},
    {"14 any skill", kWeapon, [](Scene& s) { Give(s.ra, 17); }, 1200},
    {"14 not a plain attack", 0, [](Scene& s) { Give(s.ra, 17); }, 1000},
    {"15 row byte 328 1-6", kWeapon, [](Scene& s) { Give(s.ra, 894); }, 1200},
    {"15 not at byte 328 0", kMagic, [](Scene& s) { Give(s.ra, 894); }, 1000},
    {"16 passive 884", kWeapon, [](Scene& s) { Give(s.ra, 884); }, 1200},
    {"16 passive 8 with type 2", kWeapon, [](Scene& s) { Give(s.ra, 8); }, 1200},
    {"16 passive 9 with type 3", kMagic, [](Scene& s) { Give(s.ra, 9); }, 1200},
    {"16 passive 9 not with type 2", kWeapon, [](Scene& s) { Give(s.ra, 9); }, 1000},
    {"17 skill 13072 one cell off", kByDistance, [](Scene&) {}, 1100},
    {"17 skill 13072 three cells off", kByDistance,
     [](Scene& s) {
         // Cells are 12 wide, so this is the middle of cell (13, 10): 13 x 12 + 6 = 162 and 10 x
         // 12 + 6 = 126.
         s.t.mSetPosition(13 * 12 + 6, 10.0f, 10 * 12 + 6);
         // The distance rule goes by cells, so the cell is worked out from the new position: 13 -
         // 10 = 3 cells, 10 percent each.
         gSetUnitCellFromPosition(&s.t);
     },
     1300},
    {"18 an element", kMagic, [](Scene& s) { Give(s.ra, 11); }, 1200},
    {"19 element 1: 13 and 827", kMagic, [](Scene& s) { Give(s.ra, 13), Give(s.ra, 827); }, 1440},
    {"19 element 0: 12 only", kWeapon, [](Scene& s) { Give(s.ra, 12), Give(s.ra, 13); }, 1200},
    {"20 modifier count 3", kWeapon, [](Scene& s) { Give(s.ra, 622), s.a.mAreaStep = 3; }, 1600},
    {"21 single target, type 3", kMagic, [](Scene& s) { Give(s.ra, 643); }, 1200},
    {"21 low SP, type 3", kMagic, [](Scene& s) { Give(s.ra, 644), s.ra.sp = 24; }, 1200},
    {"22 kind-5 item beside the target", 0,
     [](Scene& s) { Give(s.ra, 830), s.ra.equip[1].itemId = 4, s.ra.equip[1].kind = 5; }, 1200},
    {"23 status 3 on the target", 0, [](Scene& s) { Give(s.ra, 273), s.rt.statusValue[3] = 1; }, 1200},
    {"24 slot 122 on a 2D target", kFlat, [](Scene&) {}, 1300},
    {"25 passive 407", kWeapon, [](Scene& s) { Give(s.ra, 407); }, 1200},
    {"26 status 39 of 40", 0, [](Scene& s) { s.rt.statusTurns[39] = 1, s.rt.statusValue[39] = 40; }, 600},
    {"26 status 39 held to 100", 0, [](Scene& s) { s.rt.statusTurns[39] = 1, s.rt.statusValue[39] = 120; }, 0},
    {"27 plain attack: 18 and 624", 0, [](Scene& s) { Give(s.ra, 18), Give(s.ra, 624); }, 1440},
    {"28 two actors' 441", 0,
     [](Scene& s) {
         // Both actors hold 441 and their worths are added before they apply: 20 + 20 gives 1400,
         // where one after the other would give 1440.
         Give(s.ra, 441);
         s.scene.Extra(2, 10, 12, 441);
         // Without this the extra unit would merely stand on the field and its passive would not
         // count as an actor's.
         s.a.mAddActor(2);
     },
     1400},
    {"29 one actor, one target", 0, [](Scene& s) { Give(s.ra, 600); }, 1200},
    {"29 not with two targets", 0, [](Scene& s) { Give(s.ra, 600), s.a.mAddTarget(1, 0); }, 1000},
    {"30 first turn byte clear", 0, [](Scene& s) { Give(s.ra, 693); }, 1200},
    {"31 record counter", 0, [](Scene& s) { Give(s.ra, 848), s.u.mIncRecordCounter1(); }, 1200},
    {"32 class 360 beside an ally with 1", 0,
     [](Scene& s) {
         // This rule needs three things together: 846 on U, class 360, and an ally beside U
         // holding passive 1.
         Give(s.ra, 846);
         s.ra.classId = 360;
         // Cell (9, 10) is beside U at (10, 10) but two cells from T.
         s.scene.Extra(2, 9, 10, 1);
     },
     1200},
    {"33 class 140 beside an ally with 845", 0,
     [](Scene& s) {
         s.ra.classId = 140;
         // Here U holds no passive at all; the raise comes from the neighbour's 845 alone.
         s.scene.Extra(2, 9, 10, 845);
     },
     1200},
    {"34 stat 4 share", 0, [](Scene& s) { Give(s.ra, 243), s.ra.stat[4] = 500; }, 1100},
    {"35 passive 51 (down 50)", 0, [](Scene& s) { Give(s.rt, 51); }, 500},
    {"36 passive 21, lower level", 0, [](Scene& s) { Give(s.rt, 21), s.rt.level = 1, s.ra.level = 2; }, 800},
    {"36 passive 22, higher level", 0, [](Scene& s) { Give(s.rt, 22), s.rt.level = 2, s.ra.level = 1; }, 800},
    {"37 passive 24, actor of kind 1", 0, [](Scene& s) { Give(s.rt, 24); }, 800},
    {"37 passive 23, not on kind 1", 0, [](Scene& s) { Give(s.rt, 23); }, 1000},
    {"37 passive 27, byte 4441", 0, [](Scene& s) { Give(s.rt, 27), s.ra.byte4441 = 1; }, 800},
    {"38 passive 39, actor below half", 0, [](Scene& s) { Give(s.rt, 39), s.ra.hp = 40; }, 800},
    {"38 passive 40, actor at full", 0, [](Scene& s) { Give(s.rt, 40); }, 800},
    {"39 actor above the target", 0, [](Scene& s) { Give(s.rt, 839), s.u.mPos[1] = 30.0f; }, 800},
    {"39 not below it", 0, [](Scene& s) { Give(s.rt, 839), s.u.mPos[1] = 5.0f; }, 1000},
    {"40 a guarding neighbour's 698", 0, [](Scene& s) { s.scene.Extra(2, 12, 10, 698)->mGuarding = 1; }, 800},
    {"40 not while it does not guard", 0, [](Scene& s) { s.scene.Extra(2, 12, 10, 698); }, 1000},
    {"41 front attack", 0, [](Scene& s) { Give(s.rt, 392); }, 800},
    {"41 not from behind", 0, [](Scene& s) { Give(s.rt, 392), s.a.mFacingClass[0] = 2; }, 1000},
    {"42 a counter target and the side's 826", 0, [](Scene& s) { Give(s.rt, 826), s.t.mCounterTarget = 0; }, 800},
    {"43 passive 37", kWeapon, [](Scene& s) { Give(s.rt, 37); }, 800},
    {"44 a skill already met", kWeapon, [](Scene& s) { Give(s.rt, 823), gAddIdA(kWeapon); }, 0},
    {"44 not for healing", kHeal, [](Scene& s) { Give(s.rt, 823), gAddIdA(kHeal); }, 1000},
    {"44 not for one not met", kWeapon, [](Scene& s) { Give(s.rt, 823); }, 1000},
    {"45 52 and 28, type 2", kWeapon, [](Scene& s) { Give(s.rt, 52), Give(s.rt, 28); }, 600},
    {"45 52 and 28, plain attack", 0, [](Scene& s) { Give(s.rt, 52), Give(s.rt, 28); }, 600},
    {"45 not for type 3", kMagic, [](Scene& s) { Give(s.rt, 52), Give(s.rt, 28); }, 1000},
    {"46 53 and 29, type 3", kMagic, [](Scene& s) { Give(s.rt, 53), Give(s.rt, 29); }, 600},
    {"47 passive 31, an element", kMagic, [](Scene& s) { Give(s.rt, 31); }, 800},
    {"48 and 58 passive 371 twice, no element", kWeapon, [](Scene& s) { Give(s.rt, 371); }, 640},
    {"49 element 1: 33 and 372", kMagic, [](Scene& s) { Give(s.rt, 33), Give(s.rt, 372); }, 640},
    {"49 plain attack: 32", 0, [](Scene& s) { Give(s.rt, 32); }, 800},
    {"50 plain attack: 38", 0, [](Scene& s) { Give(s.rt, 38); }, 800},
    {"51 passive 680", 0, [](Scene& s) { Give(s.rt, 680); }, 10000},
    {"52 in a chain", 0, [](Scene& s) { Give(s.ra, 446), s.a.mChainCount = 1; }, 1200},
    {"53 counter: 330", 0, [](Scene& s) { Give(s.ra, 330), s.a.mCounterDepth = 1; }, 1200},
    {"53 not outside a counter", 0, [](Scene& s) { Give(s.ra, 330); }, 1000},
    {"53 counter: 331 adds the last result", 0,
     [](Scene& s) { Give(s.ra, 331), s.a.mCounterDepth = 1, s.u.mLastResultValue = 77; }, 1077},
    {"53 counter: 332 by the guard counter", 0,
     [](Scene& s) { Give(s.ra, 332), s.a.mCounterDepth = 1, s.u.mGuardCounter = 3; }, 1600},
    {"53 counter: 609 from the front", 0, [](Scene& s) { Give(s.ra, 609), s.a.mCounterDepth = 1; }, 1200},
    {"54 counter at a quarter HP", 0, [](Scene& s) { Give(s.ra, 363), s.a.mCounterDepth = 1, s.ra.hp = 25; }, 1200},
    {"55 passive 376, plain attack", 0, [](Scene& s) { Give(s.rt, 376); }, 800},
    {"56 passive 381 under rule bit 0", 0, [](Scene& s) { Give(s.rt, 381), g_GameWork.ruleBits = 1; }, 800},
    {"57 passive 377 worth 0 above half HP: blocked", kMagic, [](Scene& s) { Give(s.rt, 377); }, 0},
    {"57 passive 377 at half HP", kMagic, [](Scene& s) { Give(s.rt, 377), s.rt.hp = 50; }, 800},
    {"57 passive 381 without rule bit 0, type 3", kMagic, [](Scene& s) { Give(s.rt, 381); }, 800},
    {"57 not for type 2", kWeapon, [](Scene& s) { Give(s.rt, 381); }, 1000},
    {"59 neighbour's 189, type 3", kMagic, [](Scene& s) { s.scene.Extra(2, 12, 10, 189); }, 800},
    {"59 neighbour's 190, an element", kMagic, [](Scene& s) { s.scene.Extra(2, 12, 10, 190); }, 800},
    {"59 neighbour's 625, no element", kWeapon, [](Scene& s) { s.scene.Extra(2, 12, 10, 625); }, 800},
    {"61 plain attack: neighbour's 625", 0, [](Scene& s) { s.scene.Extra(2, 12, 10, 625); }, 800},
    {"62 passive 394", 0, [](Scene& s) { Give(s.rt, 394); }, 800},
    {"63 a quarter of the HP lost", 0, [](Scene& s) { Give(s.ra, 673), s.ra.hp = 60; }, 1010},
    {"64 a quarter of the SP spent", 0, [](Scene& s) { Give(s.ra, 660), s.ra.sp = 20; }, 1020},
};

TEST_F(DamageScene, EachRuleAlone) {
    bool first = true;
    for (const RuleCase& c : kRules) {
        // The framework has already set up the scene for the first row, so only the later rows
        // need a fresh one.
        if (!first) Reset();
        first = false;
        // Taken after the Reset, as the action is a new object each time and an older Scene would
        // refer to a freed one.
        Scene s = Parts();
        c.arrange(s);
        // EXPECT lets the table run on after a failure, and the name tells which row it was.
        EXPECT_EQ(Apply(c.skill, 1000), c.expected) << c.name;
    }
}

TEST_F(DamageScene, WithoutModifiersTheDamageStands) {
    // Covers a plain attack and skill types 2, 3 and 4, none of which changes the damage while
    // neither unit holds a passive.
    for (int32_t skill : {0, kWeapon, kMagic, kHeal}) EXPECT_EQ(Apply(skill, 1234), 1234) << skill;
}

// The order is part of the result, as each step truncates.
TEST_F(DamageScene, OrderOfTheRules) {
    // Up 50 (rule 3) before down 50 (rule 35): 7 -> 10 -> 5, not 7 -> 3 -> 4.
    Give(*mRa, 2);
    // U must be the higher of the two for passive 2 to work.
    mRa->level = 2;
    mRt->level = 1;
    Give(*mRt, 51);
    EXPECT_EQ(Apply(0, 7), 5);
    // Rule 51 multiplies what rules 35-50 left: 7 -> 3 -> 30, not 70 -> 35.
    Reset();
    Give(*mRt, 51);
    Give(*mRt, 680);
    EXPECT_EQ(Apply(0, 7), 30);
    // Rule 44 zeroes what came before; rule 63 still adds after it.
    Reset();
    Give(*mRa, 17);
    Give(*mRt, 823);
    Give(*mRa, 673);
    // 40 of 100 HP are lost and a quarter of that is 10. Passive 17 raises 1000 to 1200, the met
    // skill brings it to 0, and only these 10 remain.
    mRa->hp = 60;
    // Has to follow the Reset, which empties the list of skills met.
    gAddIdA(kWeapon);
    EXPECT_EQ(Apply(kWeapon, 1000), 10);
}

TEST_F(DamageScene, PlainAttackPassesNoSkill) {
    Give(*mRa, 17);
    mAction->mSkillId = kWeapon;
    // The last argument, when given, replaces the skill stored in the action: 0 makes this a plain
    // attack, so passive 17 does not apply.
    EXPECT_EQ(gApplyPassiveSkillDamageModifiers(mU, mT, mAction.get(), 1000, 0), 1000);
    // Without it the stored kWeapon counts, and 17 raises 1000 to 1200.
    EXPECT_EQ(gApplyPassiveSkillDamageModifiers(mU, mT, mAction.get(), 1000), 1200);
}

TEST_F(DamageScene, UnitsWithoutRecordsAreLeftAlone) {
    // Gives the calls something to do, since 51 would halve the damage in a complete scene. An
    // unchanged 1000 then means the rules were left out.
    Give(*mRt, 51);
    mT->mRecord = nullptr;
    EXPECT_EQ(Apply(0, 1000), 1000);
    // Put back first, so that each of the next two calls lacks only the one pointer it passes as
    // null.
    mT->mRecord = mRt;
    EXPECT_EQ(gApplyPassiveSkillDamageModifiers(mU, nullptr, mAction.get(), 1000), 1000);
    EXPECT_EQ(gApplyPassiveSkillDamageModifiers(mU, mT, nullptr, 1000), 1000);
    // The same arrangement with nothing missing, to show that 51 was in force all along.
    EXPECT_EQ(Apply(0, 1000), 500);
}

TEST_F(DamageScene, LayoutPieceLowersAMetSkillWithoutGroupData) {
    stcBaseLayout& layout = g_GameWork.baseLayout;
    // The layout is part of the global game work, so the piece and the count are saved here and
    // put back at the end.
    const stcLayoutPiece savedPiece = layout.pieces[0];
    const int16_t savedCount = layout.pieceCount;
    // Ties piece id 5 to pair key 9, which is how a key on the target's record leads to a layout
    // piece.
    game_test::BindCommitteeGroups({{5, 9}});
    layout.pieces[0].id = 5;
    // 723 is the passive the piece lends, worth 20 in the skill rows.
    layout.pieces[0].grantedSkill = 723;
    layout.pieceCount = 1;
    // The chain is now complete: key 9 leads to piece 5, and that piece grants 723.
    mRt->pairKey[0] = 9;
    mRt->pairCount = 1;
    EXPECT_EQ(Apply(kWeapon, 1000), 1000);  // the second list lacks the skill
    // Adds to the second list of skills met; passive 823 reads the first one, filled by gAddIdA.
    gAddIdB(kWeapon);
    EXPECT_EQ(Apply(kWeapon, 1000), 800);
    EXPECT_EQ(Apply(0, 1000), 1000);  // a plain attack meets nothing
    // With mSide at 1 the target gets nothing from the layout piece, although key, piece and met
    // skill are unchanged.
    mT->mSide = 1;
    EXPECT_EQ(Apply(kWeapon, 1000), 1000);
    layout.pieces[0] = savedPiece;
    layout.pieceCount = savedCount;
    game_test::BindCommitteeGroups({});
}

// The target's group data (an enemy on an edited map belongs to group
// record 0): each pair key whose committee piece carries 723 lowers a skill
// the group has met; the base layout is not asked then.
TEST_F(DamageScene, GroupPiecesLowerASkillTheGroupHasMet) {
    // The map type and group record 0 are global, so one is saved and the other cleared before and
    // after use.
    const uint8_t savedMapType = g_GameWork.g_MapType;
    stcGroupData* group = gGetGroupData(0);
    gClearGroupData(group);
    // Three ties of piece and key: 5 with 9, 6 with 7 and 8 with 3.
    game_test::BindCommitteeGroups({{5, 9}, {6, 7}, {8, 3}});
    const struct {
        int16_t id, skill;
    } pieces[] = {{5, 723}, {6, 723}, {8, 724}};
    for (int32_t p = 0; p < 3; ++p) {
        // The third piece grants 724 in place of 723, to show that finding a piece for a key is
        // not enough.
        group->block.pieces[p].id = pieces[p].id;
        group->block.pieces[p].grantedSkill = pieces[p].skill;
    }
    group->block.pieceCount = 3;
    // This map type together with origin 1 is what makes the target a member of group 0.
    g_GameWork.g_MapType = 6;
    mRt->origin = 1;
    mRt->pairKey[0] = 9;
    mRt->pairKey[1] = 3;
    // Only the first pairCount keys are meant to be read, so the count goes up together with each
    // new key.
    mRt->pairCount = 2;
    gAddIdB(kWeapon);  // the layout's list is not read for a group member
    EXPECT_EQ(Apply(kWeapon, 1000), 1000) << "the group has not met the skill";
    // The group keeps its own list of skills met, and this entry is what turns 1000 into 800
    // below.
    gAddGroupKey(group, kWeapon);
    EXPECT_EQ(Apply(kWeapon, 1000), 800) << "key 9's piece carries 723, key 3's another value";
    EXPECT_EQ(Apply(kMagic, 1000), 1000) << "a skill the group has not met";
    EXPECT_EQ(Apply(0, 1000), 1000) << "a plain attack meets nothing";
    // Key 7 leads to piece 6, which also carries 723, so the cut applies once for each key: 1000
    // -> 800 -> 640.
    mRt->pairKey[1] = 7;
    EXPECT_EQ(Apply(kWeapon, 1000), 640) << "two keys, two pieces with 723";
    mRt->pairKey[2] = 12;
    mRt->pairCount = 3;
    EXPECT_EQ(Apply(kWeapon, 1000), 640) << "a key without a piece";
    // A set byte here takes the target out of the group. The base layout is asked then, and
    // although its list holds the skill, no piece there matches.
    mRt->battleBytes[6] = 1;
    EXPECT_EQ(Apply(kWeapon, 1000), 1000) << "excluded from the group, no layout piece";
    gClearGroupData(group);
    game_test::BindCommitteeGroups({});
    g_GameWork.g_MapType = savedMapType;
}

TEST_F(DamageScene, DrawsNoRandomNumbers) {
    // Counts the random numbers asked for until the end of the test, so it must exist before the
    // first Apply.
    game_test::ScopedRandScript script;
    // A mix of passives from early, middle and late rules, on both units, so that many branches
    // run at once.
    for (int32_t id : {1, 3, 17, 19, 622, 643}) Give(*mRa, id);
    for (int32_t id : {51, 21, 37, 52, 377, 680}) Give(*mRt, id);
    // Only the use of random numbers matters here, so the results are dropped. A type 3 skill and
    // a plain attack take different branches.
    Apply(kMagic, 1000);
    Apply(0, 1000);
    EXPECT_EQ(script.Used(), 0);
    EXPECT_TRUE(script.Asked().empty());
}

}  // namespace
