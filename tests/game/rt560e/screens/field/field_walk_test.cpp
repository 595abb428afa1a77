// Task 14 over the cursor tests' world: the mode stack, the talk-target
// margin rule, mode 40's diagonal, the treasure rank and reward, and the
// first frames of the task.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/add/task/savetask/autosave.h"
#include "game/add/task/savetask/savetask.h"
#include "game/rt560e/kit/system/fade.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/flows/battle/bonus_gauge.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/follower_slots.h"
#include "game/rt560e/field/cursor/camera_control.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cursor/map_effect_pool.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/traceobj/event_actors.h"
#include "game/rt560e/field/randommap/pirate_ship.h"
#include "game/rt560e/field/randommap/item_symbols.h"
#include "game/rt560e/field/hexmap/dimensionmap.h"
#include "game/rt560e/rules/gamefuncs/item_storage.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/screens/assembly/assembly.h"
#include "game/rt560e/screens/field/field.h"
#include "game/rt560e/screens/field/field_setup.h"
#include "game/rt560e/screens/field/field_walk.h"
#include "game/rt560e/kit/system/task.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/wait.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace field_walk_test {

constexpr float kWalkGround = -90.0f;

class FieldWalk : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        if (HasFatalFailure()) return;
        cursortest::ResetHeights(kWalkGround);
        for (int32_t i = 0; i < 3; ++i) {
            records[i] = game_test::NewRecord();
            records[i]->classId = 1230;
            records[i]->classFamily = 123;
        }
        g_Cursor.mReset();
        g_Cursor.mSetPosition(100.0f, kWalkGround, 100.0f);
        g_Cursor.mGroundY = kWalkGround;
        gSetFieldMode(0);
    }
    void TearDown() override {
        cursortest::ReleaseButtons();
        for (clsCharacter& u : g_BattleUnits) {
            u.mActive = 0;
            u.mRecord = nullptr;
        }
        gSetFieldMode(0);
        gSetFieldWalkHooks(nullptr);
        cursortest::ResetHeights();
        CursorScene::TearDown();
    }
    void PlaceUnit(int32_t i, int32_t record, float x, float y, float z, float radius) {
        clsCharacter& u = g_BattleUnits[i];
        u.mRecord = records[record].get();
        u.mActive = 1;
        u.mUnitIndex = static_cast<int16_t>(i);
        u.mClassWidth = radius;
        u.mAttachTarget = nullptr;
        u.mSetPosition(x, y, z);
    }
    // One walk-mode frame of task 14 as the task table runs it, over the
    // field as it is set up; the camera-fit bands of that frame.
    static void SceneFrame(int32_t* avatarBand, int32_t* unitBand) {
        g_FieldKeepSetup = 1;
        gSetFieldMode(kFieldModeWalk);
        RegisterTask(kFieldWalkTaskId, gFieldWalkTask);
        ASSERT_EQ(ChangeTask(kFieldWalkTaskId), 0);
        gFieldWalkTask(1);
        gResetTasks();
        g_FieldKeepSetup = 0;
        gFieldCameraBands(avatarBand, unitBand);
    }
    std::unique_ptr<stcCharaRecord> records[3];
};

TEST_F(FieldWalk, ThePushPastSixteenIsRefusedAndTheStackStaysWhole) {
    gSetFieldMode(1);
    for (int32_t i = 0; i < kFieldModeStackSize; ++i) EXPECT_EQ(gPushFieldMode(100 + i), i == 0 ? 1 : 99 + i);
    EXPECT_EQ(g_FieldModeDepth, kFieldModeStackSize);
    testing::internal::CaptureStderr();
    EXPECT_EQ(gPushFieldMode(999), 115);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("999"), std::string::npos);
    EXPECT_EQ(g_FieldMode, 115);
    EXPECT_EQ(g_FieldModeDepth, kFieldModeStackSize);
    EXPECT_EQ(gPeekFieldMode(1), 114);
    gPopFieldMode();
    EXPECT_EQ(g_FieldMode, 114);
}

