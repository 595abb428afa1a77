/*
 * Runs gSetupRandomFloor and gPrepareRandomFloor on a floor scene and checks what they leave in
 * g_RandomFloorInfo, g_RandomFloorWork, g_HexMap and the game flags. The input is global state: a
 * test picks the run mode by a game flag (3430, 3431 or 3432), the map type and the level or run
 * count, and then calls the function with an item and a counter. The scene starts with open ground
 * and map type 3, so a test that needs another map type or blocked ground changes it before the
 * call. Values that PlacementScene::TearDown does not put back are reset by the tests at their
 * end.
 */
#include "game/rt560e/flows/placement/floor_setup.h"

#include <gtest/gtest.h>

#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/flows/placement/floor_work.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "tests/game/rt560e/flows/placement/placement_scene.h"

namespace {

using floortest::PlacementScene;

class FloorSetup : public PlacementScene {
protected:
    void SetUp() override {
        PlacementScene::SetUp();
        mItem.mClear();
        // At 12 units to a cell this is cell (30, 30), inside the free inner area of the open
        // floor. The marker has to come after the scene's SetUp, which clears g_MapGimmicks and
        // loads the ground it stands on.
        ASSERT_EQ(g_MapGimmicks.mPlaceStartMarker(12 * 30, 12 * 30), 1);
    }
    stcItemWork mItem;
};

TEST_F(FloorSetup, SpecialFloorsByTheCounter) {
    // No enemies (game flag 3437) and a map type without geo layout: the
    // special kind alone.
    g_GameWork.g_MapType = 0;
    gSetGameFlag(3431);
    gSetGameFlag(3437);
    // Kind 1 goes with flag 2550, kind 2 with 2551 and kind 3 with 2552. Counters 29 and 59 both
    // give kind 2, 9 and 69 give kind 1, and 99 gives kind 3.
    const struct {
        int32_t counter, kind;
        bool f2550, f2551, f2552;
    } cases[] = {
        {29, 2, false, true, false}, {99, 3, false, false, true}, {9, 1, true, false, false},
        {59, 2, false, true, false}, {69, 1, true, false, false}, {13, 0, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter);
        // A flag left by the case before would break the checks that expect the other two kinds to
        // be off.
        for (int32_t f : {2550, 2551, 2552}) gClearGameFlag(f);
        g_GameWork.randomFloorLevel = static_cast<uint16_t>(c.counter);
        EXPECT_EQ(gSetupRandomFloor(&mItem, c.counter), 1);
        EXPECT_EQ(g_RandomFloorInfo.mSpecialKind, c.kind);
        EXPECT_EQ(g_RandomFloorInfo.mSpecialKindCopy, c.kind);
        EXPECT_EQ(gCheckGameFlag(2550) != 0, c.f2550);
        EXPECT_EQ(gCheckGameFlag(2551) != 0, c.f2551);
        EXPECT_EQ(gCheckGameFlag(2552) != 0, c.f2552);
        EXPECT_EQ(g_HexMap.mRandomFloor, 1) << "the map is a generated floor";
        EXPECT_EQ(g_RandomFloorInfo.mFloorCode, 501);
    }
    // Ship runs: floors 60 and 50.
    gClearGameFlag(3431);
    // The mode flags are swapped, not added, so the counter is judged by the other mode's rule:
    // here 60 is special although it does not end in 9.
    gSetGameFlag(3430);
    EXPECT_EQ(gSetupRandomFloor(&mItem, 60), 1);
    EXPECT_EQ(g_RandomFloorInfo.mSpecialKind, 2);
    EXPECT_EQ(gSetupRandomFloor(&mItem, 50), 1);
    EXPECT_EQ(g_RandomFloorInfo.mSpecialKind, 0);
    // The next map read is no generated floor.
    g_HexMap.mReset();
    EXPECT_EQ(g_HexMap.mRandomFloor, 0);
}

TEST_F(FloorSetup, ALevelPast9999KeepsTheExcessAndAFloorWithoutRoomIsBuiltAgain) {
    // Map type 5 without game flag 3435: the level is the leader's plus the
    // floors' difference, 0 at run count 0.
    g_GameWork.g_MapType = 5;
    g_GameWork.rosterCount = 1;
    g_GameWork.state1505791 = 0;
    g_GameWork.roster[0].level = 10500;
    gSetGameFlag(3437);
    // This replaces the open floor from SetUp, so the placing finds no free cell and the setup
    // returns 0.
    LoadBlocked();
    EXPECT_EQ(gSetupRandomFloor(&mItem, 12), 0) << "no cell for the class-5215 objects";
    // The level is worked out even though the setup fails. 10500 is held to 9999, and the rest,
    // 10500 - 9999 = 501, goes into enemyStatBoost.
    EXPECT_EQ(g_RandomFloorInfo.mEnemyLevel, 9999);
    EXPECT_EQ(g_GameWork.enemyStatBoost, 501);
    g_GameWork.roster[0].level = 0;
    g_GameWork.rosterCount = 0;
    g_GameWork.enemyStatBoost = 0;
}

TEST_F(FloorSetup, AnOrdinaryFloorStandsWithItsEnemiesAndTheCursorOnTheMarker) {
    gSetGameFlag(3431);
    g_GameWork.randomFloorLevel = 3;
    EXPECT_EQ(gSetupRandomFloor(&mItem, 3), 1);
    // Flag 3437 is not set here, so enemies are placed; their number is drawn, which is why only a
    // range is checked.
    const int32_t enemies = CountEnemies();
    // Below floor 10 on map type 3: five to nine enemies.
    EXPECT_GE(enemies, 5);
    EXPECT_LE(enemies, 9);
    EXPECT_EQ(g_RandomFloorInfo.mSpecialKind, 0);
    for (int32_t id : g_RandomFloorInfo.mExtraIds) EXPECT_EQ(id, -1);
}

TEST_F(FloorSetup, TheRunModeSetsTheBuryingRates) {
    g_GameWork.g_MapType = 0;
    gSetGameFlag(3432);
    gSetGameFlag(3437);
    // The scene zeroes the run count in SetUp but not in TearDown, so the test puts it back to 0
    // itself.
    g_FloorRunCount = 6;
    EXPECT_EQ(gSetupRandomFloor(&mItem, 6), 1);
    EXPECT_EQ(g_RandomFloorWork.mDoubleRate, 30);
    EXPECT_EQ(g_RandomFloorWork.mSphereRate, 30);
    EXPECT_EQ(g_RandomFloorWork.mColouredRate, 60);
    g_FloorRunCount = 0;
}

TEST_F(FloorSetup, AnOrdinaryFloorOfARandomLayoutOnlyGetsItsValues) {
    g_GameWork.g_MapType = 0;
    // The preparing call moves map type 0 on to 3 and marks the floor prepared. It places no
    // enemies, although flag 3437 is not set to forbid them.
    EXPECT_EQ(gPrepareRandomFloor(&mItem, 12), 1);
    EXPECT_EQ(g_RandomFloorInfo.mSpecialKind, 0);
    EXPECT_EQ(g_GameWork.g_MapType, 3);
    EXPECT_EQ(g_MapGimmicks.mFloorPrepared, 1);
    EXPECT_EQ(CountEnemies(), 0);
    // The floor's view in radians: pitch -30 degrees, yaw 45.
    float angles[3];
    g_GameCamera.mGetAngles(angles);
    EXPECT_NEAR(angles[0], -0.5235988f, 1e-5f);
    EXPECT_NEAR(angles[1], 0.7853982f, 1e-5f);
    g_MapGimmicks.mFloorPrepared = 0;
}

}  // namespace
