/*
 * Checks the cursor's jumps from unit to unit and the undo of a move, a lift or a throw. Each test
 * puts fighters on a flat map by writing the global unit table, sets by hand the fields an earlier
 * action would have left (move state, carrier links, turn marks), then calls the jump or undo and
 * reads the units, cursor and action queue back. That state is global and set up once per test, so
 * a test that loops over cases has to switch the units off and clear the marks it uses before each
 * case.
 */
#include "game/rt560e/screens/battle/unit_jump.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/rt560e/rules/battle/battle_work.h"
#include "game/rt560e/flows/battle/action_queue.h"
#include "game/rt560e/flows/battle/unit_turn_marks.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/weapon_links.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/cell_markers.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/kit/system/game_buttons.h"
#include "tests/fixtures/battle_phase_driver.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/field/hexmap/flat_map.h"
#include "game/rt560e/rules/character/chara_utils.h"

namespace {

constexpr float kJumpGround = -10.0f;

using fixtures::BattlePhaseDriver;

// The battle state shared by the tests lives in globals, so this fixture sets it before each test
// and puts it back afterwards. The base scene is set up first and taken down last, since the steps
// here work on top of it.
class UnitJump : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        // Fighter uses the unit number as the record number too; the tests go up to unit 5, so a
        // test that needs a unit above 7 has to raise this size.
        mRecords.resize(8);
        // A 40 x 40 map with its ground at -10 (y grows downwards; 0 is no
        // ground), the terrain's cell index table made as at start-up.
        terraintest::ResetFlatMap(40, 40);
        cursortest::ResetHeights(kJumpGround);
        gInitCellIndexTable();
        g_MapGimmicks.mClear();
        gClearUnitTurnMarks();
        g_BattleWork.actionCount = 0;
    }
    void TearDown() override {
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        gClearCellMarkers();
        // Effects 58 and 59 of area 3 are the only ones these tests set; a test that closes
        // another area must open it again itself, or the closure carries over into the next test.
        g_AreaEffects[3][58] = g_AreaEffects[3][59] = 0;
        g_MapGimmicks.mClear();
        gClearUnitTurnMarks();
        gSetDeployableCount(0);
        cursortest::ReleaseButtons();
        terraintest::ResetFlatMap(0, 0);
        cursortest::ResetHeights();
        CursorScene::TearDown();
    }
    // Puts an active unit of class 1010 on cell (cx, cz), with its side written to the record's
    // origin. The height is set after Place, for both the position and the ground under the unit,
    // so that it stands level with the map at -10.
    clsCharacter* Fighter(int32_t i, int32_t side, int32_t cx, int32_t cz) {
        stcCharaRecord* r = Record(i, 1010);
        r->origin = static_cast<uint8_t>(side);
        r->move = 3;
        clsCharacter* u = Place(i, r, 1010, cx, cz);
        u->mPos[1] = u->mGroundY = kJumpGround;
        return u;
    }
    static void CursorOn(int32_t cx, int32_t cz) { BattlePhaseDriver::PutCursorOn(cx, cz); }
    // The cursor arrives where the jump sent it.
    static void Arrive() {
        // Copies the destination over the position and ends the move at once, so the next jump
        // starts from a cursor at rest without any frames being run.
        for (int32_t k = 0; k < 3; ++k) g_Cursor.mPos[k] = g_Cursor.mDest[k];
        g_Cursor.mMoveFramesLeft = 0;
    }
};

// Five marked points are placed, and a jump answers with a negative number for each of them. From
// unit 5, the highest one, the answers run -5 up to -1 and then wrap round to unit 0, whose cell 2
// has its centre at 2 * 12 + 6 = 30.
TEST_F(UnitJump, ForwardFromTheLastUnitVisitsTheMarkedPointsThenUnitZero) {
    Fighter(0, 0, 2, 2);
    Fighter(5, 0, 4, 2);
    g_MapGimmicks.mPlaceStartMarker(6 * 12, 6 * 12);
    g_MapGimmicks.mPlaceKind11(8 * 12, 6 * 12);
    g_MapGimmicks.mPlaceKind12(10 * 12, 6 * 12);
    g_MapGimmicks.mPlaceKind11Companion(12 * 12, 6 * 12);
    g_MapGimmicks.mPlaceKind12Companion(14 * 12, 6 * 12);
    CursorOn(4, 2);
    std::vector<int32_t> visited;
    int32_t at = 5;
    for (int32_t i = 0; i < 6; ++i) {
        // Each answer is the start of the next jump, so the negative numbers must be valid as a
        // start as well as a result.
        at = gJumpToNextUnit(at, 0, -1);
        visited.push_back(at);
        EXPECT_EQ(g_Cursor.mJumpFlag, 1);
        Arrive();
    }
    EXPECT_EQ(visited, (std::vector<int32_t>{-5, -4, -3, -2, -1, 0}));
    EXPECT_FLOAT_EQ(g_Cursor.mPos[0], 2 * 12 + 6.0f);
}