TEST_F(FieldWalk, TheSmallerMarginWinsAndAnEqualMarginKeepsTheLowerUnit) {
    struct Case {
        const char* name;
        float x4, y4, r4;  // unit 4
        float x7, y7, r7;  // unit 7
        int32_t expected;
    };
    // The avatar stands at (100, 100). r = trunc(radius + 3); margin r² - d².
    const Case cases[] = {
        // unit 4: r 13, d 10: margin 69; unit 7: r 13, d 12: margin 25.
        {"nearer the rim wins", 110.0f, kWalkGround, 10.0f, 112.0f, kWalkGround, 10.0f, 7},
        // equal margins: the earlier unit.
        {"tie keeps the lower", 110.0f, kWalkGround, 10.0f, 90.0f, kWalkGround, 10.0f, 4},
        // unit 7 16 above the avatar is never a target, however close.
        {"16 above never", 112.0f, kWalkGround, 10.0f, 100.0f, kWalkGround - 16.0f, 10.0f, 4},
        // 15 above still counts.
        {"15 above counts", 150.0f, kWalkGround, 10.0f, 112.0f, kWalkGround - 15.0f, 10.0f, 7},
        {"outside both circles", 150.0f, kWalkGround, 10.0f, 160.0f, kWalkGround, 10.0f, -1},
    };
    for (const Case& c : cases) {
        PlaceUnit(4, 0, c.x4, c.y4, 100.0f, c.r4);
        PlaceUnit(7, 1, c.x7, c.y7, 100.0f, c.r7);
        EXPECT_EQ(gFindFieldTalkTarget(), c.expected) << c.name;
    }
}

TEST_F(FieldWalk, ADiagonalInModeFortyGivesEachAxis071428573OfTheSpeed) {
    float vx = 0.0f, vz = 0.0f;
    int32_t facing = 0;
    gFieldWalkOnlyVelocity(1, 1, 0.0f, &vx, &vz, &facing);
    EXPECT_FLOAT_EQ(vx, 1.5f * 0.71428573f);
    EXPECT_FLOAT_EQ(vz, -1.5f * (1.0f / 1.4f));
    EXPECT_EQ(facing % 15, 0);
    gFieldWalkOnlyVelocity(1, 0, 0.0f, &vx, &vz, &facing);
    EXPECT_FLOAT_EQ(vx, 1.5f);
    EXPECT_FLOAT_EQ(vz, 0.0f);
}

TEST_F(FieldWalk, TheTreasureRankOfLevelFortyFollowsItsDraw) {
    struct Case {
        int32_t draw;
        int32_t rank;
    };
    for (const Case& c : {Case{0, 21}, Case{20, 26}}) {
        game_test::ScopedRandScript rolls({c.draw});
        EXPECT_EQ(gTreasureItemRank(40), c.rank) << c.draw;
        EXPECT_EQ(rolls.Asked().front(), 21);
    }
}

struct PopupLog {
    std::vector<int32_t> colourRed;
    std::vector<std::string> texts;
};
PopupLog* g_PopupLog = nullptr;

