/*
 * Tests stcRandomFloorWork, which chooses skills for a floor, buries objects in groups of three
 * and keeps a tally of skills taken and defeats. Owed counts and rates go into
 * gPlaceBuriedObjects, which turns them into mBuried entries; mRevealBuried then makes a battle
 * unit of an entry, while mRaiseBuried can turn one back into an owed count. The tests use their
 * own mWork, but the functions also read or write the roster leader, g_FloorRunCount,
 * g_RandomFloorInfo and g_BattleWork. A test that changes the run count puts it back to 0.
 */
#include "game/rt560e/flows/placement/floor_work.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/random_floor_writer.h"
#include "tests/game/rt560e/flows/placement/placement_scene.h"

namespace {

using floortest::PlacementScene;

class FloorWork : public PlacementScene {
protected:
    void SetUp() override {
        PlacementScene::SetUp();
        g_GameWork.rosterCount = 1;
        g_GameWork.state1505791 = 0;
        g_GameWork.roster[0].mClear();
        g_GameWork.roster[0].classId = 1010;
        // Each row holds an id, a skill, a weight and the classes that may learn it. Only the
        // first row names the leader's class 1010, and its weight 2 puts skill 501 into the list
        // twice.
        mSpheres = fixtures::MakePlainMember({fixtures::SkillSphereRow(1, 501, 2, {1010}),
                                              fixtures::SkillSphereRow(2, 502, 1, {1000}),
                                              fixtures::SkillSphereRow(3, 503, 5, {2000})});
        EXPECT_TRUE(gBindDataBase(&g_CharWorldSkillSphere, mSpheres.data(), mSpheres.size(), "spheres"));
        mWork = stcRandomFloorWork{};
    }
    // The sphere table is emptied while mSpheres, whose bytes were bound to it, still exists, and
    // the base scene is taken down last.
    void TearDown() override {
        g_CharWorldSkillSphere.mClear();
        g_GameWork.rosterCount = 0;
        g_GameWork.roster[0].mClear();
        PlacementScene::TearDown();
    }
    std::vector<uint8_t> mSpheres;
    stcRandomFloorWork mWork;
};

TEST_F(FloorWork, TheSkillListHoldsWhatTheLeaderCanStillLearnByWeight) {
    ASSERT_TRUE(gBuildFloorSkillList(&mWork));
    // 501 for class 1010 twice, 502 for the family 1000..1009 (1010 / 10 is
    // not 100: no), 503 for another class: only 501.
    EXPECT_EQ(mWork.mSkillCount, 2);
    EXPECT_EQ(mWork.mSkillList[0], 501);
    // A skill taken on this floor does not enter.
    mWork.mTally.mSkillsTaken[0] = 501;
    // With 501 taken no candidate is left: building the list reports false, and picking from the
    // empty list gives 0.
    mWork.mTally.mSkillsTakenCount = 1;
    EXPECT_FALSE(gBuildFloorSkillList(&mWork));
    EXPECT_EQ(gPickFloorSkill(&mWork), 0);
}

TEST_F(FloorWork, AtRunCountNineOneOwedSphereGroupIsAlwaysBuried) {
    g_FloorRunCount = 9;
    mWork.mOwedSpheres = 1;
    // A rate of 0 rules out a lucky draw, so the group placed here can only come from the rule for
    // run count 9.
    mWork.mSphereRate = 0;
    gPlaceBuriedObjects(&mWork);
    EXPECT_EQ(mWork.mBuriedCount, 3);
    EXPECT_EQ(mWork.mOwedSpheres, 0);
    std::set<std::pair<int32_t, int32_t>> cells;
    for (int32_t i = 0; i < mWork.mBuriedCount; ++i) {
        const stcBuriedObject& b = mWork.mBuried[i];
        EXPECT_EQ(b.mKind, kSkillSphereClass);
        EXPECT_GE(b.mX, kBuriedRegionX0);
        EXPECT_LE(b.mX, kBuriedRegionX1);
        EXPECT_EQ(b.mLevel, -1) << "one cell below a floor two cells deep";
        // -18 lies halfway between the ground at -24 and the next cell boundary at -12, the middle
        // of the cell under the surface.
        EXPECT_FLOAT_EQ(mWork.mBuriedY[i], -18.0f);
        cells.insert({b.mX, b.mZ});
    }
    // The set drops equal pairs, so a size of 3 proves that no two objects of the group share a
    // column.
    EXPECT_EQ(cells.size(), 3u);
    // At run count 8 with rate 0 it is not owed enough.
    mWork = stcRandomFloorWork{};
    g_FloorRunCount = 8;
    mWork.mOwedSpheres = 1;
    gPlaceBuriedObjects(&mWork);
    EXPECT_EQ(mWork.mBuriedCount, 0);
    g_FloorRunCount = 0;
}

TEST_F(FloorWork, AColouredGroupUsesOneClassAndNineEntriesAreTheMost) {
    mWork.mOwedColoured = 3;
    mWork.mColouredRate = 100;
    // Three owed groups of three entries fill the nine places and leave nothing owed, so the
    // fourth call must add nothing.
    for (int32_t n = 0; n < 4; ++n) gPlaceBuriedObjects(&mWork);
    EXPECT_EQ(mWork.mBuriedCount, kBuriedCapacity);
    // Entries of a group lie next to each other, group g at 3g to 3g + 2. Each group has one class
    // out of eight following kColouredClassFirst, but two groups may have the same one.
    for (int32_t g = 0; g < 3; ++g) {
        EXPECT_EQ(mWork.mBuried[3 * g].mKind, mWork.mBuried[3 * g + 1].mKind);
        EXPECT_EQ(mWork.mBuried[3 * g].mKind, mWork.mBuried[3 * g + 2].mKind);
        EXPECT_GE(mWork.mBuried[3 * g].mKind, kColouredClassFirst);
        EXPECT_LT(mWork.mBuried[3 * g].mKind, kColouredClassFirst + 8);
    }
    EXPECT_EQ(mWork.mOwedColoured, 0);
}

TEST_F(FloorWork, DiggingUpOneObjectOfAGroupRemovesTheOthers) {
    ASSERT_TRUE(mWork.mPlaceBuriedGroup(0));
    ASSERT_EQ(mWork.mBuriedCount, 3);
    // The entry is copied because revealing it removes the whole group from mBuried.
    const stcBuriedObject first = mWork.mBuried[0];
    g_RandomFloorInfo.mEnemyLevel = 10;
    // The ground at the column comes down to the object's level.
    EXPECT_TRUE(mWork.mRevealBuried(first.mX, -12.0f, first.mZ));
    // One object was uncovered, yet all three entries are gone. The unit made from it carries the
    // leader's class 1010.
    EXPECT_EQ(mWork.mBuriedCount, 0);
    EXPECT_EQ(mWork.mDigState, 1);
    EXPECT_EQ(g_BattleWork.mDigUnitCount, 1);
    EXPECT_EQ(CountEnemies(), 0) << "the double stands on side 2";
    const clsCharacter& u = g_BattleUnits[g_BattleWork.mDigUnits[0]];
    EXPECT_EQ(u.mActive, 1);
    EXPECT_EQ(u.mRecord->classId, 1010);
    EXPECT_EQ(u.mSide, 2);
}

// While the battle has not reported the running dig-up event finished, a
// further object joins it; once it has, the next object starts a new event
// at its own cell.
TEST_F(FloorWork, ADigUpJoinsTheRunningEventUntilTheBattleReportsItFinished) {
    g_RandomFloorInfo.mEnemyLevel = 10;
    g_BattleWork.mDigEventFinished = 0;
    g_BattleWork.mDigUnitCount = 0;
    // Buries a group and uncovers its last entry, which also empties the list for the next call.
    // The checks inside are EXPECT because the ASSERT macros cannot be used in a function that
    // returns a value.
    auto digNext = [&]() -> stcBuriedObject {
        EXPECT_TRUE(mWork.mPlaceBuriedGroup(0));
        const stcBuriedObject next = mWork.mBuried[mWork.mBuriedCount - 1];
        EXPECT_TRUE(mWork.mRevealBuried(next.mX, -12.0f * (next.mLevel + 1), next.mZ));
        return next;
    };
    digNext();
    ASSERT_EQ(g_BattleWork.mDigUnitCount, 1);
    digNext();
    EXPECT_EQ(g_BattleWork.mDigUnitCount, 2) << "joins the running event";
    EXPECT_NE(g_BattleWork.mDigUnits[1], g_BattleWork.mDigUnits[0]);
    // This stands in for the battle's report. The next dig clears it again and starts counting at
    // 1 instead of going on to 3.
    g_BattleWork.mDigEventFinished = 1;
    const stcBuriedObject third = digNext();
    EXPECT_EQ(g_BattleWork.mDigUnitCount, 1) << "a new event";
    EXPECT_EQ(g_BattleWork.mDigEventFinished, 0);
    EXPECT_EQ(g_BattleWork.mDigCellX, third.mX);
    EXPECT_EQ(g_BattleWork.mDigCellZ, third.mZ);
    EXPECT_EQ(mWork.mDigState, 1);
    g_BattleWork.mDigUnitCount = 0;
}

TEST_F(FloorWork, ARaisedEntryThatReachesTheSurfaceIsOwedAgain) {
    // World positions become cells and levels: x 360 is column 30, height -12 is level -1 and
    // height -24 is level -2.
    ASSERT_TRUE(mWork.mPushBuried(30 * 12.0f, -12.0f, 30 * 12.0f, kSkillSphereClass));
    ASSERT_TRUE(mWork.mPushBuried(31 * 12.0f, -24.0f, 30 * 12.0f, kColouredClassFirst));
    EXPECT_TRUE(mWork.mRaiseBuried(30, -12.0f, 30));
    EXPECT_EQ(mWork.mOwedSpheres, 1);
    // Only the entry that reached the surface left the list, so the coloured one is now at index
    // 0. Raising it moves it from level -2 to -1, which is still buried, and nothing is owed for
    // it.
    EXPECT_EQ(mWork.mBuriedCount, 1);
    EXPECT_FALSE(mWork.mRaiseBuried(31, -24.0f, 30)) << "from level -2 to -1";
    EXPECT_EQ(mWork.mBuried[0].mLevel, -1);
    EXPECT_EQ(mWork.mOwedColoured, 0);
}

TEST_F(FloorWork, TheTallyKeepsThirtyTwoSkillsAndCountsColouredDefeats) {
    clsCharacter& unit = g_BattleUnits[0];
    // The skill number is read from mWordAfterBonus. The calls offer 600 to 632; the 32 places end
    // with 631 at index 31, the last one is dropped, and reading index 32 gives 0.
    for (int32_t n = 0; n < 33; ++n) {
        unit.mWordAfterBonus = static_cast<int16_t>(600 + n);
        mWork.mTally.mAddSkill(&unit);
    }
    EXPECT_EQ(mWork.mTally.mSkillsTakenCount, 32);
    EXPECT_EQ(mWork.mTally.mGetSkill(31), 631);
    EXPECT_EQ(mWork.mTally.mGetSkill(32), 0);
    stcCharaRecord* record = Record(0, 5243);
    unit.mRecord = record;
    mWork.mTally.mCountDefeat(&unit);
    EXPECT_EQ(mWork.mTally.mDefeated, 1);
    EXPECT_EQ(mWork.mTally.mGetCounter(3), 1);
    // Unit 0 belongs to the global unit array, so the record and the borrowed skill word are taken
    // off again for later tests.
    unit.mRecord = nullptr;
    unit.mWordAfterBonus = 0;
}

}  // namespace
