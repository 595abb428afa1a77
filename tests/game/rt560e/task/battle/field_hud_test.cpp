/*
 * Drives the battle field's HUD through its global state and checks what it leaves behind: the
 * facing marker, the queue strip and the move range. The fixture lays out a flat map and puts
 * units on it. A test then either runs whole battle frames through the phase driver or calls a
 * draw function directly, and reads gFieldHudState afterwards. Units, queue and HUD state are
 * globals, so they are reset around each test.
 */
#include "game/rt560e/task/battle/field_hud.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/battle/field/action_queue.h"
#include "game/rt560e/game/character/unit/battle_action.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/hexmap/reach_overlay.h"
#include "game/rt560e/game/traceobj/chranmobj.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/hexmap/flat_map.h"
#include "game/rt560e/game/character/chara_utils.h"

namespace {

constexpr float kHudGround = -10.0f;

using fixtures::BattlePhaseDriver;

class FieldHud : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        cursortest::KeepBattleGoing();
        mRecords.resize(8);
        // A 40 x 40 map with its ground at -10 (y grows downwards; 0 is no
        // ground), the terrain's cell index table made as at start-up.
        terraintest::ResetFlatMap(40, 40);
        cursortest::ResetHeights(kHudGround);
        gInitCellIndexTable();
        g_MapGimmicks.mClear();
        g_BattleWork.actionCount = g_BattleWork.actionPos = 0;
        // The tests compare absolute values, such as a strip starting at 0 and a build count of 1,
        // so state left from an earlier test would break them.
        gResetFieldHud();
    }
    void TearDown() override {
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        g_BattleWork.actionCount = 0;
        gResetFieldHud();
        gClearReachMask();
        cursortest::ReleaseButtons();
        terraintest::ResetFlatMap(0, 0);
        cursortest::ResetHeights();
        CursorScene::TearDown();
    }
    clsCharacter* Fighter(int32_t i, int32_t side, int32_t cx, int32_t cz) {
        stcCharaRecord* r = Record(i, 1010);
        r->origin = static_cast<uint8_t>(side);
        r->move = 3;
        r->param662 = 12;
        clsCharacter* u = Place(i, r, 1010, cx, cz);
        // Position and ground height get the same value, so the unit stands on the ground, not
        // above it.
        u->mPos[1] = u->mGroundY = kHudGround;
        return u;
    }
};

TEST_F(FieldHud, TheFacingMarkerGoesOffWhenTheCursorLeavesTheUnit) {
    BattlePhaseDriver driver(BATTLE_PHASE_FIELD);
    Fighter(2, 0, 10, 10);
    BattlePhaseDriver::PutCursorOn(10, 10);
    cursortest::SetButtons({6});
    driver.Frame();
    EXPECT_NE(gFacingMarker().mVisible, 0) << "button 6 shows the unit's facing";
    EXPECT_NE(gFieldHudState().mMarkerDirection, -1);
    EXPECT_EQ(gIsReachMaskSet(12, 10), 1) << "and its reach";
    cursortest::ReleaseButtons();
    BattlePhaseDriver::PutCursorOn(20, 20);
    driver.Frame();
    EXPECT_EQ(gFacingMarker().mVisible, 0);
    EXPECT_EQ(gFieldHudState().mLastHoveredUnit, -1);
}

TEST_F(FieldHud, TheQueueStripEasesTowardItsPlaceAndRestsWhenEmpty) {
    Fighter(2, 0, 10, 10);
    Fighter(3, 0, 11, 10);
    gDrawActionQueueStrip(206, 10, 0);
    EXPECT_EQ(gFieldHudState().mStripX, 0) << "nothing queued: the strip stays";
    for (int32_t unit : {2, 3}) {
        stcBattleAction* a = gNextActionSlot();
        a->mClear();
        a->mAddActor(unit);
        gAppendActionSlot();
    }
    // The positions match a step of 35% of the distance left, cut to a whole number: 206 gives 72,
    // the remaining 134 gives 46 (118), then 88 gives 30 (148).
    const int32_t expected[][3] = {{72, 3, 89}, {118, 5, 64}, {148, 6, 48}};
    for (const auto& e : expected) {
        gDrawActionQueueStrip(206, 10, 0);
        EXPECT_EQ(gFieldHudState().mStripX, e[0]);
        EXPECT_EQ(gFieldHudState().mStripY, e[1]);
        EXPECT_EQ(gFieldHudState().mStripAlpha, e[2]) << "the alpha follows the distance left";
    }
    g_BattleWork.actionCount = 0;
    // The target is now (0, 0), so a strip that still eased would drop below 148.
    gDrawActionQueueStrip(0, 0, 0);
    EXPECT_EQ(gFieldHudState().mStripX, 148);
}

TEST_F(FieldHud, TheMoveRangeIsBuiltOncePerUnitAndPlace) {
    clsCharacter* u = Fighter(2, 0, 10, 10);
    g_BattleWork.cursorUnit = 2;
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    gDrawFieldHud(0);
    // The second draw, with unit and place unchanged, must reuse the range: the count stays at 1.
    gDrawFieldHud(0);
    EXPECT_EQ(gFieldHudState().mMoveRangeBuilds, 1);
    // A cell is 12 units wide, so this puts the unit one cell further along x.
    u->mPos[0] += 12.0f;
    gDrawFieldHud(0);
    EXPECT_EQ(gFieldHudState().mMoveRangeBuilds, 2) << "the unit moved";
    EXPECT_EQ(gDrawFieldHud(1), 1) << "a unit under the cursor without the chooser";
}

}  // namespace