class FieldTreasure : public FieldWalk {
protected:
    void SetUp() override {
        FieldWalk::SetUp();
        if (HasFatalFailure()) return;
        items = std::make_unique<game_test::BoundTable<clsItemDat>>(
            &g_ItemDat, fixtures::MakeItemTable({fixtures::ItemTableRow(101).rank(1).name("Stone").price(5)}));
        g_PopupLog = &log;
        hooks = gFieldWalkHooks();
        hooks.mItemPopup = [](int32_t, int32_t, const int32_t colour[4], const char* text, const stcItemWork*) {
            g_PopupLog->colourRed.push_back(colour[0] == 128 && colour[1] == 32 ? 1 : 0);
            g_PopupLog->texts.push_back(text);
        };
        gSetFieldWalkHooks(&hooks);
        for (stcItemWork& i : g_GameWork.bag) i.mClear();
        for (stcItemWork& i : g_GameWork.warehouse) i.mClear();
        PlaceUnit(9, 2, 100.0f, kWalkGround, 100.0f, 0.0f);
        g_BattleUnits[9].mTreasureKind = 1;  // never money
    }
    void TearDown() override {
        for (stcItemWork& i : g_GameWork.bag) i.mClear();
        for (stcItemWork& i : g_GameWork.warehouse) i.mClear();
        g_PopupLog = nullptr;
        items.reset();
        FieldWalk::TearDown();
    }
    void Fill(stcItemWork* list, int32_t count) {
        for (int32_t i = 0; i < count; ++i) list[i].mCreate(101, 0, 0);
    }
    std::unique_ptr<game_test::BoundTable<clsItemDat>> items;
    stcFieldWalkHooks hooks{};
    PopupLog log;
};

TEST_F(FieldTreasure, AFullBagSendsTheItemToTheWarehouseAndBothFullShow50163InRed) {
    struct Case {
        int32_t bagFill, warehouseFill;
        int32_t bagAfter, warehouseAfter;
        bool red;
    };
    const Case cases[] = {{0, 0, 1, 0, false}, {64, 0, 64, 1, false}, {64, 999, 64, 999, true}};
    for (const Case& c : cases) {
        for (stcItemWork& i : g_GameWork.bag) i.mClear();
        for (stcItemWork& i : g_GameWork.warehouse) i.mClear();
        Fill(g_GameWork.bag, c.bagFill);
        Fill(g_GameWork.warehouse, c.warehouseFill);
        log = {};
        game_test::ScopedRandScript rolls({0, 0, 50, 50, 0, 0});
        gTreasureReward(&g_BattleUnits[9], 1);
        int32_t bag = 0, warehouse = 0;
        for (const stcItemWork& i : g_GameWork.bag) bag += i.mGetItemId() != 0;
        for (const stcItemWork& i : g_GameWork.warehouse) warehouse += i.mGetItemId() != 0;
        EXPECT_EQ(bag, c.bagAfter) << c.bagFill << "/" << c.warehouseFill;
        EXPECT_EQ(warehouse, c.warehouseAfter);
        ASSERT_EQ(log.colourRed.size(), 1u);
        EXPECT_EQ(log.colourRed[0] != 0, c.red);
    }
}

TEST_F(FieldTreasure, AnItemThatCannotBeMadeGivesNothingAndNoFullBagNotice) {
    // Level 40 asks for rank 21 or more: the table's one row is rank 1.
    game_test::ScopedRandScript rolls({0, 0, 50, 50, 0, 0});
    gTreasureReward(&g_BattleUnits[9], 40);
    EXPECT_TRUE(log.texts.empty());
    for (const stcItemWork& i : g_GameWork.bag) EXPECT_EQ(i.mGetItemId(), 0);
}

// Each pick-up asks for achievement 42, which is given only once all 35
// treasure flags 2600-2634 are set: a flag missing at either end holds it.
std::vector<int32_t>* g_TreasureTrophies = nullptr;

TEST_F(FieldTreasure, APickUpGivesAchievement42OnlyWithEveryTreasureFlagSet) {
    struct Case {
        int32_t missing;  // 0: none
        bool given;
    };
    std::vector<int32_t> given;
    g_TreasureTrophies = &given;
    void (*const saved)(int32_t) = g_AchievementHook;
    g_AchievementHook = [](int32_t number) { g_TreasureTrophies->push_back(number); };
    for (const Case& c : {Case{0, true}, Case{2600, false}, Case{2634, false}}) {
        for (int32_t flag = 2600; flag <= 2634; ++flag) gPutGameFlag(flag, flag == c.missing ? 0 : 1);
        given.clear();
        game_test::ScopedRandScript rolls({0, 0, 50, 50, 0, 0});
        gTreasureReward(&g_BattleUnits[9], 1);
        EXPECT_EQ(given, c.given ? std::vector<int32_t>{42} : std::vector<int32_t>{}) << c.missing;
    }
    g_AchievementHook = saved;
    g_TreasureTrophies = nullptr;
    for (int32_t flag = 2600; flag <= 2634; ++flag) gClearGameFlag(flag);
}

