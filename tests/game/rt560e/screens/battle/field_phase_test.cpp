// The field phase driven through the battle task: one task frame a frame,
// the program's own game buttons over a filled input back end, the mouse of
// the cursor tests' fake services, the sounds recorded.

#include "game/rt560e/screens/battle/field_phase.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "game/rt560e/records/battle/battle_counters.h"
#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/base_list.h"
#include "game/rt560e/flows/battle/unit_turn_marks.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/field/hexmap/reach_overlay.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "game/rt560e/field/unit/team_recount.h"
#include "game/rt560e/screens/battle/battle.h"
#include "game/rt560e/screens/battle/field_hud.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "game/rt560e/rules/character/chara_utils.h"

namespace {

// Checks how the battle's field phase answers decide presses, clicks, drags and held buttons, by
// comparing the phase, the sounds and the global state once frames have run. Tests place units
// with Fighter, set input through Press, PointerOn or SetButtons, and let mDriver step the battle
// task. Nearly all the state sits in globals such as g_BattleWork, g_FieldPickedUnit and g_Cursor,
// so SetUp resets them before the driver exists and TearDown clears up after it. A test that plays
// several rounds must put the phase back to BATTLE_PHASE_FIELD and empty the recorded sounds
// itself.
constexpr float kFieldGround = -10.0f;

using fixtures::BattlePhaseDriver;

// Sound numbers as the driver records them, 1 for an order taken and 4 for one turned down. Tests
// compare the whole recorded list, so an extra or repeated sound fails as well.
constexpr int32_t kAccept = 1;
constexpr int32_t kRefuse = 4;

class FieldPhase : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        cursortest::KeepBattleGoing();
        mRecords.resize(8);
        // A 40 x 40 map with its ground at -10 (y grows downwards; 0 is no
        // ground), the terrain's cell index table made as at start-up.
        terraintest::ResetFlatMap(40, 40);
        cursortest::ResetHeights(kFieldGround);
        gInitCellIndexTable();
        g_MapGimmicks.mClear();
        stcBattleWork& w = g_BattleWork;
        w.effectBusy = w.busyCountdown = 0;
        w.holdLatchRequest = 0;
        w.actionCount = w.actionPos = 0;
        w.mCellCycleIndex = 0;
        w.busyCountdown = 0;
        // Picked units are named by their index in g_BattleUnits, where 0 is a real slot, so -1
        // stands for nothing picked.
        g_FieldPickedUnit = -1;
        g_FieldPickMoved = 0;
        g_FieldHoldLatch = 0;
        gClearUnitTurnMarks();
        gResetFieldHud();
        // Made only once the map, the work area and the pick state are reset, so the task does not
        // start from what an earlier test left.
        mDriver = std::make_unique<BattlePhaseDriver>(BATTLE_PHASE_FIELD);
        BattlePhaseDriver::PutCursorOn(10, 10);
    }
    // The driver goes first, while the units, map and input it works on are still set up, and the
    // base class goes last. The globals outlive the fixture: an active unit or a filled roster
    // entry left here would show up in the next test.
    void TearDown() override {
        mDriver.reset();
        cursortest::ReleaseButtons();
        cursortest::TheInput() = {};
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        g_MapGimmicks.mClear();
        gResetFieldHud();
        gClearReachMask();
        for (int32_t i = 0; i < 8; ++i) g_GameWork.roster[i].mClear();
        g_GameWork.rosterCount = 0;
        terraintest::ResetFlatMap(0, 0);
        cursortest::ResetHeights();
        CursorScene::TearDown();
    }
    // A fighter of class 1010 on the cell, of the side, move 3, jump 12.
    clsCharacter* Fighter(int32_t i, int32_t side, int32_t cx, int32_t cz) {
        // Side 0 is the player's own and 1 the enemy's in the tests below. The move of 3 matters
        // to the drag tests, whose drop cell lies two cells from the unit.
        stcCharaRecord* r = Record(i, 1010);
        r->origin = static_cast<uint8_t>(side);
        r->move = 3;
        r->param662 = 12;
        clsCharacter* u = Place(i, r, 1010, cx, cz);
        u->mPos[1] = u->mGroundY = kFieldGround;
        // The team totals are worked out from the placed units, so they are counted again after
        // each placement.
        gRecountTeams(g_BattleTeams);
        return u;
    }
    // One frame with the game buttons given newly pressed and the mouse bits.
    void Press(std::initializer_list<int32_t> buttons, uint32_t mouse = 0) {
        std::map<int32_t, int32_t> pressed;
        for (int32_t b : buttons) pressed[b] = 2;
        // The first argument lists held buttons, the second maps a button to its state, where 2 is
        // a new press.
        cursortest::SetButtons({}, pressed);
        cursortest::TheInput().mouseBits = mouse;
        mDriver->Frame();
        cursortest::ReleaseButtons();
        cursortest::TheInput().mouseBits = 0;
        // Press clears the moved flag but never sets it, so a test that drags must set mouseMoved
        // before the call, and again for each further frame that needs it.
        cursortest::TheInput().mouseMoved = false;
    }
    void PointerOn(int32_t cx, int32_t cz) {
        // Emptied first so that exactly one cell is under the pointer. Press leaves it alone, so
        // it holds until the next PointerOn.
        cursortest::TheInput().underPointer.clear();
        cursortest::TheInput().underPointer.insert({cx, cz});
    }
    std::unique_ptr<BattlePhaseDriver> mDriver;
};