// The third argument picks the team. The answer -2 means the team's only unit is already under the
// cursor, while -1 means there is nobody to go to; callers must not take either for a unit number.
// Once unit 4 joins team 1, the same call gives 4.
TEST_F(UnitJump, ALoneEnemyUnderTheCursorGivesMinusTwo) {
    Fighter(3, 1, 7, 7);
    CursorOn(7, 7);
    EXPECT_EQ(gJumpToNextUnit(3, 0, 1), -2);
    EXPECT_EQ(g_Cursor.mMoveFramesLeft, 0) << "the cursor stays";
    EXPECT_EQ(gJumpToNextUnit(-1, 0, 2), -1) << "a team with nobody";
    Fighter(4, 1, 9, 9);
    EXPECT_EQ(gJumpToNextUnit(3, 0, 1), 4);
}

TEST_F(UnitJump, AnOccupiedOriginRefusesTheUndo) {
    BattlePhaseDriver driver(BATTLE_PHASE_FIELD);
    cursortest::KeepBattleGoing();
    clsCharacter* u = Fighter(2, 0, 10, 10);
    // The saved x is 8 * 12 + 6 = 102, the centre of cell 8, so the move to be undone ran from
    // cell 8 to cell 10.
    u->mSetSavedPosition(8 * 12 + 6.0f, 10.0f, 10 * 12 + 6.0f, 0);
    u->mMoveState = 1;
    Fighter(3, 0, 8, 10);  // an ally took the cell the unit came from
    CursorOn(10, 10);
    driver.Frame();
    cursortest::SetButtons({}, {{g_CancelButton, 2}});
    driver.Frame();
    EXPECT_EQ(driver.Sounds(), (std::vector<int32_t>{4}));
    EXPECT_EQ(u->mCellX, 10);
    EXPECT_EQ(u->mMoveState, 1);

    // With the ally gone the same press succeeds. The sounds are cleared so that the list holds
    // only the second press's sound, 3 for an undo against 4 for a refusal, and a frame without
    // buttons separates the two presses.
    g_BattleUnits[3].mActive = 0;
    driver.ClearSounds();
    cursortest::ReleaseButtons();
    driver.Frame();
    cursortest::SetButtons({}, {{g_CancelButton, 2}});
    driver.Frame();
    EXPECT_EQ(driver.Sounds(), (std::vector<int32_t>{3}));
    EXPECT_EQ(u->mCellX, 8) << "back where its move began";
    EXPECT_EQ(u->mMoveState, 0);
}

TEST_F(UnitJump, AUnitFromTheBaseGoesBackAndMayComeOutAgain) {
    g_MapGimmicks.mPlaceStartMarker(3 * 12, 3 * 12);
    clsCharacter* u = Fighter(2, 0, 5, 5);
    u->mMoveState = 1;
    // This mark turns the undo into a return to the base: the unit leaves the board instead of
    // going to a saved cell. The two counters move against each other, units out from 1 to 0 and
    // deployable from 2 to 3.
    gUnitTurnMarks(2).mFromBase = 1;
    gSetUnitsOutCount(1);
    gSetDeployableCount(2);
    EXPECT_EQ(gUndoUnitAction(2, false), 1);
    EXPECT_FALSE(u->mIsActive()) << "off the board";
    EXPECT_EQ(gGetDeployableCount(), 3);
    EXPECT_EQ(gGetUnitsOutCount(), 0);
    EXPECT_FLOAT_EQ(g_Cursor.mDest[0], 3 * 12 + 6.0f) << "the cursor goes to the base panel";
}