// Each frame of the scene gives every unit the ground its kind stands on:
// an object over what lies under it, a unit in a scripted move over every
// unit of its cell, any other over all units but itself.
TEST_F(FieldWalk, TheSceneStepGivesEachKindOfUnitItsOwnGround) {
    records[1]->classFamily = 481;  // an object
    PlaceUnit(3, 0, 40.0f, kWalkGround, 40.0f, 4.0f);
    PlaceUnit(4, 0, 160.0f, kWalkGround, 40.0f, 4.0f);
    PlaceUnit(5, 1, 40.0f, kWalkGround, 160.0f, 4.0f);
    g_BattleUnits[4].mMoveFramesLeft = 5;
    for (int32_t i : {3, 4, 5}) {
        g_BattleUnits[i].mGroundY = 12345.0f;
        g_BattleUnits[i].mCellX = 70;
        g_BattleUnits[i].mCellZ = 70;
    }
    // The avatar and an event actor take their cells too.
    g_Cursor.mCellX = g_Cursor.mCellZ = 70;
    ChrAnmObj& actor = g_EventActors[2];
    actor.mActive = 1;
    actor.mSetPosition(64.0f, kWalkGround, 200.0f);
    actor.mCellX = actor.mCellZ = 70;
    g_FieldKeepSetup = 1;
    gSetFieldMode(kFieldModeWalk);
    RegisterTask(kFieldWalkTaskId, gFieldWalkTask);
    ASSERT_EQ(ChangeTask(kFieldWalkTaskId), 0);
    gFieldWalkTask(1);
    gResetTasks();
    g_FieldKeepSetup = 0;
    EXPECT_EQ(g_Cursor.mCellX, static_cast<int16_t>(g_Cursor.mPos[0] / 12.0f));
    EXPECT_EQ(g_Cursor.mCellZ, static_cast<int16_t>(g_Cursor.mPos[2] / 12.0f));
    EXPECT_EQ(actor.mCellX, 5);
    EXPECT_EQ(actor.mCellZ, 16);
    actor.mReset();
    const clsCharacter& plain = g_BattleUnits[3];
    const clsCharacter& moving = g_BattleUnits[4];
    const clsCharacter& object = g_BattleUnits[5];
    EXPECT_FLOAT_EQ(plain.mGroundY, gGetStandHeightExcept(plain.mPos[0], plain.mPos[2], 3));
    EXPECT_FLOAT_EQ(moving.mGroundY, gGetStandHeightOnUnits(moving.mPos[0], moving.mPos[2]));
    EXPECT_FLOAT_EQ(object.mGroundY,
                    gGetStandHeightWithUnits(object.mPos[0], object.mPos[2], -1, object.mHeightGroup));
    // and the cell it stands on
    EXPECT_EQ(plain.mCellX, 3);
    EXPECT_EQ(plain.mCellZ, 3);
    EXPECT_EQ(moving.mCellX, 13);
    EXPECT_EQ(object.mCellZ, 13);
    g_BattleUnits[4].mMoveFramesLeft = 0;
}

