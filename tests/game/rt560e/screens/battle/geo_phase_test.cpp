/*
 * Steps the geo phases of a battle and checks what each leaves behind and which phase follows. A
 * test fills the global event list, block mode or action queue, enters a phase, then runs either
 * the whole battle task or the phase function alone. Results show in the phase stack, the cell
 * markers, the turn banner and the bonus level. These globals outlive a test, so the fixture
 * resets the geo state before and after each one.
 */
#include "game/rt560e/screens/battle/geo_phase.h"

#include <gtest/gtest.h>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/action_queue.h"
#include "game/rt560e/flows/battle/battle_small_ops.h"
#include "game/rt560e/flows/battle/geo_blocks.h"
#include "game/rt560e/flows/battle/geo_chain.h"
#include "game/rt560e/flows/battle/geo_spread.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/kit/system/task.h"
#include "game/rt560e/screens/battle/battle.h"
#include "game/rt560e/screens/battle/field_hud.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"

namespace {

// The geo phases as the battle task dispatches them.
class GeoPhases : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        g_BattleWork.busyCountdown = g_BattleWork.effectBusy = 0;
        // Starts away from 1, so that the reset to 1 at the end of the respawn phase can be seen.
        g_BattleWork.mBonusLevel = 3;
        g_GeoEventCount = g_GeoEventPos = g_GeoStepState = 0;
        g_GeoBlockMode = 0;
        g_GeoRespawnDefeatCount = 0;
        gResetTasks();
        RegisterTask(TASK_BATTLE, BattleTask);
        ChangeTask(TASK_BATTLE);
    }
    void TearDown() override {
        g_GeoEventCount = g_GeoEventPos = g_GeoStepState = 0;
        g_GeoBlockMode = 0;
        gClearCellMarkers();
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        gResetTasks();
        CursorScene::TearDown();
    }
    // Battle task frames while the phase stays; the frames taken.
    static int32_t FramesIn(int32_t phase, int32_t bound = 5000) {
        // The bound stops a phase that never ends from hanging the run; callers check that the
        // result stays below it.
        int32_t n = 0;
        while (gGetBattlePhase() == phase && n < bound) BattleTask(1), ++n;
        return n;
    }
    // The unit wait is the current phase, with the script wait on top of the stack and the gauge
    // fill beneath it. The depth is asserted first, since the entries mean nothing if fewer were
    // pushed.
    static void ExpectEndCheckQueued() {
        EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_WAIT_UNITS);
        ASSERT_EQ(g_BattleWork.phaseDepth, 2);
        EXPECT_EQ(g_BattleWork.phaseStack[0], BATTLE_PHASE_GAUGE_FILL);
        EXPECT_EQ(g_BattleWork.phaseStack[1], BATTLE_PHASE_WAIT_SCRIPT);
    }
};

TEST_F(GeoPhases, ThePanelChainEndsInTheUnitWaitBeforeTheEndCheck) {
    gSetCellMarker(5, 5, 1);
    gSetCellMarker(5, 6, 1);
    gSetCellMarker(9, 9, 3);
    g_GeoEventCount = 1;
    g_GeoEvents[0] = {5, 5, 0, 1, 161, 1, 1, -1};
    gSetBattlePhaseClear(BATTLE_PHASE_PANEL_CHAIN);
    EXPECT_LT(FramesIn(BATTLE_PHASE_PANEL_CHAIN), 5000);
    ExpectEndCheckQueued();
    // The event's paint colour 1 becomes marker kind 2, colour + 1, and it has spread from (5, 5)
    // to the neighbour of the same kind.
    EXPECT_EQ(gGetCellMarkerKind(5, 6), 2);
    EXPECT_EQ(g_GeoEventCount, 0);
}

TEST_F(GeoPhases, TheTurnBannerOpensShowsThePaintColourAndClosesOverAChain) {
    gSetCellMarker(5, 5, 1);
    gSetCellMarker(9, 9, 3);
    gTurnBanner(0, -1);
    gTurnBanner(1, 4);  // an earlier banner still showing
    ASSERT_EQ(gTurnBannerMotion(), 105);
    g_GeoEventCount = 1;
    g_GeoEvents[0] = {5, 5, 0, 1, 161, 2, 1, -1};
    // The idle field starts the chain and the banner together.
    BattleTask(1);
    ASSERT_EQ(gGetBattlePhase(), BATTLE_PHASE_PANEL_CHAIN);
    EXPECT_EQ(gTurnBannerMotion(), 0);
    // The event's first frame shows its paint colour.
    BattleTask(1);
    // The banner motion is 100 + colour + 1: colour 2 gives 103, as the earlier banner's 4 gave
    // 105.
    EXPECT_EQ(gTurnBannerMotion(), 100 + 2 + 1);
    EXPECT_LT(FramesIn(BATTLE_PHASE_PANEL_CHAIN), 5000);
    EXPECT_EQ(gTurnBannerMotion(), 403) << "closed after the last event";
    gTurnBanner(3, 0);
}

TEST_F(GeoPhases, TheBlockClearingWaitsForPanelEffectsAndPopsWithoutAChain) {
    g_GeoBlockMode = 1;
    // Pushed on top of the field phase, so that popping it brings the field phase back.
    gPushBattlePhase(BATTLE_PHASE_PANEL_CHAIN2);
    // Any value other than 0 holds the clearing at step 0. The phase function is called directly,
    // and the test itself sets the value to 0 to let it go on.
    g_BattleWork.effectBusy = 50;
    gBattlePhaseGeoBlockClear();
    gBattlePhaseGeoBlockClear();
    EXPECT_EQ(g_GeoStepState, 0);
    g_BattleWork.effectBusy = 0;
    for (int32_t i = 0; i < 100 && gGetBattlePhase() == BATTLE_PHASE_PANEL_CHAIN2; ++i) gBattlePhaseGeoBlockClear();
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
    EXPECT_EQ(g_GeoChainCount, 0U);
}

TEST_F(GeoPhases, TheRespawnPhaseShowsTheRunningActionOfTheQueue) {
    for (int32_t i : {2, 3}) Place(i, Record(i, 1010), 1010, 10 + i, 10);
    g_BattleWork.actionCount = g_BattleWork.actionPos = 0;
    stcBattleAction* combo = gNextActionSlot();
    combo->mClear();
    combo->mAddActor(2);
    combo->mAddActor(3);
    gAppendActionSlot();
    gResetFieldHud();
    gSetBattlePhaseClear(BATTLE_PHASE_PANEL_STEP);
    gBattlePhaseGeoRespawn();
    // The running action's partner rises from below: 100, then 60.
    EXPECT_EQ(gFieldHudState().mRiseOffset[0], 60);
    // The fixture leaves the action queue alone, so the combo is removed here before its two
    // actors go.
    g_BattleWork.actionCount = g_BattleWork.actionPos = 0;
    gResetFieldHud();
}

// With no events and no blocks the phase ends by itself within 100 frames, and nothing stays on
// the phase stack.
TEST_F(GeoPhases, TheRespawnPhaseGoesToTheEndCheckWithBonusLevelOne) {
    gSetBattlePhaseClear(BATTLE_PHASE_PANEL_STEP);
    EXPECT_LT(FramesIn(BATTLE_PHASE_PANEL_STEP), 100);
    EXPECT_EQ(g_BattleWork.mBonusLevel, 1);
    EXPECT_EQ(g_BattleWork.phaseDepth, 0);
}

}  // namespace
