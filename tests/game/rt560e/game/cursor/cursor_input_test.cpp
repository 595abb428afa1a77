// Direction buttons read under a turned camera, the cursor stepped a cell a
// press or glided by the stick, and the value steppers.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_input.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "tests/game/rt560e/game/hexmap/flat_map.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"

namespace {

using cursortest::SetCameraYawDegrees;
using cursortest::TheInput;
using cursortest::Hold;
using cursortest::SetButtons;
using cursortest::ReleaseButtons;
using cursortest::SetStick;
using cursortest::SetCellHeight;

// The base fixture leaves the fakes clean, the camera at yaw 0 with layout value 1, and options 11
// and 16 at 0, so a test sets only what it varies. State does carry over between the rows of one
// table, which is why the loops set their inputs again on each pass.
class CursorInputTest : public cursortest::CursorScene {};

// One set of held buttons and the map direction it should give. At yaw 0 in the normal layout,
// buttons 1, 0, 3 and 2 (down, left, up, right) read as directions 0, 1, 2 and 3; -1 means no
// direction.
struct DirectionCase {
    const char* name;
    int32_t yaw;  // input degrees
    // Drives two settings at once, option 11 and the layout value, since the turned layout needs
    // both.
    bool rotated;
    std::set<int32_t> held;
    bool ignoreAlternates;
    int32_t expected;
};

// A camera turn is added to the direction modulo 4: right is 3, so at yaw 90 it becomes (3 + 1) %
// 4 = 0, and down at yaw -90 goes from 0 to 3. The turned layout adds one in the same way without
// moving the camera. Yaw 59 and 60 pin the angle at which the first quarter starts to count.
TEST_F(CursorInputTest, HeldButtonsBecomeMapDirectionsUnderTheCamera) {
    const std::vector<DirectionCase> cases = {
        {"down alone faces 0", 0, false, {1}, true, 0},
        {"down with left: the first rule needs left released", 0, false, {1, 0}, true, 1},
        {"left", 0, false, {0}, true, 1},
        {"up", 0, false, {3}, true, 2},
        {"right", 0, false, {2}, true, 3},
        {"nothing held", 0, false, {}, true, -1},
        {"a quarter turn adds one", 90, false, {1}, true, 1},
        {"a quarter turn wraps right to 0", 90, false, {2}, true, 0},
        {"half a turn", 180, false, {1}, true, 2},
        {"the other way round", -90, false, {1}, true, 3},
        {"60 degrees already counts as a quarter", 60, false, {1}, true, 1},
        {"59 degrees does not", 59, false, {1}, true, 0},
        {"alternate down counts", 0, false, {22}, false, 0},
        {"alternate down ignored", 0, false, {22}, true, -1},
        {"turned layout: down", 0, true, {1}, true, 1},
        {"turned layout: left", 0, true, {0}, true, 2},
        {"turned layout: up", 0, true, {3}, true, 3},
        {"turned layout: right", 0, true, {2}, true, 0},
    };
    for (const DirectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Hold(c.held);
        SetCameraYawDegrees(c.yaw);
        // Plain rows write both settings too, otherwise the turned rows would leak into whatever
        // is added after them.
        gSetOption(11, c.rotated ? 1 : 0);
        g_GameCamera.mLayoutValue = c.rotated ? 2 : 1;
        EXPECT_EQ(gCameraReadDirection(c.ignoreAlternates), c.expected);
    }
}

// Button 0 is left, which reads as 1 in the normal layout and 2 in the turned one. The steps
// change one condition at a time: value 3 with the option on, value 4 with it on, then the same 4
// with it off.
TEST_F(CursorInputTest, TheTurnedLayoutNeedsTheOptionAnEvenLayoutValueAndNoScript) {
    Hold({0});
    gSetOption(11, 1);
    g_GameCamera.mLayoutValue = 3;
    EXPECT_EQ(gCameraReadDirection(true), 1) << "odd layout value: normal";
    g_GameCamera.mLayoutValue = 4;
    EXPECT_EQ(gCameraReadDirection(true), 2);
    gSetOption(11, 0);
    EXPECT_EQ(gCameraReadDirection(true), 1) << "option off: normal";
}

// The stick's up is 0 and its down is 2 here, the reverse of the up and down buttons, so expected
// values can't be copied from the button table. A stick at 40 holds no alternate, and button 1
// answers 0; with alternates ignored the button decides even at 60.
TEST_F(CursorInputTest, TheStickDecidesWhileAnAlternateButtonIsHeld) {
    struct Case {
        const char* name;
        std::set<int32_t> held;
        // Positive y is the stick pulled down, positive x is right.
        int32_t x, y;
        int32_t yaw;
        bool ignore;
        int32_t expected;
    };
    const std::vector<Case> cases = {
        // The alternate buttons are the stick's directions: a stick past
        // 55 holds one.
        {"stick right", {}, 60, 0, 0, false, 3},
        {"stick left", {}, -60, 0, 0, false, 1},
        {"stick down", {}, 0, 60, 0, false, 2},
        {"stick up", {}, 0, -60, 0, false, 0},
        {"a turned camera turns the stick", {}, 60, 0, 90, false, 3},
        {"no alternate held: the buttons", {1}, 40, 0, 0, false, 0},
        {"a small deflection: the buttons", {0}, 19, 5, 0, false, 1},
        {"alternates ignored: the buttons", {1}, 60, 0, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetStick(0, c.x, c.y);
        Hold(c.held);
        SetCameraYawDegrees(c.yaw);
        EXPECT_EQ(gReadDirectionWithStick(&g_GameCamera, c.ignore), c.expected);
    }
}

// Right wins over down and up wins over left when both are pressed. The single left press has
// state 1, so a repeat pulse is enough to give a direction. The camera turn applies after the
// choice: down is 0, which yaw 90 makes 1 and yaw -90 makes 3.
TEST_F(CursorInputTest, PressedButtonsFollowTheirPriority) {
    struct Case {
        // Button and state pairs, with 2 for a new press and 1 for a repeat pulse; they are copied
        // into the fake's map below.
        std::vector<std::pair<int32_t, int32_t>> pressed;
        int32_t yaw;
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {{{2, 2}}, 0, 3},        {{{3, 2}}, 0, 2},         {{{0, 1}}, 0, 1},  {{{1, 2}}, 0, 0},
        {{{1, 2}, {2, 2}}, 0, 3}, {{{0, 2}, {3, 2}}, 0, 2}, {{{1, 2}}, 90, 1}, {{{1, 2}}, -90, 3},
        {{}, 0, -1},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        SetButtons({}, {cases[i].pressed.begin(), cases[i].pressed.end()});
        SetCameraYawDegrees(cases[i].yaw);
        EXPECT_EQ(gCameraReadDirectionPressed(&g_GameCamera), cases[i].expected);
    }
}

// The upper end of a quarter belongs to it: 1 and 90 give 0, while 91 and 180 give 1. Yaw 0 falls
// with the negative side, in quadrant 3 together with -1 and -90. The sign matters at half a turn,
// where 180 gives 1 but -180 gives 2.
TEST_F(CursorInputTest, CameraQuadrants) {
    const std::vector<std::pair<int32_t, int32_t>> cases = {
        {0, 3}, {1, 0}, {90, 0}, {91, 1}, {180, 1}, {181, 2}, {-180, 2}, {-1, 3}, {-90, 3}, {-91, 2}};
    for (auto [yaw, quadrant] : cases) {
        SetCameraYawDegrees(yaw);
        EXPECT_EQ(gGetCameraQuadrant(&g_GameCamera), quadrant) << yaw;
    }
}

TEST_F(CursorInputTest, ThePlayAreaIsTheMapOrTheFramedRegion) {
    terraintest::ResetFlatMap(40, 30);
    // A cell is packed with x in the low 16 bits and z in the high 16. For x = -1 the cast sets
    // all 32 bits, so both halves read 0xFFFF and the cell lies outside.
    auto at = [](int32_t x, int32_t z) { return gIsCellInPlayArea(static_cast<uint32_t>(x) | static_cast<uint32_t>(z) << 16); };
    EXPECT_TRUE(at(0, 0));
    EXPECT_TRUE(at(39, 29));
    EXPECT_FALSE(at(40, 0));
    EXPECT_FALSE(at(0, 30));
    EXPECT_FALSE(at(-1, 0));
    // Flag 3431 swaps the map's bounds for a fixed region that has nothing to do with the map's
    // size: cell (41, 31) is inside although this map ends at (39, 29), and (22, 23) is outside
    // although the map has it.
    gPutGameFlag(3431, 1);
    EXPECT_FALSE(at(22, 23));
    EXPECT_TRUE(at(23, 23));
    EXPECT_TRUE(at(41, 31));
    EXPECT_FALSE(at(42, 31));
    // Flag 3431 is still set, so this shows that 3413 overrides it and brings the map's bounds
    // back.
    gPutGameFlag(3413, 1);
    EXPECT_TRUE(at(0, 0)) << "the framed region only outside the flagged modes";
}

// One held button and the step it should start. A row whose target cell equals its start cell is a
// refused step.
struct StepCase {
    const char* name;
    int32_t speed;
    bool cancel;
    int32_t button;
    int32_t cellX, cellZ;
    bool free;
    // The value returned by the call, which is the same for a refused step as for one that goes
    // ahead.
    int32_t frames;
    int32_t toX, toZ;  // the cell it goes to
    // Checked only for rows that move; a refused step must keep the facing set before the call.
    int32_t facing;
};

// Cells are 12 units wide with their centre at 12 * cell + 6, so a step from cell 10 to cell 9
// goes from 126 to 114. Speeds 0, 1 and 2 take 8, 6 and 4 frames, and holding cancel halves the
// two speeds tested with it, 8 to 4 and 4 to 2. With free set, the step from row 0 goes on to cell
// -1, centre -6.
TEST_F(CursorInputTest, ButtonsStepTheCursorOneCellOverFramesBySpeed) {
    const std::vector<StepCase> cases = {
        {"slow down-screen", 0, false, 1, 10, 10, false, 8, 10, 9, 0},
        {"middle", 1, false, 1, 10, 10, false, 6, 10, 9, 0},
        {"fast", 2, false, 1, 10, 10, false, 4, 10, 9, 0},
        {"slow with cancel held", 0, true, 1, 10, 10, false, 4, 10, 9, 0},
        {"fast with cancel held", 2, true, 1, 10, 10, false, 2, 10, 9, 0},
        {"left", 0, false, 0, 10, 10, false, 8, 9, 10, 90},
        {"up", 0, false, 3, 10, 10, false, 8, 10, 11, 180},
        {"right", 0, false, 2, 10, 10, false, 8, 11, 10, -90},
        {"refused at the near edge", 0, false, 1, 10, 0, false, 8, 10, 0, 0},
        {"refused at the left edge", 0, false, 0, 0, 10, false, 8, 0, 10, 0},
        {"refused at the far edge", 0, false, 3, 10, 79, false, 8, 10, 79, 0},
        {"refused at the right edge", 0, false, 2, 79, 10, false, 8, 79, 10, 0},
        {"free leaves the map", 0, false, 1, 10, 0, true, 8, 10, -1, 0},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        gSetOption(16, c.speed);
        if (c.cancel) Hold({c.button, g_CancelButton});
        else Hold({c.button});
        // The previous row leaves its step unfinished, and this row has to start from a cursor at
        // rest.
        g_Cursor.mStopAll();
        // No step gives a facing of 45, so finding it afterwards proves that the cursor was not
        // turned.
        g_Cursor.mSetFacing(45);
        g_Cursor.mSetPosition(static_cast<float>(12 * c.cellX + 6), 10.0f, static_cast<float>(12 * c.cellZ + 6));
        // Set beforehand so that the test can tell a step, which takes the cursor away from the
        // mouse, from a refusal, which leaves it there.
        g_Cursor.mMouseDriven = 1;
        EXPECT_EQ(gMoveCursorByInput(&g_GameCamera, &g_Cursor, c.free), c.frames);
        const bool moved = c.toX != c.cellX || c.toZ != c.cellZ;
        if (moved) {
            EXPECT_FLOAT_EQ(g_Cursor.mDest[0], static_cast<float>(12 * c.toX + 6));
            EXPECT_FLOAT_EQ(g_Cursor.mDest[2], static_cast<float>(12 * c.toZ + 6));
            EXPECT_EQ(g_Cursor.mFacing, c.facing);
            EXPECT_EQ(g_Cursor.mMouseDriven, 0);
        } else {
            EXPECT_EQ(g_Cursor.mFacing, 45) << "a refused step does not turn";
            EXPECT_EQ(g_Cursor.mMouseDriven, 1);
        }
    }
}

// From 126 to 138 is one cell of 12 units, so 8 frames move 1.5 units each.
TEST_F(CursorInputTest, AStepTakesItsFramesToArrive) {
    Hold({2});
    g_Cursor.mSetPosition(126.0f, 10.0f, 126.0f);
    const int32_t frames = gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
    ASSERT_EQ(frames, 8);
    ReleaseButtons();
    // The qualified call runs only the base class's movement, not the cursor's own mUpdate, which
    // would read the input and set a velocity itself.
    for (int32_t i = 0; i < frames; ++i) g_Cursor.clsMoveObj::mUpdate(0, 0);
    EXPECT_NEAR(g_Cursor.mPos[0], 138.0f, 1e-3f);
    EXPECT_NEAR(g_Cursor.mPos[2], 126.0f, 1e-3f);
}

// The busy word wins over the held button: the call returns 0 and starts no step. It still clears
// the velocity, which is why 2.0 is put there first.
TEST_F(CursorInputTest, ABusyCursorIsLeftAlone) {
    Hold({1});
    g_Cursor.mSetPosition(126.0f, 10.0f, 126.0f);
    g_Cursor.mVel[0] = 2.0f;
    g_Cursor.mBusyWord = 1;
    EXPECT_EQ(gMoveCursorByInput(&g_GameCamera, &g_Cursor, false), 0);
    EXPECT_EQ(g_Cursor.mVel[0], 0.0f);
    EXPECT_EQ(g_Cursor.mMoveFramesLeft, 0);
}

// One stick position and the velocity it should give at the cursor's place in the middle of the
// map.
struct StickCase {
    const char* name;
    int32_t x, y;
    int32_t yaw;
    int32_t speed;
    bool cancel;
    // The value returned by the call, and also the deflection that moves the cursor one unit a
    // frame.
    int32_t divisor;
    float vx, vz;
};

// The velocity is the deflection over the divisor, 60, 50 or 40 by speed, so 20 at the slow speed
// gives 20 / 60. Cancel lowers 60 to 36, which makes the glide faster. The dead zone compares the
// squared length with 400: (19, 5) gives 361 + 25 = 386 and stops, (20, 0) gives exactly 400 and
// moves. Pulling the stick down moves toward smaller z.
TEST_F(CursorInputTest, TheStickGlidesTheCursorTurnedByTheCamera) {
    const std::vector<StickCase> cases = {
        {"below 400 stops", 19, 5, 0, 0, false, 60, 0.0f, 0.0f},
        {"just 400 moves", 20, 0, 0, 0, false, 60, 20.0f / 60.0f, 0.0f},
        {"right, slow", 60, 0, 0, 0, false, 60, 1.0f, 0.0f},
        {"down, slow", 0, 60, 0, 0, false, 60, 0.0f, -1.0f},
        {"right, middle speed", 50, 0, 0, 1, false, 50, 1.0f, 0.0f},
        {"right, fast", 40, 0, 0, 2, false, 40, 1.0f, 0.0f},
        {"cancel held: 0.6 of the divisor", 36, 0, 0, 0, true, 36, 1.0f, 0.0f},
        {"a quarter turn", 60, 0, 90, 0, false, 60, 0.0f, -1.0f},
        {"half a turn", 60, 0, 180, 0, false, 60, -1.0f, 0.0f},
    };
    for (const StickCase& c : cases) {
        SCOPED_TRACE(c.name);
        gSetOption(16, c.speed);
        SetStick(0, c.x, c.y);
        if (c.cancel) Hold({g_CancelButton});
        else ReleaseButtons();
        SetCameraYawDegrees(c.yaw);
        g_Cursor.mSetPosition(126.0f, 10.0f, 126.0f);
        // A velocity left over from before must be overwritten, also in the row that stops.
        g_Cursor.mVel[0] = g_Cursor.mVel[2] = 5.0f;
        EXPECT_EQ(gMoveCursorByInput(&g_GameCamera, &g_Cursor, false), c.divisor);
        EXPECT_NEAR(g_Cursor.mVel[0], c.vx, 1e-4f);
        EXPECT_NEAR(g_Cursor.mVel[2], c.vz, 1e-4f);
    }
}

// Both axes would move by -60 / 60 = -1 and take 0.5 to -0.5, past the border at 0, so both are
// stopped. With free set the same stick keeps its full velocity.
TEST_F(CursorInputTest, TheStickStopsAtTheMapBordersUnlessFree) {
    SetStick(0, -60, 60);
    g_Cursor.mSetPosition(0.5f, 10.0f, 0.5f);
    gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
    EXPECT_EQ(g_Cursor.mVel[0], 0.0f);
    EXPECT_EQ(g_Cursor.mVel[2], 0.0f);
    gMoveCursorByInput(&g_GameCamera, &g_Cursor, true);
    EXPECT_EQ(g_Cursor.mVel[0], -1.0f);
    EXPECT_EQ(g_Cursor.mVel[2], -1.0f);
}

TEST_F(CursorInputTest, TheMousePicksTheNearestCellUnderThePointerAndAUnitsCellFirst) {
    g_Cursor.mSetPosition(126.0f, 10.0f, 126.0f);
    TheInput().mouseMoved = true;
    // Nothing under the pointer: the cursor stays.
    gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
    EXPECT_EQ(g_Cursor.mPos[0], 126.0f);

    // Cell 12 has its centre at 12 * 12 + 6 = 150, where the cursor is put at once instead of
    // gliding there.
    TheInput().underPointer = {{12, 12}};
    gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
    EXPECT_EQ(g_Cursor.mPos[0], 150.0f);
    EXPECT_EQ(g_Cursor.mPos[2], 150.0f);
    EXPECT_EQ(g_Cursor.mMouseDriven, 1) << "the old place is kept as the anchor";
    EXPECT_EQ(g_Cursor.mMouseX, 126.0f);

    // A click on the cell it is on takes the anchor there.
    TheInput().mouseBits = 0x1;
    // Gives the cell a height of its own, so that the 4.0 found in mGroundY can only come from the
    // stand height of the clicked cell.
    SetCellHeight(12, 12, 4.0f);
    gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
    EXPECT_EQ(g_Cursor.mMouseDriven, 0);
    EXPECT_EQ(g_Cursor.mMouseX, 150.0f);
    EXPECT_EQ(g_Cursor.mGroundY, 4.0f);

    // Beyond 14 cells the pointer is not looked for.
    TheInput().mouseBits = 0;
    // Cell 27 is 15 cells from the cursor's cell 12. The mouse still counts as moved, so only the
    // distance keeps the cursor at 150.
    TheInput().underPointer = {{12 + 15, 12}};
    gMoveCursorByInput(&g_GameCamera, &g_Cursor, false);
    EXPECT_EQ(g_Cursor.mPos[0], 150.0f);
}

// With no button, stick or mouse movement the call returns 0 and clears the old velocity.
TEST_F(CursorInputTest, AStillMouseStopsTheCursor) {
    g_Cursor.mVel[0] = 3.0f;
    EXPECT_EQ(gMoveCursorByInput(&g_GameCamera, &g_Cursor, false), 0);
    EXPECT_EQ(g_Cursor.mVel[0], 0.0f);
}

// Wide cells are 24 units, with their centre at 24 * cell + 12, so one step right goes from 12 to
// 36. At speed 0 the step takes 10 frames here.
TEST_F(CursorInputTest, TheWideGridStepsTwoCellsOverHalfTheMap) {
    Hold({2});
    g_Cursor.mSetPosition(12.0f, 10.0f, 12.0f);
    g_Cursor.mGroundY = 77.0f;
    EXPECT_EQ(gMoveCursorByInputWide(&g_GameCamera, &g_Cursor, false), 10);
    EXPECT_FLOAT_EQ(g_Cursor.mDest[0], 36.0f);
    EXPECT_EQ(g_Cursor.mGroundY, 77.0f) << "no stand height is stored";
    // Ends the first step, so that the zero frames checked below come from the refusal.
    g_Cursor.mStopAll();
    // The centre of wide column 39, the last of the 40 that an 80-cell map holds.
    g_Cursor.mSetPosition(24.0f * 39 + 12.0f, 10.0f, 12.0f);
    EXPECT_EQ(gMoveCursorByInputWide(&g_GameCamera, &g_Cursor, false), 10);
    EXPECT_EQ(g_Cursor.mMoveFramesLeft, 0) << "the last wide column of an 80-cell map is its edge";
    // A stick inside the dead zone still creeps on the wide grid when the
    // whole-number scaling leaves something.
    ReleaseButtons();
    SetStick(0, 16, 0);
    gSetOption(16, 2);
    g_Cursor.mSetPosition(120.0f, 10.0f, 120.0f);
    EXPECT_EQ(gMoveCursorByInputWide(&g_GameCamera, &g_Cursor, false), 30);
    EXPECT_EQ(g_Cursor.mVel[0], 0.0f) << "16 / 30 is nothing";
    // Cancel takes the fast wide divisor from 30 to 18, and 19 / 18 in whole numbers is 1. The
    // plain grid has 40 * 0.6 = 24 and stops first, because 19 squared is 361, under 400.
    SetStick(0, 19, 0);
    Hold({g_CancelButton});
    EXPECT_EQ(gMoveCursorByInputWide(&g_GameCamera, &g_Cursor, false), 18);
    EXPECT_EQ(g_Cursor.mVel[0], 1.0f);
    EXPECT_EQ(gMoveCursorByInput(&g_GameCamera, &g_Cursor, false), 24);
    EXPECT_EQ(g_Cursor.mVel[0], 0.0f) << "the plain grid keeps its dead zone";
}

// One call of the whole-number stepper. Both min and max can be reached.
struct StepperCase {
    const char* name;
    int32_t value;
    int32_t upState, downState;  // what the buttons answer
    int32_t min, max;
    // Without clamp a step past one end lands on the other end; without repeat only a new press,
    // state 2, counts.
    bool clamp, repeat;
    int32_t expected;
};

// The order of the checks shows in the last two rows: 40 in the range 0 to 9 is brought to 9 with
// no button pressed, but with min equal to max the value comes back untouched, even with up
// pressed.
TEST_F(CursorInputTest, ValueSteppers) {
    const std::vector<StepperCase> cases = {
        {"up past the top wraps", 9, 2, 0, 0, 9, false, true, 0},
        {"up past the top clamps", 9, 2, 0, 0, 9, true, true, 9},
        {"down past the bottom wraps", 0, 0, 2, 0, 9, false, true, 9},
        {"down past the bottom clamps", 0, 0, 2, 0, 9, true, true, 0},
        {"up", 4, 2, 0, 0, 9, true, true, 5},
        {"up wins over down", 4, 2, 2, 0, 9, true, true, 5},
        {"a repeat pulse counts with repeat", 4, 1, 0, 0, 9, true, true, 5},
        {"a repeat pulse does not without", 4, 1, 0, 0, 9, true, false, 4},
        {"out of range comes back first", 40, 0, 0, 0, 9, true, true, 9},
        {"an empty range leaves the value", 40, 2, 0, 5, 5, true, true, 40},
    };
    for (const StepperCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetButtons({}, {{12, c.upState}, {13, c.downState}});
        EXPECT_EQ(gStepValueByButtons(c.value, 12, 13, c.min, c.max, c.clamp, c.repeat), c.expected);
    }
}

// Going up by 3 from 8 gives 11, past the top of 9: with clamp the result is 9, without it 0. The
// wrap goes to the end of the range and does not carry the remainder over.
TEST_F(CursorInputTest, SteppersByAnAmount) {
    SetButtons({}, {{12, 2}});
    EXPECT_EQ(gStepValueByButtonsBy(5, 12, 13, 0, 9, 3, true, false), 8);
    EXPECT_EQ(gStepValueByButtonsBy(8, 12, 13, 0, 9, 3, true, false), 9);
    EXPECT_EQ(gStepValueByButtonsBy(8, 12, 13, 0, 9, 3, false, false), 0);
    EXPECT_EQ(gStepValueByButtonsBy(40, 12, 13, 0, 99, 3, true, false), 43) << "no first clamp";
    SetButtons({}, {{13, 1}});
    EXPECT_EQ(gStepValueByButtonsBy(5, 12, 13, 0, 9, 3, true, true), 5) << "down never repeats";
    // The down button still has only a repeat pulse. The whole-number stepper ignored it, but the
    // float one takes it: 0.5 - 0.25 = 0.25, and from 0.0 it wraps to the top.
    EXPECT_FLOAT_EQ(gStepFloatByButtons(0.5f, 12, 13, 0.0f, 1.0f, 0.25f, true, true), 0.25f);
    EXPECT_FLOAT_EQ(gStepFloatByButtons(0.0f, 12, 13, 0.0f, 1.0f, 0.25f, false, true), 1.0f);
}

}  // namespace