// The scene step fits the depth of the avatar to its band less 10, and of
// the units and the event actors (moving or held for removal) to the unit
// band, under both camera band tables.
TEST_F(FieldWalk, TheSceneStepFitsTheDepthOfTheAvatarTheUnitsAndTheActorsToTheirBands) {
    for (const bool alt : {false, true}) {
        SCOPED_TRACE(alt ? "flag 3413 set" : "flag 3413 clear");
        if (alt) gSetGameFlag(3413); else gClearGameFlag(3413);
        PlaceUnit(3, 0, 40.0f, kWalkGround, 40.0f, 4.0f);
        g_BattleUnits[3].mVisible = 1;
        g_BattleUnits[3].mDepthValue = -1.0f;
        g_Cursor.mActive = 1;
        g_Cursor.mVisible = 1;
        g_Cursor.mDepthValue = -1.0f;
        ChrAnmObj& walking = g_EventActors[2];
        ChrAnmObj& leaving = g_EventActors[3];
        for (ChrAnmObj* a : {&walking, &leaving}) {
            a->mActive = 1;
            a->mVisible = 1;
            a->mDepthValue = -1.0f;
            a->mSetPosition(64.0f, kWalkGround, 200.0f);
        }
        leaving.mRemoveTimer = 40;  // even: still drawn
        int32_t avatarBand = 0, unitBand = 0;
        SceneFrame(&avatarBand, &unitBand);
        EXPECT_FLOAT_EQ(g_Cursor.mDepthValue, static_cast<float>(avatarBand - 10));
        EXPECT_FLOAT_EQ(g_BattleUnits[3].mDepthValue, static_cast<float>(unitBand));
        EXPECT_FLOAT_EQ(walking.mDepthValue, static_cast<float>(unitBand));
        EXPECT_FLOAT_EQ(leaving.mDepthValue, static_cast<float>(unitBand));
        walking.mReset();
        leaving.mReset();
    }
    gClearGameFlag(3413);
}

// Terrain 12 higher than a unit, 7 units from it toward the camera, pulls
// the unit's depth toward the camera by 10 per unit of height, halved in the
// near band of 60 and thirded in the band of 120; terrain behind the unit,
// or no higher, leaves the band as it is.
TEST_F(FieldWalk, HighTerrainBetweenAUnitAndTheCameraPullsItsDepthTowardTheCamera) {
    struct Case {
        const char* name;
        int32_t yawDegrees;  // as the camera controls turn it
        int32_t raisedX, raisedZ;
        float rise;  // how much higher the terrain there stands
        bool alt;    // flag 3413: the band of 120
        float depth;
    };
    const Case cases[] = {
        {"facing +z, terrain in front", 0, 3, 2, 12.0f, false, 60.0f + 60.0f},
        {"facing +z, terrain behind", 0, 3, 4, 12.0f, false, 60.0f},
        {"turned 180, terrain in front", 180, 3, 4, 12.0f, false, 60.0f + 60.0f},
        {"turned 90", 90, 4, 3, 12.0f, false, 60.0f + 60.0f},
        {"turned 270", 270, 2, 3, 12.0f, false, 60.0f + 60.0f},
        {"band 120 thirds it", 0, 3, 2, 12.0f, true, 120.0f + 40.0f},
        {"lower terrain", 0, 3, 2, -12.0f, false, 60.0f},
    };
    for (const Case& c : cases) {
        cursortest::ResetHeights(kWalkGround);
        // y grows downward: higher terrain has the smaller y.
        cursortest::SetCellHeight(c.raisedX, c.raisedZ, kWalkGround - c.rise);
        cursortest::SetCameraYawDegrees(c.yawDegrees);
        gPutGameFlag(3413, c.alt ? 1 : 0);
        PlaceUnit(3, 0, 42.0f, kWalkGround, 42.0f, 4.0f);
        g_BattleUnits[3].mVisible = 1;
        g_BattleUnits[3].mDepthValue = -1.0f;
        int32_t avatarBand = 0, unitBand = 0;
        SceneFrame(&avatarBand, &unitBand);
        ASSERT_EQ(unitBand, c.alt ? 120 : 60) << c.name;
        EXPECT_FLOAT_EQ(g_BattleUnits[3].mDepthValue, c.depth) << c.name;
    }
    gClearGameFlag(3413);
    cursortest::SetCameraYawDegrees(0);
    cursortest::ResetHeights(kWalkGround);
}