TEST_F(FieldPhase, DecideOnAUnitOpensItsMenuOrItsReach) {
    const struct {
        const char* name;
        int32_t side;
        bool defeated;
        int32_t phase;
        int32_t sound;
    } cases[] = {
        {"an own unit: its command menu", 0, false, BATTLE_PHASE_UNIT_COMMAND, kAccept},
        {"an enemy: its move range", 1, false, BATTLE_PHASE_UNIT_INFO, kAccept},
        {"a defeated unit is refused", 0, true, BATTLE_PHASE_FIELD, kRefuse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must also undo the depth: the first two cases each leave one phase stacked, yet the
        // refused case expects a depth of 0.
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        mDriver->ClearSounds();
        clsCharacter* u = Fighter(2, c.side, 10, 10);
        // The unit stays on its cell with no hp, so the refusal comes from its defeat and not from
        // an empty cell.
        if (c.defeated) u->mRecord->hp = 0;
        mDriver->Frame();
        Press({g_DecideButton});
        EXPECT_EQ(BattlePhaseDriver::Phase(), c.phase);
        EXPECT_EQ(BattlePhaseDriver::Depth(), c.phase == BATTLE_PHASE_FIELD ? 0 : 1);
        EXPECT_EQ(mDriver->Sounds(), (std::vector<int32_t>{c.sound}));
        if (c.phase != BATTLE_PHASE_FIELD) {
            EXPECT_EQ(g_BattleWork.activeUnit, 2);
        }
        u->mActive = 0;
    }
}

TEST_F(FieldPhase, TheBasePanelOpensTheBaseListWhenItHoldsAnyone) {
    // The marker takes map units, 12 to a cell: 10 * 12 = 120 falls in cell 10.
    g_MapGimmicks.mPlaceStartMarker(10 * 12, 10 * 12);
    ASSERT_TRUE(g_MapGimmicks.mIsStartMarkerOnCell(10, 10));
    g_GameWork.rosterCount = 0;
    Press({g_DecideButton});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_FIELD) << "nobody waits at the base";
    EXPECT_EQ(mDriver->Sounds(), (std::vector<int32_t>{kRefuse}));

    mDriver->ClearSounds();
    g_GameWork.rosterCount = 2;
    for (int32_t i = 0; i < 2; ++i) {
        g_GameWork.roster[i].mClear();
        g_GameWork.roster[i].hp = g_GameWork.roster[i].stat[0] = 50;
        g_GameWork.roster[i].charaNumber = 201 + i;
    }
    g_BaseListSquadFilter = 0;  // an empty squad list: widened to everyone
    Press({g_DecideButton});
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_ROSTER_LIST);
    EXPECT_EQ(g_BattleWork.baseListCount, 2);
    EXPECT_EQ(g_BaseListSquadFilter, kBaseFilterEveryone);
    EXPECT_EQ(mDriver->Sounds(), (std::vector<int32_t>{kAccept}));
}

TEST_F(FieldPhase, ABusyFrameIgnoresButtonsButDrawsTheHud) {
    Fighter(2, 0, 10, 10);
    const struct {
        const char* name;
        void (*busy)(bool on);
        int32_t phase;  // after the frame
    } cases[] = {
        {"an effect runs", [](bool on) { g_BattleWork.effectBusy = on ? 5 : 0; }, BATTLE_PHASE_FIELD},
        // The battle task hands the pending points over to the gauge fill.
        {"gauge points wait", [](bool on) { g_BattleWork.busyCountdown = on ? 3 : 0; }, BATTLE_PHASE_GAUGE_FILL},
        {"the cursor glides", [](bool on) { g_Cursor.mMoveFramesLeft = static_cast<int16_t>(on ? 4 : 0); },
         BATTLE_PHASE_FIELD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset, the hovered unit 2 from the previous case would satisfy the last
        // check even if this frame had skipped the HUD.
        gResetFieldHud();
        gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
        c.busy(true);
        Press({g_DecideButton, 9});
        c.busy(false);
        EXPECT_EQ(BattlePhaseDriver::Phase(), c.phase);
        EXPECT_TRUE(mDriver->Sounds().empty());
        EXPECT_EQ(gFieldHudState().mLastHoveredUnit, 2) << "the HUD still looked at the cursor's unit";
    }
}

TEST_F(FieldPhase, ButtonSixTurnsAnOwnUnitAndKeepsTheCursorStill) {
    clsCharacter* u = Fighter(2, 0, 10, 10);
    const int16_t before = u->mTurnTarget;
    cursortest::SetButtons({6, 19});
    mDriver->Frames(2);
    EXPECT_NE(u->mTurnTarget, before) << "the unit turned";
    EXPECT_EQ(BattlePhaseDriver::CursorCellX(), 10);
    EXPECT_EQ(BattlePhaseDriver::CursorCellZ(), 10);
    // Button 6 has to stay held here, as it is what gives button 14 this meaning; pressed alone,
    // 14 makes the cursor jump, as the latch test shows.
    cursortest::SetButtons({6}, {{14, 2}});
    mDriver->Frame();
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_COMMAND_SHORTCUT) << "button 14 in turning mode";
    EXPECT_EQ(g_BattleWork.menuState, 15);
}

