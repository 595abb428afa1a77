/*
 * Drives the battle's status phases frame by frame and checks what they show and where cancelling
 * leads, together with the wrap-around of the roster cursor. The phase tests share a fixture that
 * swaps the status window hook for a logger, so a test reads the number of window calls and the
 * last record passed instead of pixels. A test places units, enters a phase above the one it
 * should return to, runs frames, then reads the log and the current phase. The hooks and logs are
 * global, so they are reset around each use.
 */
#include "game/rt560e/screens/battle/status_phases.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/screens/battle/field_hud.h"
#include "tests/game/rt560e/screens/battle/command_scene.h"

namespace {

using commandtest::CommandScene;

// With 3 entries, forward from row 2 wraps to 0 and back from 0 wraps to 2; top stays 0
// throughout.
TEST(RosterStatusCursor, PagesThroughThreeEntriesWithWrapAround) {
    int32_t row = 2, top = 0;
    gStepRosterStatusCursor(&row, &top, 3, true);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(top, 0);
    gStepRosterStatusCursor(&row, &top, 3, false);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(top, 0);
    gStepRosterStatusCursor(&row, &top, 3, false);
    EXPECT_EQ(row, 1);
}

struct WindowLog {
    int32_t calls = 0;
    const stcCharaRecord* chara = nullptr;
};
WindowLog g_WindowLog;
int32_t LogStatusWindow(int32_t, int32_t, int32_t, const stcCharaRecord* chara, const clsCharacter*) {
    ++g_WindowLog.calls;
    g_WindowLog.chara = chara;
    return 0;
}

class StatusPhases : public CommandScene {
protected:
    void SetUp() override {
        CommandScene::SetUp();
        g_WindowLog = {};
        // Starting from a copy of the current table leaves every hook but the window as it was.
        mHooks = gStatusPhaseHooks();
        mHooks.mStatusWindow = LogStatusWindow;
        gSetStatusPhaseHooks(&mHooks);
    }
    void TearDown() override {
        // The installed table is a member of this fixture, so it is taken out before the fixture
        // is destroyed.
        gSetStatusPhaseHooks(nullptr);
        CommandScene::TearDown();
    }
    stcStatusPhaseHooks mHooks{};
};

TEST_F(StatusPhases, UnitStatusShowsTheActingCharacterUntilCancel) {
    clsCharacter* u = Actor(0, 20, 20, {});
    Enter(BATTLE_PHASE_UNIT_COMMAND, BATTLE_PHASE_STATUS_VIEW2);
    Frames(2);
    EXPECT_EQ(g_WindowLog.calls, 2);
    EXPECT_EQ(g_WindowLog.chara, u->mRecord);
    Press(7);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_UNIT_COMMAND);
}

TEST_F(StatusPhases, ClosingTheItemScreenPreparesTheCommandMenuAgain) {
    clsCharacter* u = Actor(0, 20, 20, {});
    // The weapon layers still show a weapon the screen took off.
    for (int32_t layer = 1; layer < 16; ++layer) u->mLayerHidden[layer] = 0;
    u->mRecord->equip[0].mClear();
    u->mRecord->equip[1].mClear();
    // A nonzero step, so that the 0 expected below can only come from the menu being prepared
    // again.
    g_BattleWork.mMenuStep = 1;
    // Builds the stack from the bottom up: closing the top phase must uncover the unit command,
    // not the field.
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_UNIT_COMMAND);
    gPushBattlePhase(BATTLE_PHASE_SKILL_REFRESH);
    Frames(1);  // the stand-in screen closes at once
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_UNIT_COMMAND);
    EXPECT_EQ(g_BattleWork.mMenuStep, 0);
    for (int32_t layer : {1, 7, 9, 15}) EXPECT_EQ(u->mLayerHidden[layer], 1) << "weapon layer " << layer;
}

std::vector<int32_t> g_CellInfoRows;
int32_t LogCellInfo(int32_t, int32_t y, int32_t) {
    g_CellInfoRows.push_back(y);
    return 40;
}

// With no unit under the map cursor the phase shows the cell's information
// panel at row 27, and no status window.
TEST_F(StatusPhases, CursorUnitStatusShowsTheCellPanelOverAnEmptyCell) {
    Actor(0, 20, 20, {});
    stcFieldHudHooks hud = gFieldHudHooks();
    hud.mDrawCellEffects = LogCellInfo;
    gSetFieldHudHooks(&hud);
    g_CellInfoRows.clear();
    g_HexMap.mRandomFloor = 1;  // a plain cell's panel, whatever its height
    // Cells are 12 units wide and 6 reaches the middle: column 25 gives 306, five cells from the
    // actor in column 20.
    g_Cursor.mSetPosition(25 * 12 + 6, 10.0f, 20 * 12 + 6);
    Enter(BATTLE_PHASE_FIELD, BATTLE_PHASE_UNIT_INFO);
    Frames(1);
    g_HexMap.mRandomFloor = 0;
    // The table is a local of this test, so it must be uninstalled before the function returns.
    gSetFieldHudHooks(nullptr);
    EXPECT_LT(g_BattleWork.cursorUnit, 0);
    EXPECT_EQ(g_WindowLog.calls, 0);
    // Comparing the whole list also proves that the panel was drawn just once in the frame.
    EXPECT_EQ(g_CellInfoRows, std::vector<int32_t>{27});
}

int32_t PageFive() { return 5; }

// The status window's page state 5 lets the map cursor move under the phase.
TEST_F(StatusPhases, PageStateFiveLetsTheMapCursorMove) {
    Actor(0, 20, 20, {});
    Enemy(1, 22, 20);
    // The false pass runs first, while the installed table still holds the page state query copied
    // in SetUp.
    for (const bool five : {false, true}) {
        SCOPED_TRACE(five ? "page state 5" : "page state 0");
        mHooks.mStatusPageState = five ? PageFive : gStatusPhaseHooks().mStatusPageState;
        gSetStatusPhaseHooks(&mHooks);
        g_Cursor.mSetPosition(22 * 12 + 6, 10.0f, 20 * 12 + 6);
        Enter(BATTLE_PHASE_FIELD, BATTLE_PHASE_UNIT_INFO);
        // Summing both ground coordinates shows a move along either axis.
        const float before = g_Cursor.mPos[0] + g_Cursor.mPos[2];
        HoldFor(commandtest::kRight, 30);
        const float after = g_Cursor.mPos[0] + g_Cursor.mPos[2];
        EXPECT_EQ(after != before, five);
        EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_UNIT_INFO);
    }
}

TEST_F(StatusPhases, CursorUnitStatusSkipsThePartysUnits) {
    Actor(0, 20, 20, {});
    clsCharacter* foe = Enemy(1, 22, 20);
    g_Cursor.mSetPosition(22 * 12 + 6, 10.0f, 20 * 12 + 6);
    Enter(BATTLE_PHASE_FIELD, BATTLE_PHASE_UNIT_INFO);
    Frames(1);
    EXPECT_EQ(g_WindowLog.calls, 1);
    EXPECT_EQ(g_WindowLog.chara, foe->mRecord);
    // Cleared so that the next count covers only the frame with the cursor on the party's unit;
    // the phase stays open in between.
    g_WindowLog = {};
    g_Cursor.mSetPosition(20 * 12 + 6, 10.0f, 20 * 12 + 6);
    Frames(1);
    EXPECT_EQ(g_WindowLog.calls, 0);
    Press(7);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
}

}  // namespace