// The scene step refreshes the selection overlay's draw count from its
// entries: a changed cell counts once, a removed one not at all, and the
// count stands until the next scene step.
TEST_F(FieldWalk, TheSceneStepRefreshesTheOverlayDrawCountSixVerticesPerMarker) {
    gClearCellMarkers();
    gRefreshCellMarkers2();
    gSetOverlayMarker(2, 3, 1, 0);
    gSetOverlayMarker(2, 3, 4, 7);     // changed, not added
    gSetOverlayMarker(10, 11, 2, 0);
    gSetOverlayMarker(20, 21, 2, 0);
    gSetOverlayMarker(20, 21, 0x80, 0);
    gSetOverlayMarker(30, 31, 0x80, 0);  // nothing to remove
    gSetOverlayMarker(80, 0, 1, 0);      // outside the map
    ASSERT_EQ(gGetOverlayMarkerCount(), 2);
    EXPECT_EQ(gGetOverlayDrawCount(), 0);
    g_FieldKeepSetup = 1;
    gSetFieldMode(kFieldModeWalk);
    RegisterTask(kFieldWalkTaskId, gFieldWalkTask);
    ASSERT_EQ(ChangeTask(kFieldWalkTaskId), 0);
    gFieldWalkTask(1);
    gResetTasks();
    g_FieldKeepSetup = 0;
    EXPECT_EQ(gGetOverlayDrawCount(), 2 * kCellMarkerVertices);
    gClearCellMarkers();
    EXPECT_EQ(gGetOverlayMarkerCount(), 0);
}

// The game frame's scene hook runs while the field (or its script screen)
// is current and a task that keeps the field's scene is requested: the map's
// ship, both item symbol sets and both map model sets then take their
// colour step.
TEST_F(FieldWalk, TheSceneHookStepsTheShipTheSymbolsAndTheMapModelsOnlyOverTheField) {
    struct Case {
        int32_t current, pending;
        bool steps;
    };
    const int32_t savedCurrent = g_TaskTable.mCurrentId, savedPending = g_TaskTable.mPendingId;
    for (const Case& c : {Case{kFieldWalkTaskId, kFieldWalkTaskId, true}, Case{52, 6, true},
                          Case{kFieldWalkTaskId, 7, false}, Case{7, kFieldWalkTaskId, false}}) {
        g_TaskTable.mCurrentId = c.current;
        g_TaskTable.mPendingId = c.pending;
        g_PirateShip.mFadeFrames = 4;
        for (stcItemSymbolSet& set : g_FloorModelLists) set.mFadeFrames = 4;
        for (clsDimensionMap& map : g_DimensionMaps) map.mFadeFrames = 4;
        gFieldSceneHook();
        const int32_t left = c.steps ? 3 : 4;
        EXPECT_EQ(g_PirateShip.mFadeFrames, left) << c.current << "/" << c.pending;
        for (const stcItemSymbolSet& set : g_FloorModelLists) EXPECT_EQ(set.mFadeFrames, left) << c.current;
        for (const clsDimensionMap& map : g_DimensionMaps) EXPECT_EQ(map.mFadeFrames, left) << c.current;
    }
    g_PirateShip.mFadeFrames = 0;
    for (stcItemSymbolSet& set : g_FloorModelLists) set.mFadeFrames = 0;
    for (clsDimensionMap& map : g_DimensionMaps) map.mFadeFrames = 0;
    g_TaskTable.mCurrentId = savedCurrent;
    g_TaskTable.mPendingId = savedPending;
}