// For the player's jumps a side-2 unit counts when it is a resident of the
// item world (its resident number not negative); other side-2 units do not.
TEST_F(UnitJump, AResidentOfSideTwoIsAJumpTarget) {
    // The battle's set-up clears the companions, not the set's clearing.
    g_MapGimmicks.mKind11Companion.mPresent = 0;
    g_MapGimmicks.mKind12Companion.mPresent = 0;
    Fighter(0, 0, 2, 2);
    clsCharacter* guest = Fighter(4, 2, 6, 2);
    // As a signed byte 255 is -1, the negative number that marks a unit as no resident.
    guest->mRecord->byte4439 = 255;
    CursorOn(2, 2);
    EXPECT_EQ(gJumpToNextUnit(0, 0, 0), -2) << "team 0: unit 0 alone";
    // The same lone unit 0 gives -1 here but -2 when team 0 is asked for, so the answer for
    // "nowhere else to go" depends on the third argument.
    EXPECT_EQ(gJumpToNextUnit(0, 0, -1), -1) << "no marked point, the guest is no resident";
    guest->mRecord->byte4439 = 3;
    EXPECT_EQ(gJumpToNextUnit(0, 0, -1), 4) << "a resident";
}

// A move is not taken back into an area that is now closed to the unit's
// side while units of that side stand in it: effect 58 closes it to every
// side, effect 59 to the acting side only.
TEST_F(UnitJump, AClosedAreaRefusesTheMoveUndo) {
    struct Case {
        const char* what;
        int32_t effect;
        int32_t allySide;
        bool allyInside;
        int32_t answer;
    };
    const Case cases[] = {
        {"closed to all, an ally inside", 58, 0, true, 0},
        {"closed to all, nobody inside", 58, 0, false, 1},
        {"closed to the acting side, an ally inside", 59, 0, true, 0},
        {"closed to the acting side, only an enemy inside", 59, 1, true, 1},
        {"open", 0, 0, true, 1},
    };
    for (const Case& c : cases) {
        // Without this the ally of the first case would still stand in the area during the second,
        // which expects nobody inside.
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        gClearCellMarkers();
        // Both cells belong to area 3: (8, 10) is where the move began and (8, 12) is where the
        // other unit stands. Keeping them apart leaves the return cell free, so a refusal can come
        // only from the closed area and not from an occupied cell.
        gSetCellMarker(8, 10, 3);
        gSetCellMarker(8, 12, 3);
        // Both effects are written in every case, so a closure from the case before cannot linger.
        g_AreaEffects[3][58] = c.effect == 58 ? 1 : 0;
        g_AreaEffects[3][59] = c.effect == 59 ? 1 : 0;
        clsCharacter* u = Fighter(2, 0, 10, 10);
        u->mSetSavedPosition(8 * 12 + 6.0f, kJumpGround, 10 * 12 + 6.0f, 0);
        u->mMoveState = 1;
        if (c.allyInside) Fighter(3, c.allySide, 8, 12);
        EXPECT_EQ(gUndoUnitAction(2, false), c.answer) << c.what;
        EXPECT_EQ(u->mCellX, c.answer == 1 ? 8 : 10) << c.what;
    }
}

// A lift is taken back when the lifted unit's origin is free, level and
// open; a lock byte, a unit standing there, a changed height or a closed
// area keep it.
TEST_F(UnitJump, ALiftIsUndoneOnlyOntoItsUnchangedOrigin) {
    struct Case {
        const char* what;
        // Applied once the whole scene stands, as the last step before the undo; it spoils one
        // condition of a lift that could otherwise be taken back.
        void (*change)();
        int32_t answer;
    };
    const Case cases[] = {
        {"free origin", [] {}, 1},
        {"the lifter's lock byte", [] { gUnitTurnMarks(2).mUndoLock = 1; }, 0},
        {"the lifted unit's lock byte", [] { gUnitTurnMarks(3).mUndoLock = 1; }, 0},
        {"a unit on the origin", [] { g_BattleUnits[4].mActive = 1; }, 0},
        {"the origin's height changed", [] { cursortest::SetCellHeight(13, 10, kJumpGround - 12.0f); }, 0},
        {"the origin's area closed", [] {
             // Unit 5 is switched on at (13, 12), inside the area but off the origin (13, 10), so
             // that it is the closure that refuses and not an occupied cell.
             gSetCellMarker(13, 10, 3);
             gSetCellMarker(13, 12, 3);
             g_AreaEffects[3][58] = 1;
             g_BattleUnits[5].mActive = 1;
         }, 0},
    };
    for (const Case& c : cases) {
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        gClearUnitTurnMarks();
        gClearCellMarkers();
        g_AreaEffects[3][58] = 0;
        cursortest::ResetHeights(kJumpGround);
        clsCharacter* lifter = Fighter(2, 0, 10, 10);
        clsCharacter* lifted = Fighter(3, 0, 10, 10);
        // Units 4 and 5 are placed and switched off again, so a case only has to set mActive to
        // have one standing on the origin or beside it.
        Fighter(4, 0, 13, 10)->mActive = 0;
        Fighter(5, 0, 13, 12)->mActive = 0;
        // The home position is where the lift took the unit from, here the centre of cell (13,
        // 10), and the undo sets it down there.
        lifted->mHomePos[0] = 13 * 12 + 6.0f;
        lifted->mHomePos[1] = kJumpGround;
        lifted->mHomePos[2] = 10 * 12 + 6.0f;
        lifted->mCarriedBy = 2;
        // As y grows downwards, -10 - 12 = -22 is above the lifter's ground.
        lifted->mPos[1] = kJumpGround - 12.0f;
        lifter->mCarrying = 3;
        lifter->mActionState = 1;
        lifter->mRecord->byte6154 = 1;
        lifted->mRecord->byte6155 = 1;
        c.change();
        // A refusal must leave everything as it was: the carrier link, the lifter's action state
        // and the lift marks on both records change only when the answer is 1.
        EXPECT_EQ(gUndoUnitAction(2, false), c.answer) << c.what;
        EXPECT_EQ(lifted->mCarriedBy, c.answer == 1 ? -1 : 2) << c.what;
        EXPECT_EQ(lifter->mActionState, c.answer == 1 ? 0 : 1) << c.what;
        EXPECT_EQ(lifter->mRecord->byte6154, c.answer == 1 ? 0 : 1) << c.what << ": the carrier's lift mark";
        EXPECT_EQ(lifted->mRecord->byte6155, c.answer == 1 ? 0 : 1) << c.what << ": the carried one's lift mark";
        if (c.answer == 1) {
            EXPECT_EQ(lifted->mCellX, 13) << c.what;
        }
    }
}

