/*
 * Checks how an attack reads the facings and ground heights of two units, when a target turns
 * toward its attacker, and how towers of stacked units are listed and marked. The fixture places
 * fighters of a chosen side, and the tests then write unit fields directly. A tower is built by
 * hand as a two-way chain of unit indexes, mCarrying upward and mCarriedBy downward, which the
 * listings walk from the base.
 */
#include "game/rt560e/field/unit/unit_facing.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/unit_stacks.h"
#include "tests/game/rt560e/field/unit/unit_world.h"

namespace {

using unittest::UnitScene;

class UnitFacing : public UnitScene {
protected:
    // The side goes into the record before Place sees it. index picks both the record and the
    // battle unit slot, so the tower tests can use it as a link value.
    clsCharacter* Fighter(int32_t index, int32_t side, int32_t cx, int32_t cz) {
        stcCharaRecord* r = Record(index, 1010);
        r->origin = static_cast<uint8_t>(side);
        clsCharacter* u = Place(index, r, 1010, cx, cz);
        return u;
    }
};

struct FacingCase {
    const char* name;
    int16_t attacker, target;
    int32_t facingClass;
};

// The plain difference decides: up to 44 is the back, 45 to 135 a side, 136 to 224 the front, and
// from 225 a side again. 134 against -90 gives 224, one degree more gives 225.
TEST_F(UnitFacing, FacingClassComparesTheStoredAnglesWithoutWrapping) {
    clsCharacter* a = Fighter(0, 0, 1, 1);
    clsCharacter* t = Fighter(1, 1, 1, 2);
    const FacingCase cases[] = {
        {"same way: the back", 0, 0, 2},      {"44 apart: the back", 44, 0, 2},
        {"45 apart: a side", 45, 0, 1},       {"135 apart: a side", 135, 0, 1},
        {"136 apart: the front", 136, 0, 0},  {"opposite: the front", 180, 0, 0},
        {"224 apart: the front", 134, -90, 0}, {"225 apart: a side", 135, -90, 1},
        // 170 against -170 is 340 apart, not 20: a side, not the back.
        {"170 against -170", 170, -170, 1},
    };
    for (const FacingCase& c : cases) {
        a->mFacing = c.attacker;
        t->mFacing = c.target;
        stcBattleAction action{};
        EXPECT_EQ(gEvalHeightAndFacing(&action, *a, *t, 3), c.facingClass) << c.name;
        EXPECT_EQ(action.mFacingClass[3], c.facingClass) << c.name;
    }
}

// A smaller mGroundY is higher. Each full 12 units make one level worth 5, up to 100: a difference
// of 11 gives 0, 12 gives 5, 239 gives 19 levels and 95, and 252 would give 105 but stays at 100.
TEST_F(UnitFacing, HeightBonusGrowsByFivePerLevelAbove) {
    clsCharacter* a = Fighter(0, 0, 1, 1);
    clsCharacter* t = Fighter(1, 1, 1, 2);
    struct {
        float attackerY, targetY;
        int32_t bonus;
    } const cases[] = {{10, 10, 0},   {40, 10, 0},     {10, 40, 10},   {-1, 10, 0},
                       {-2, 10, 5},   {-26, 10, 15},   {-229, 10, 95}, {-230, 10, 100},
                       {-242, 10, 100}};
    for (const auto& c : cases) {
        a->mGroundY = c.attackerY;
        t->mGroundY = c.targetY;
        stcBattleAction action{};
        gEvalHeightAndFacing(&action, *a, *t, 0);
        EXPECT_EQ(action.mHeightBonus[0], c.bonus) << c.attackerY << " over " << c.targetY;
    }
}

TEST_F(UnitFacing, TargetsTurnTowardTheirAttackerAsTheirPassivesSay) {
    clsCharacter* a = Fighter(0, 0, 3, 1);
    clsCharacter* t = Fighter(1, 1, 1, 1);
    a->mSetFacing(-90);
    t->mSetFacing(180);
    EXPECT_EQ(t->mTurnToAttacker(*a), 0) << "without either passive";
    EXPECT_EQ(t->mFacing, 180);

    GivePassive(t->mRecord, 614);
    t->mGuarding = 0;
    t->mStandingGuard = 0;
    EXPECT_EQ(t->mTurnToAttacker(*a), 1) << "614 while not guarding answers 1";
    EXPECT_EQ(t->mFacing, 180) << "but does not turn";

    stcCharaRecord* r = Record(2, 1010);
    r->origin = 1;
    // The attacker is at (3, 1), so it is 2 away in x and 1 in z; x decides, and the turn ends at
    // 90.
    clsCharacter* back = Place(2, r, 1010, 1, 2);
    GivePassive(r, 804);
    back->mSetFacing(-60);
    EXPECT_EQ(back->mTurnToAttacker(*a), 1) << "804 with the facings 30 apart";
    EXPECT_EQ(back->mFacing, 90) << "toward the attacker along the larger distance (x)";
    back->mSetFacing(0);
    EXPECT_EQ(back->mTurnToAttacker(*a), 0) << "804 with the facings 90 apart";
}

TEST_F(UnitFacing, TowersListTheUnitsStackedAboveBottomUp) {
    clsCharacter* base = Fighter(0, 0, 2, 2);
    clsCharacter* u1 = Fighter(1, 0, 2, 2);
    clsCharacter* u2 = Fighter(2, 0, 2, 2);
    clsCharacter* u3 = Fighter(3, 0, 2, 2);
    int32_t list[kBattleUnitCount] = {};
    EXPECT_EQ(gGetUnitTower(base, list), 0) << "nothing stacked";
    // Links hold unit indexes, so the 0 in mCarriedBy is a real link to the base and not an empty
    // one.
    base->mCarrying = 1, u1->mCarriedBy = 0;
    u1->mCarrying = 2, u2->mCarriedBy = 1;
    u2->mCarrying = 3, u3->mCarriedBy = 2;
    ASSERT_EQ(gGetUnitTower(base, list), 3);
    EXPECT_EQ(std::vector<int32_t>(list, list + 3), (std::vector<int32_t>{1, 2, 3}));
    // The middle unit of another side ends the walk: two listed, negated.
    u2->mRecord->origin = 1;
    u2->mCopyRecordStats();
    ASSERT_EQ(gGetUnitTower(base, list), -2);
    EXPECT_EQ(std::vector<int32_t>(list, list + 2), (std::vector<int32_t>{1, 2}));
    // An inactive unit ends it unlisted.
    u2->mActive = 0;
    // A null list only counts. u2 is still foreign here, yet the answer is positive, so an
    // inactive unit ends the walk before its side matters.
    EXPECT_EQ(gGetUnitTower(base, nullptr), 1);
}

// The six tower listings over one tower of three on a base, changed one way
// per case: each answer in the order gGetUnitTower, mCollectTower,
// mListTowerToObject, mListTowerWithObject, mListTowerAll, mListOwnTower.
struct TowerCase {
    const char* name;
    void (*change)(clsCharacter* base, clsCharacter* u1, clsCharacter* u2, clsCharacter* u3);
    int32_t answers[6];
};

// The record is written first and then copied to the unit; the other order would copy the old
// side.
void SideOf(clsCharacter* u, uint8_t side) {
    u->mRecord->origin = side;
    u->mCopyRecordStats();
}

// In the first four listings -2 means two units listed, the second one foreign. mListTowerAll
// passes over sides, while mListOwnTower gives -1 for a foreign or held unit in the tower.
const TowerCase kTowerCases[] = {
    {"one side, all free", [](clsCharacter*, clsCharacter*, clsCharacter*, clsCharacter*) {}, {3, 3, 3, 3, 3, 3}},
    {"a foreign fighter in the middle", [](clsCharacter*, clsCharacter*, clsCharacter* u2, clsCharacter*) { SideOf(u2, 1); },
     {-2, -2, -2, -2, 3, -1}},
    {"a foreign object character in the middle",
     [](clsCharacter*, clsCharacter*, clsCharacter* u2, clsCharacter*) {
         // classGroup is set after the copy, so the listings must read it from the record.
         // gGetUnitTower and mListTowerToObject stop below the object with 1, mListTowerWithObject
         // includes it and answers 2.
         SideOf(u2, 1);
         u2->mRecord->classGroup = 51;
     },
     {1, -2, 1, 2, 3, -1}},
    {"an own area object on top",
     [](clsCharacter*, clsCharacter*, clsCharacter*, clsCharacter* u3) { u3->mRecord->classFamily = 481; },
     {3, 3, 2, 3, 3, 3}},
    {"the top unit held", [](clsCharacter*, clsCharacter*, clsCharacter*, clsCharacter* u3) { u3->mEasing = 1; },
     {3, 3, 3, 3, 3, -1}},
    {"a dead unit in the middle",
     [](clsCharacter*, clsCharacter*, clsCharacter* u2, clsCharacter*) { u2->mActive = 0; }, {1, 1, 1, 1, 1, 1}},
};

TEST_F(UnitFacing, TheTowerListingsDifferInWhereTheyStopAndWhatTheyAnswer) {
    for (const TowerCase& c : kTowerCases) {
        for (int32_t i = 0; i < 4; ++i) {
            g_BattleUnits[i].mRelease();
            g_BattleUnits[i].mRecord = nullptr;
        }
        clsCharacter* base = Fighter(0, 0, 2, 2);
        clsCharacter* u1 = Fighter(1, 0, 2, 2);
        clsCharacter* u2 = Fighter(2, 0, 2, 2);
        clsCharacter* u3 = Fighter(3, 0, 2, 2);
        // A non-zero mEasing counts as held and would turn the mListOwnTower answer into -1.
        for (clsCharacter* u : {base, u1, u2, u3}) u->mEasing = 0;
        base->mCarrying = 1, u1->mCarriedBy = 0;
        u1->mCarrying = 2, u2->mCarriedBy = 1;
        u2->mCarrying = 3, u3->mCarriedBy = 2;
        c.change(base, u1, u2, u3);
        int32_t lists[6][kBattleUnitCount] = {};
        const int32_t answers[6] = {gGetUnitTower(base, lists[0]),          base->mCollectTower(lists[1]),
                                    base->mListTowerToObject(lists[2]),     base->mListTowerWithObject(lists[3]),
                                    base->mListTowerAll(lists[4]),          base->mListOwnTower(lists[5])};
        for (int32_t k = 0; k < 6; ++k) {
            EXPECT_EQ(answers[k], c.answers[k]) << c.name << ", listing " << k;
            // Whatever the answer, the units listed are the bottom of the tower.
            const int32_t listed = answers[k] < 0 ? -answers[k] : answers[k];
            // Listing 5 is skipped because its -1 is no count: it comes out for a foreign unit
            // second from the bottom and for a held one at the top alike.
            for (int32_t n = 0; n < listed && k != 5; ++n) EXPECT_EQ(lists[k][n], n + 1) << c.name << ", listing " << k;
        }
    }
}

TEST_F(UnitFacing, AUnitWithNothingOnItListsNothingAndAnswersItsHoldState) {
    clsCharacter* u = Fighter(0, 0, 2, 2);
    EXPECT_EQ(u->mCollectTower(nullptr), 0);
    EXPECT_EQ(u->mListTowerToObject(nullptr), 0);
    EXPECT_EQ(u->mListTowerWithObject(nullptr), 0);
    EXPECT_EQ(u->mListTowerAll(nullptr), 0);
    EXPECT_EQ(u->mListOwnTower(nullptr), 0);
    // The hold state of the unit itself counts even with an empty tower, but mCollectTower does
    // not look at it.
    u->mEasing = 2;
    EXPECT_EQ(u->mListTowerAll(nullptr), -1);
    EXPECT_EQ(u->mListOwnTower(nullptr), -1);
    EXPECT_EQ(u->mCollectTower(nullptr), 0);
}

TEST_F(UnitFacing, MarkingATowerHandledFlagsItsOwnSideOnly) {
    clsCharacter* base = Fighter(0, 0, 2, 2);
    clsCharacter* u1 = Fighter(1, 0, 2, 2);
    clsCharacter* u2 = Fighter(2, 0, 2, 2);
    clsCharacter* other = Fighter(3, 0, 4, 4);
    base->mCarrying = 1, u1->mCarriedBy = 0;
    u1->mCarrying = 2, u2->mCarriedBy = 1;
    gMarkTowerHandled(base);
    EXPECT_EQ(base->mHandled, 1);
    EXPECT_EQ(u1->mHandled, 1);
    EXPECT_EQ(u2->mHandled, 1);
    EXPECT_EQ(other->mHandled, 0);
    // A tower ending on another side answers a negative count: only the
    // unit itself is marked.
    base->mHandled = u1->mHandled = u2->mHandled = 0;
    SideOf(u2, 1);
    gMarkTowerHandled(base);
    EXPECT_EQ(base->mHandled, 1);
    EXPECT_EQ(u1->mHandled, 0);
    EXPECT_EQ(u2->mHandled, 0);
}

}  // namespace