// The scene moves the flying map effects: one in the air flies on, one off
// the map or under the ground ends, and one that reaches a unit ends and
// makes the unit flinch.
TEST_F(FieldWalk, TheSceneStepFliesTheMapEffectsAndEndsThemWhereTheyStop) {
    PlaceUnit(3, 0, 300.0f, kWalkGround, 300.0f, 4.0f);
    g_BattleUnits[3].mGroundY = kWalkGround;
    struct Case {
        float x, y, z;
        bool flies;
    };
    const Case cases[] = {
        {200.0f, kWalkGround - 30.0f, 200.0f, true},    // in the air
        {790.0f, kWalkGround - 30.0f, 200.0f, false},   // past the map's edge
        {200.0f, kWalkGround - 30.0f, -13.0f, false},   // before it
        {200.0f, kWalkGround + 5.0f, 200.0f, false},    // under the ground
        {303.0f, kWalkGround - 5.0f, 303.0f, false},    // within sqrt(90) of the unit
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        stcMapEffectObject& e = g_MapEffects[i];
        gResetMapEffectObject(&e);
        e.mActive = 1;
        e.mPos[0] = cases[i].x;
        e.mPos[1] = cases[i].y;
        e.mPos[2] = cases[i].z;
        e.mVel[0] = 1.0f;
    }
    g_FieldKeepSetup = 1;
    gSetFieldMode(kFieldModeWalk);
    RegisterTask(kFieldWalkTaskId, gFieldWalkTask);
    ASSERT_EQ(ChangeTask(kFieldWalkTaskId), 0);
    gFieldWalkTask(1);
    gResetTasks();
    g_FieldKeepSetup = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(g_MapEffects[i].mActive != 0, cases[i].flies) << "case " << i;
    }
    EXPECT_FLOAT_EQ(g_MapEffects[0].mPos[0], 201.0f);
    EXPECT_EQ(g_BattleUnits[3].mPendingMotion == 5 || g_BattleUnits[3].mMotionCode == 5, true);
    gResetMapEffects();
}

TEST_F(FieldWalk, TheFirstFrameAfterEntryRunsNoWalkingStep) {
    g_FieldKeepSetup = 1;
    gSetFieldMode(kFieldModeFreshEntry);
    cursortest::Hold({2});
    const float x = g_Cursor.mPos[0];
    gFieldWalkTask(0);
    EXPECT_EQ(g_FieldMode, kFieldModeWalk);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[0], x);
    g_FieldKeepSetup = 0;
}

TEST_F(FieldWalk, EachFrameChecksTheStoryChapterForTheFollowers) {
    g_FieldKeepSetup = 1;
    gSetFieldMode(kFieldModeWalk);
    g_FollowerSlots = stcFollowerSlots();
    gSetGameFlag(199);  // chapter 2
    gSetGameFlag(3835);
    gFieldWalkTask(1);
    EXPECT_EQ(gCheckGameFlag(3835), 0);
    EXPECT_EQ(g_FollowerSlots.mChapter, 2);
    EXPECT_EQ(g_FollowerSlots.mRefresh, 1);
    g_FollowerSlots = stcFollowerSlots();
    gClearGameFlag(199);
    g_FieldKeepSetup = 0;
}