// A lifted object goes back to where it was picked up; while it still
// overlaps its lifter (a place in the lifter's own cell) the undo does not
// count, unless the lifter is an object too.
TEST_F(UnitJump, AnObjectStillOverlappingItsLifterLeavesTheLiftUncounted) {
    struct Case {
        const char* what;
        int32_t originCell;
        bool lifterIsObject;
        int32_t answer;
    };
    const Case cases[] = {
        {"picked up three cells away", 13, false, 1},
        {"picked up in the lifter's own cell", 10, false, 0},
        {"in the lifter's cell, the lifter an object too", 10, true, 1},
    };
    for (const Case& c : cases) {
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        gClearUnitTurnMarks();
        cursortest::ResetHeights(kJumpGround);
        g_BattleWork.actionCount = 0;
        clsCharacter* lifter = Fighter(2, 0, 10, 10);
        clsCharacter* object = Fighter(3, 0, 10, 10);
        // Class family 481 is what makes a unit count as an object here.
        object->mRecord->classFamily = 481;
        if (c.lifterIsObject) lifter->mRecord->classFamily = 481;
        // The offset 7 puts the object one unit beside the cell's centre yet still inside the
        // cell: for cell 10 that is 127 against the lifter's 126, close enough to overlap, and for
        // cell 13 it is 163, well clear.
        object->mHomePos[0] = c.originCell * 12 + 7.0f;
        object->mHomePos[1] = kJumpGround;
        object->mHomePos[2] = 10 * 12 + 6.0f;
        object->mCarriedBy = 2;
        object->mPos[1] = kJumpGround - 12.0f;
        lifter->mCarrying = 3;
        int16_t out = 0;
        EXPECT_EQ(gUndoLift(2, &out), c.answer) << c.what;
        EXPECT_EQ(object->mCarriedBy, -1) << c.what << ": let go either way";
        EXPECT_EQ(object->mCellX, c.originCell) << c.what;
    }
    gClearUnitTurnMarks();
}

// An undone move brings the cell it returns to up to date in the height
// grid, and refreshes the units around the place it leaves as well as
// those around the place it returns to.
TEST_F(UnitJump, AnUndoneMoveRefreshesBothPlacesAndTheReturnCellsHeight) {
    // A marker value written to the throw ranges and the height grid beforehand: where it is still
    // found after the undo, nothing was recomputed.
    constexpr int16_t kStale = 55;
    clsCharacter* u = Fighter(2, 0, 10, 10);
    u->mSetSavedPosition(4 * 12 + 6.0f, kJumpGround, 10 * 12 + 6.0f, 0);
    u->mMoveState = 1;
    clsCharacter* nearLeft = Fighter(3, 0, 11, 10);
    clsCharacter* nearBack = Fighter(4, 0, 3, 10);
    clsCharacter* far = Fighter(5, 0, 20, 20);
    for (clsCharacter* other : {nearLeft, nearBack, far}) other->mThrowRange = kStale;
    // The grid is indexed by row, z * kCellGridSize + x, so this is cell (4, 10), the one the move
    // returns to. Its stale 55 has to become the ground's -10.
    g_CellStandHeight[10 * kCellGridSize + 4] = kStale;
    ASSERT_EQ(gUndoUnitAction(2, false), 1);
    EXPECT_EQ(u->mCellX, 4);
    EXPECT_EQ(g_CellStandHeight[10 * kCellGridSize + 4], static_cast<int16_t>(kJumpGround));
    EXPECT_NE(nearLeft->mThrowRange, kStale) << "beside the cell it left";
    EXPECT_NE(nearBack->mThrowRange, kStale) << "beside the cell it returned to";
    EXPECT_EQ(far->mThrowRange, kStale) << "away from both";
}

