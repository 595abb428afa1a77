/*
 * Runs the battle's status phases frame by frame with the status window swapped for a logger, so
 * the tests can tell how often it was called and for which record. The fixture tests place units,
 * stack a status phase on the phase it must return to, then read the log, the phase or the menu
 * step. The roster paging is checked on its own, without a scene.
 */
#include "game/rt560e/task/battle/status_phases.h"

#include <gtest/gtest.h>

#include "game/rt560e/game/battle/battle_work.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "tests/game/rt560e/task/battle/command_scene.h"

namespace {

using commandtest::CommandScene;

TEST(RosterStatusCursor, PagesThroughThreeEntriesWithWrapAround) {
    int32_t row = 2, top = 0;
    gStepRosterStatusCursor(&row, &top, 3, true);
    // Stepping forward from the last row, 2 of 0-2, wraps to 0; the step back below wraps to 2
    // again.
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
        // Starts from the current hooks so that only the status window is replaced.
        mHooks = gStatusPhaseHooks();
        mHooks.mStatusWindow = LogStatusWindow;
        gSetStatusPhaseHooks(&mHooks);
    }
    void TearDown() override {
        // The hook table is a member of this fixture, so its pointer must not stay registered
        // after the test.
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
    Actor(0, 20, 20, {});
    // Non-zero beforehand, so the 0 expected at the end proves a reset.
    g_BattleWork.mMenuStep = 1;
    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    gPushBattlePhase(BATTLE_PHASE_UNIT_COMMAND);
    gPushBattlePhase(BATTLE_PHASE_SKILL_REFRESH);
    Frames(1);  // the stand-in screen closes at once
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_UNIT_COMMAND);
    EXPECT_EQ(g_BattleWork.mMenuStep, 0);
}

TEST_F(StatusPhases, CursorUnitStatusSkipsThePartysUnits) {
    Actor(0, 20, 20, {});
    clsCharacter* foe = Enemy(1, 22, 20);
    // Cells are 12 units wide: 22 * 12 + 6 = 270 is the middle of column 22, the foe's.
    g_Cursor.mSetPosition(22 * 12 + 6, 10.0f, 20 * 12 + 6);
    Enter(BATTLE_PHASE_FIELD, BATTLE_PHASE_UNIT_INFO);
    Frames(1);
    EXPECT_EQ(g_WindowLog.calls, 1);
    EXPECT_EQ(g_WindowLog.chara, foe->mRecord);
    // Cleared so that the next count covers only the frame over the party's unit.
    g_WindowLog = {};
    g_Cursor.mSetPosition(20 * 12 + 6, 10.0f, 20 * 12 + 6);
    Frames(1);
    EXPECT_EQ(g_WindowLog.calls, 0);
    Press(7);
    EXPECT_EQ(gGetBattlePhase(), BATTLE_PHASE_FIELD);
}

}  // namespace