TEST_F(FieldPhase, AQuickClickDecidesADragDrops) {
    Fighter(2, 0, 10, 10);
    PointerOn(10, 10);
    mDriver->Frame();
    Press({}, kMouseLeftPress | kMouseLeftHeld);
    EXPECT_EQ(g_FieldPickedUnit, 2) << "picked";
    // The click bit separates the two outcomes: release with it decides on the unit, while the
    // bare release further down drops the dragged unit.
    Press({}, kMouseLeftRelease | kMouseLeftClick);
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_UNIT_COMMAND) << "a click decides";

    gSetBattlePhaseClear(BATTLE_PHASE_FIELD);
    mDriver->ClearSounds();
    BattlePhaseDriver::PutCursorOn(10, 10);
    PointerOn(10, 10);
    Press({}, kMouseLeftPress | kMouseLeftHeld);
    ASSERT_EQ(g_FieldPickedUnit, 2);
    cursortest::TheInput().mouseMoved = true;
    PointerOn(12, 10);
    // Held without a new press, so the frame carries on the existing pick and marks it as moved.
    Press({}, kMouseLeftHeld);
    EXPECT_EQ(g_FieldPickMoved, 1);
    Press({}, kMouseLeftRelease);
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_EVENT_21) << "the drop ordered a move";
    EXPECT_EQ(mDriver->Sounds(), (std::vector<int32_t>{kAccept}));
    EXPECT_EQ(g_FieldPickedUnit, -1);
    // Ordering the move only starts it; the unit needs further frames to walk from cell 10 to 12.
    mDriver->Frames(60);
    EXPECT_EQ(g_BattleUnits[2].mCellX, 12) << "walked to the drop cell";
}

// While a unit is dragged the cursor may pass over other units, whose move
// ranges the HUD builds; the drop is checked against the picked unit's own.
TEST_F(FieldPhase, TheDropChecksThePickedUnitsOwnRange) {
    Fighter(2, 0, 10, 10);
    Fighter(4, 0, 30, 30);
    PointerOn(10, 10);
    mDriver->Frame();
    Press({}, kMouseLeftPress | kMouseLeftHeld);
    ASSERT_EQ(g_FieldPickedUnit, 2);
    // Only the cursor goes to unit 4, while the pointer goes to the drop cell. Cell (12, 10) is 18
    // columns and 20 rows from unit 4, far beyond a move of 3, but two cells from unit 2, so the
    // accepted drop shows whose range was used.
    BattlePhaseDriver::PutCursorOn(30, 30);
    cursortest::TheInput().mouseMoved = true;
    PointerOn(12, 10);
    Press({}, kMouseLeftHeld);
    EXPECT_EQ(g_BattleWork.panelUnit, 4) << "the HUD looked at the other unit";
    Press({}, kMouseLeftRelease);
    EXPECT_EQ(mDriver->Sounds(), (std::vector<int32_t>{kAccept}));
    EXPECT_EQ(BattlePhaseDriver::Phase(), BATTLE_PHASE_EVENT_21);
    EXPECT_EQ(g_BattleWork.activeUnit, 2);
}

TEST_F(FieldPhase, TheLatchKeepsButtonFourteenFromJumpingUntilLetGo) {
    Fighter(2, 1, 14, 14);
    BattlePhaseDriver::PutCursorOn(3, 3);
    // The request becomes the latch in a frame where button 14 is held. A fresh press then does
    // nothing until one frame has passed with the button up.
    g_BattleWork.holdLatchRequest = 1;
    cursortest::SetButtons({14});
    mDriver->Frame();
    EXPECT_EQ(g_FieldHoldLatch, 1);
    cursortest::SetButtons({}, {{14, 2}});
    mDriver->Frame();
    EXPECT_EQ(BattlePhaseDriver::CursorCellX(), 3) << "still latched: no jump";
    cursortest::ReleaseButtons();
    mDriver->Frame();
    EXPECT_EQ(g_FieldHoldLatch, 0);
    Press({14});
    // The destination is the middle of the enemy's cell in map units: 14 * 12 + 6 = 174.
    EXPECT_FLOAT_EQ(g_Cursor.mDest[0], 14 * 12 + 6.0f) << "the jump to the enemy";
    EXPECT_EQ(g_Cursor.mJumpFlag, 1);
}

}  // namespace