TEST_F(UnitJump, AnUndoneThrowPutsTheThrownUnitsLiftByteBack) {
    for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
    gClearUnitTurnMarks();
    cursortest::ResetHeights(kJumpGround);
    g_BattleWork.actionCount = 0;
    clsCharacter* below = Fighter(2, 0, 10, 10);
    clsCharacter* thrown = Fighter(3, 0, 10, 10);
    thrown->mHomePos[0] = 13 * 12 + 6.0f;
    thrown->mHomePos[1] = kJumpGround;
    thrown->mHomePos[2] = 10 * 12 + 6.0f;
    thrown->mCarriedBy = 2;
    thrown->mPos[1] = kJumpGround - 12.0f;
    below->mCarrying = 3;
    stcUnitTurnMarks& marks = gUnitTurnMarks(3);
    marks.mThrown = 1;
    // Entry 0 is the current lift byte and entry 1 the one kept from the time of the lift; the
    // undo copies 4 over the 0.
    marks.mLiftBytes[0] = 0;
    marks.mLiftBytes[1] = 4;
    thrown->mShadowMode = 0;  // a carried unit casts no shadow of its own
    // The argument is the unit below, not the thrown one; the thrown unit and its marks are
    // reached through mCarrying.
    ASSERT_EQ(gUndoThrow(2), 1);
    EXPECT_EQ(thrown->mCarriedBy, -1);
    EXPECT_EQ(thrown->mCellX, 13);
    EXPECT_EQ(marks.mLiftBytes[0], 4) << "the lift byte the lift kept comes back";
    EXPECT_EQ(thrown->mGetShadowMode(), 1) << "back on the ground, its shadow shows again";
    gClearUnitTurnMarks();
}

// Both runs remove the lifter's queued order and answer 1. With the byte at 0 the lift is undone
// as well and out becomes 2; with the byte at 1 the lift stays and out is 1, so the return value
// alone does not tell whether the unit was let go.
TEST_F(UnitJump, TheLiftUndoByteKeepsALiftWhoseLifterHadOrders) {
    for (const uint8_t keep : {0, 1}) {
        for (clsCharacter& unit : g_BattleUnits) unit.mActive = 0;
        gClearUnitTurnMarks();
        cursortest::ResetHeights(kJumpGround);
        g_BattleWork.actionCount = 0;
        clsCharacter* lifter = Fighter(2, 0, 10, 10);
        clsCharacter* lifted = Fighter(3, 0, 10, 10);
        lifted->mHomePos[0] = 13 * 12 + 6.0f;
        lifted->mHomePos[1] = kJumpGround;
        lifted->mHomePos[2] = 10 * 12 + 6.0f;
        lifted->mCarriedBy = 2;
        lifter->mCarrying = 3;
        // The slot is filled in first and joins the queue with gAppendActionSlot; naming unit 2 as
        // actor is what ties the order to the lifter.
        stcBattleAction* order = gNextActionSlot();
        ASSERT_NE(order, nullptr);
        order->mClear();
        order->mAddActor(2);
        gAppendActionSlot();
        gUnitTurnMarks(2).mLiftUndo = keep;
        int16_t out = 0;
        EXPECT_EQ(gUndoLift(2, &out), 1) << "lift-undo byte " << int(keep);
        EXPECT_EQ(g_BattleWork.actionCount, 0) << "the order is removed";
        EXPECT_EQ(lifted->mCarriedBy, keep != 0 ? 2 : -1) << "lift-undo byte " << int(keep);
        EXPECT_EQ(out, keep != 0 ? 1 : 2) << "lift-undo byte " << int(keep);
    }
    gClearUnitTurnMarks();
}

}  // namespace