// After a battle (its end sets the autosave's enable flag and marks the
// return) the field asks for an autosave while the option is on, waits in
// mode 150 until the request has ended and then walks on; with the option
// off the flag is dropped. The return's care is taken once.
TEST_F(FieldWalk, AfterABattleTheFieldAutosavesWhileTheOptionIsOnAndTakesItsCareOnce) {
    stcAutoSave save;
    stcAutoSave* const savedController = g_AutoSave;
    const int32_t savedOption = gGetOption(22);
    g_AutoSave = &save;
    g_FieldKeepSetup = 1;
    gSetGameFlag(3410);

    gSetOption(22, 1);
    gStartFade(0, 0);
    gSetFieldMode(kFieldModeWalk);
    save.pending = 1;
    g_PostBattleFlag = 1;
    gFieldWalkTask(1);
    EXPECT_EQ(g_FieldMode, kFieldModeAutoSave);
    EXPECT_EQ(save.request, 1);
    EXPECT_EQ(save.pending, 0) << "the request takes the enable flag";
    // The save runs on its worker while the notice counts its 60 frames
    // (bounded by time: the worker takes what the machine gives it).
    int32_t frames = 0;
    fixtures::WaitUntil(
        [&] {
            if (g_FieldMode != kFieldModeAutoSave) return true;
            gFieldWalkTask(1);
            ++frames;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            return false;
        },
        fixtures::kSlowWorkLimit, std::chrono::milliseconds(0));
    EXPECT_GE(frames, 60);
    EXPECT_EQ(g_FieldMode, kFieldModeWalk);
    EXPECT_EQ(save.request, 0);
    EXPECT_EQ(g_AutoSaveTask, nullptr);
    gFieldWalkTask(1);
    EXPECT_EQ(g_FieldMode, kFieldModeWalk) << "no second save without a new battle";
    EXPECT_EQ(g_PostBattleFlag, 0) << "the return's care is taken";

    gSetOption(22, 0);
    save.pending = 1;
    save.request = 1;
    gFieldWalkTask(1);
    EXPECT_EQ(g_FieldMode, kFieldModeWalk);
    EXPECT_EQ(save.pending, 0);
    EXPECT_EQ(save.request, 0);

    gSetOption(22, savedOption);
    gClearGameFlag(3410);
    g_FieldKeepSetup = 0;
    g_AutoSave = savedController;
}

TEST_F(FieldWalk, SavingTheCameraStateRefreshesTheFollowerSlots) {
    PlaceUnit(0, 0, 30.0f, kWalkGround, 40.0f, 4.0f);
    g_FollowerSlots = stcFollowerSlots();
    g_FollowerSlots.mSlots[0].mState = 1;
    g_FollowerSlots.mSetObject(0, &g_BattleUnits[0]);
    gSaveCameraState();
    EXPECT_EQ(g_FollowerSlots.mSlots[0].mX, 30);
    EXPECT_EQ(g_FollowerSlots.mSlots[0].mZ, 40);
    g_FollowerSlots = stcFollowerSlots();
}

// Flag 2250 over the field opens the assembly menu (its proposer list) in
// the field's script mode; the menu's cancel, run by the field script task,
// walks the field again.
TEST_F(FieldWalk, Flag2250OpensTheAssemblyAndItsCancelWalksAgain) {
    gSetFieldMode(kFieldModeWalk);
    gAssemblySetState(0);
    gPutGameFlag(2250, 1);
    gFieldWalkTask(1);
    EXPECT_EQ(gCheckGameFlag(2250), 0);
    EXPECT_EQ(g_FieldMode, kFieldModeScript);
    EXPECT_EQ(gAssemblyGetState(), 1);
    cursortest::SetButtons({}, {{7, 2}});
    gFieldScriptTask(1);
    cursortest::ReleaseButtons();
    EXPECT_EQ(gAssemblyResult(), -1);
    EXPECT_EQ(g_FieldMode, kFieldModeWalk);
}

TEST_F(FieldWalk, TheMenuButtonOpensTheMenuOnlyOnTheGroundAndNotUnderFlag3434) {
    struct Case {
        const char* name;
        float yAboveGround;
        bool flag3434;
        int32_t mode;
    };
    const Case cases[] = {{"on the ground", 0.0f, false, kFieldModeMenu},
                          {"jumping", 5.0f, false, kFieldModeWalk},
                          {"flag 3434", 0.0f, true, kFieldModeWalk}};
    for (const Case& c : cases) {
        gSetFieldMode(kFieldModeWalk);
        gPutGameFlag(3434, c.flag3434 ? 1 : 0);
        g_Cursor.mSetPosition(100.0f, kWalkGround - c.yAboveGround, 100.0f);
        g_Cursor.mGroundY = kWalkGround;
        g_Cursor.mVel[1] = 0.0f;
        cursortest::SetButtons({}, {{9, 2}});
        gFieldWalkTask(1);
        cursortest::ReleaseButtons();
        EXPECT_EQ(g_FieldMode, c.mode) << c.name;
    }
    gClearGameFlag(3434);
}

}  // namespace
