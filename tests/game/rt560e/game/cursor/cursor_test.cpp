// The map cursor: its looks, the mouse drag near the screen edges, the
// base-field walker's buttons, stick and walk to a clicked point, keeping
// out of units, stopping at walls and drops, and jumping.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/game/play_record_levels.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "tests/game/rt560e/game/hexmap/flat_map.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"
#include "tests/game/rt560e/game/traceobj/chranm_world.h"

namespace {

using cursortest::SetCameraYawDegrees;
using cursortest::TheInput;
using cursortest::Hold;
using cursortest::SetButtons;
using cursortest::ReleaseButtons;
using cursortest::SetStick;
using cursortest::SetCellHeight;
using cursortest::ResetHeights;

// The remainder of a negative number is negative in C++, so a turn is added before the second one:
// -90 becomes 270.
int32_t Norm360(int32_t a) { return ((a % 360) + 360) % 360; }

// Adds a hand-made movement step, because the walker's update only chooses a velocity and these
// tests need the position to follow it.
class CursorTest : public cursortest::CursorScene {
protected:
    // One frame of the walker: its update, then the move it asked for.
    void walkFrame() {
        g_Cursor.mUpdate();
        // The old position is kept before the move, so that the next update can see whether the
        // cursor got anywhere. The height is left alone, since only x and z are walked.
        for (int32_t i = 0; i < 3; ++i) g_Cursor.mPrev[i] = g_Cursor.mPos[i];
        g_Cursor.mPos[0] += g_Cursor.mVel[0];
        g_Cursor.mPos[2] += g_Cursor.mVel[2];
    }
};

// A walk target of -1 means there is none. The fields are filled with other values before mReset,
// so that the zeros afterwards are its work and not left from the constructor.
TEST_F(CursorTest, ConstructionAndResetClearTheWalker) {
    clsCursor cursor;
    EXPECT_EQ(cursor.mWalkState, -1);
    EXPECT_EQ(cursor.mWalkTargetX, -1.0f);
    EXPECT_EQ(cursor.mWalkTargetZ, -1.0f);
    EXPECT_EQ(cursor.mAppearance, 0);
    EXPECT_EQ(cursor.mMouseDriven, 0);
    EXPECT_EQ(cursor.mGetKindMask(), 11u);
    cursor.mAppearance = 2;
    cursor.mJumpCount = 5;
    cursor.mWalkTargetX = 40.0f;
    cursor.mStuckFrames = 3;
    cursor.mInputLock = cursor.mClickLatch = 1;
    cursor.mReset();
    EXPECT_EQ(cursor.mAppearance, 0);
    EXPECT_EQ(cursor.mJumpCount, 0);
    EXPECT_EQ(cursor.mWalkTargetX, -1.0f);
    EXPECT_EQ(cursor.mStuckFrames, 0);
    EXPECT_EQ(cursor.mInputLock + cursor.mClickLatch, 0);
}

TEST_F(CursorTest, TheCellCursorAndTheLeadCharactersLook) {
    // The variant of the first roster record becomes the cell cursor's pose, while the argument of
    // mShow becomes its motion.
    g_GameWork.roster[0].modelVariant = 3;
    g_Cursor.mShow(2);
    ASSERT_NE(g_Cursor.mAnim, nullptr);
    EXPECT_EQ(g_Cursor.mAppearance, 1);
    EXPECT_EQ(g_Cursor.mModelNumber, kCursorAnimation);
    EXPECT_EQ(g_Cursor.mPose, 3);
    EXPECT_EQ(g_Cursor.mMotionId, 2);
    EXPECT_EQ(g_Cursor.mShadowMode, 0);
    EXPECT_EQ(g_Cursor.mDirMode, 0);

    // Class 10 leads: the animation is the party limit's second half.
    g_GameWork.partyLimit = (40 << 16) | 6;
    g_GameWork.roster[5].classId = 10;
    g_GameWork.roster[5].modelVariant = 2;
    g_Cursor.mSetLeaderAppearance();
    EXPECT_EQ(g_Cursor.mAppearance, 2);
    EXPECT_EQ(g_Cursor.mAnimNumberInUse, 40);
    EXPECT_EQ(g_Cursor.mPose, 2);
    EXPECT_EQ(g_Cursor.mShadowMode, 1);
    EXPECT_EQ(g_Cursor.mDirMode, 2);

    // Another lead class plays its own number; no roster record: pose 1.
    gPutGameFlag(1380, 1);
    g_Cursor.mSetLeaderAppearance();
    EXPECT_EQ(g_Cursor.mAnimNumberInUse, 20);
    EXPECT_EQ(g_Cursor.mPose, 1);
    // The roster and the party limit are globals, so they are put back by hand before other tests
    // read them.
    g_GameWork.roster[5].classId = 0;
    g_GameWork.partyLimit = 0;
    g_GameWork.roster[0].modelVariant = 0;
}

TEST_F(CursorTest, SubCursorsStartHiddenWithoutGravity) {
    gInitSubCursors();
    for (const clsCursor& cursor : g_SubCursors) {
        EXPECT_EQ(cursor.mAppearance, 1);
        EXPECT_EQ(cursor.mVisible, 0);
        EXPECT_EQ(cursor.mGravity, 0.0f);
        EXPECT_EQ(cursor.mMotionId, 2);
    }
    // The fixture's TearDown resets g_Cursor, not these, so the test cleans them itself.
    for (clsCursor& cursor : g_SubCursors) cursor.mReset();
}

// mMouseDriven decides which point the getters report, the cursor's own position or the mouse
// point. In the second case the height is the ground's: 150 / 12 and 160 / 12 fall in cell (12,
// 13), so the result is -7 and not the 20 set as the cursor's own height.
TEST_F(CursorTest, TheMouseDrivenCursorReportsTheMousePoint) {
    g_Cursor.mSetPosition(10.0f, 20.0f, 30.0f);
    g_Cursor.mMouseX = 150.0f;
    g_Cursor.mMouseZ = 160.0f;
    EXPECT_EQ(g_Cursor.mGetX(), 10.0f);
    EXPECT_EQ(g_Cursor.mGetHeight(), 20.0f);
    g_Cursor.mMouseDriven = 1;
    SetCellHeight(12, 13, -7.0f);
    EXPECT_EQ(g_Cursor.mGetX(), 150.0f);
    EXPECT_EQ(g_Cursor.mGetZ(), 160.0f);
    EXPECT_EQ(g_Cursor.mGetHeight(), -7.0f);
}

struct DragCase {
    const char* name;
    float mouseX, mouseZ;
    int32_t pointerX, pointerY;
    // Whether the pointer moved in this frame, whether a drag was already on, and whether the
    // pointer is inside the window.
    bool moved, dragging, inClient;
    int32_t yaw;
    float expectX, expectZ;
    uint8_t expectDragging;
};

// A drag moves the mouse point 3 units along the line from the screen centre (480, 272) to the
// pointer. For (900, 530) that line is (420, 258) with length 492.9, so z changes by 3 * 258 /
// 492.9 = 1.5703 and 126 becomes 124.4297, while the blocked x stays. A drag needs a moving
// pointer to start, but goes on with a still one until the pointer is back inside the frame or
// leaves the window.
TEST_F(CursorTest, TheMouseDragsTheCursorNearTheScreenEdges) {
    const float edge = 12.0f * 78 + 11.0f;  // the far side of the last cell of a 79-cell map
    const std::vector<DragCase> cases = {
        {"inside the inner frame", 126, 126, 480, 272, true, true, true, 0, 126, 126, 0},
        {"on the frame's right line", 126, 126, 864, 272, true, false, true, 0, 126, 126, 0},
        {"right of the frame", 126, 126, 900, 272, true, false, true, 0, 129, 126, 1},
        {"below the frame", 126, 126, 480, 530, true, false, true, 0, 126, 123, 1},
        {"still pointer, no drag yet", 126, 126, 900, 272, false, false, true, 0, 126, 126, 0},
        {"still pointer, dragging on", 126, 126, 900, 272, false, true, true, 0, 129, 126, 1},
        {"pointer outside the window", 126, 126, 900, 272, true, true, false, 0, 126, 126, 0},
        {"turned camera", 126, 126, 900, 272, true, false, true, 90, 126, 123, 1},
        {"past the right edge: slides along z", edge, 126, 900, 530, true, false, true, 0, edge, 124.4297f, 1},
        {"past the far edge: slides along x", 126, edge, 900, 10, true, false, true, 0, 128.5453f, edge, 1},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetCameraYawDegrees(c.yaw);
        g_Cursor.mMouseDriven = 1;
        g_Cursor.mMouseX = c.mouseX;
        g_Cursor.mMouseZ = c.mouseZ;
        g_Cursor.mDragging = c.dragging;
        TheInput().mouseX = c.pointerX;
        TheInput().mouseY = c.pointerY;
        TheInput().mouseMoved = c.moved;
        TheInput().mouseInClient = c.inClient;
        g_Cursor.mMouseDrag(&g_GameCamera);
        EXPECT_NEAR(g_Cursor.mMouseX, c.expectX, 1e-3f);
        EXPECT_NEAR(g_Cursor.mMouseZ, c.expectZ, 1e-3f);
        EXPECT_EQ(g_Cursor.mDragging, c.expectDragging);
    }
}

// Any velocity of its own takes the cursor off the mouse: the drag ends and the mouse point is
// cleared to 0.
TEST_F(CursorTest, AMovingCursorDropsTheMouse) {
    g_Cursor.mMouseDriven = 1;
    g_Cursor.mDragging = 1;
    g_Cursor.mMouseX = 50.0f;
    g_Cursor.mVel[2] = 1.0f;
    g_Cursor.mMouseDrag(&g_GameCamera);
    EXPECT_EQ(g_Cursor.mMouseDriven, 0);
    EXPECT_EQ(g_Cursor.mDragging, 0);
    EXPECT_EQ(g_Cursor.mMouseX, 0.0f);
}

// One input and the velocity and facing it should give in a single update.
struct WalkCase {
    const char* name;
    std::vector<int32_t> held;
    int32_t stickX, stickY;
    int32_t speed;
    int32_t yaw;
    float vx, vz;
    int32_t facing;  // -1: unchanged
};

// Buttons walk 1.5 units a frame, times 1.3 or 1.7 at speeds 1 and 2, and a diagonal divides both
// axes by 1.4. The stick has a fixed speed of 1.5 * 1.2 = 1.8 whatever its deflection: (30, 40)
// has the direction (0.6, 0.8), giving 1.5 * 0.72 and 1.5 * 0.96. Its angle of about 143 degrees
// is rounded to 150.
TEST_F(CursorTest, ButtonsAndStickWalkRelativeToTheCamera) {
    const std::vector<WalkCase> cases = {
        {"right", {2}, 0, 0, 0, 0, 1.5f, 0.0f, 90},
        {"up", {3}, 0, 0, 0, 0, 0.0f, 1.5f, 0},
        {"down", {1}, 0, 0, 0, 0, 0.0f, -1.5f, 180},
        {"left", {0}, 0, 0, 0, 0, -1.5f, 0.0f, 270},
        {"right with up", {2, 3}, 0, 0, 0, 0, 1.5f * 0.7142857f, 1.5f / 1.4f, 45},
        {"right, fastest setting", {2}, 0, 0, 2, 0, 1.5f * 1.7f, 0.0f, 90},
        {"right, middle setting", {2}, 0, 0, 1, 0, 1.5f * 1.3f, 0.0f, 90},
        {"right under a quarter turn", {2}, 0, 0, 0, 90, 0.0f, -1.5f, 180},
        {"stick below 400 does not move", {}, 19, 5, 0, 0, 0.0f, 0.0f, -1},
        {"stick just at 400", {}, 20, 0, 0, 0, 1.8f, 0.0f, 90},
        {"stick diagonal", {}, 30, 40, 0, 0, 1.5f * 0.72f, -1.5f * 0.96f, 150},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_Cursor.mStopAll();
        // A facing of 7 is no multiple of 15, so it can't be mistaken for the result of a rounded
        // turn.
        g_Cursor.mSetFacing(7);
        g_Cursor.mMotionCode = 0;
        gSetOption(16, c.speed);
        SetCameraYawDegrees(c.yaw);
        SetStick(0, c.stickX, c.stickY);
        Hold({c.held.begin(), c.held.end()});
        g_Cursor.mUpdate();
        EXPECT_NEAR(g_Cursor.mVel[0], c.vx, 1e-4f);
        EXPECT_NEAR(g_Cursor.mVel[2], c.vz, 1e-4f);
        if (c.facing < 0) {
            EXPECT_EQ(g_Cursor.mTurnTarget, 7);
        } else {
            // Facings are compared modulo a full turn, so -90 and 270 count as equal. The walker's
            // 0 points toward larger z, half a turn from the facings of the cell steps.
            EXPECT_EQ(Norm360(g_Cursor.mTurnTarget), Norm360(c.facing));
            EXPECT_EQ(g_Cursor.mMotionCode, 1);
        }
    }
    EXPECT_EQ(gGetDirectionInputMode(), 0) << "the direction input mode is 1 only inside the update";
}

// Only the velocity follows the button here; the facing and the motion code keep the values they
// had before.
TEST_F(CursorTest, MotionCodeThreeKeepsFacingAndMotionWhileMoving) {
    g_Cursor.mSetFacing(7);
    g_Cursor.mMotionCode = 3;
    Hold({2});
    g_Cursor.mUpdate();
    EXPECT_EQ(g_Cursor.mVel[0], 1.5f);
    EXPECT_EQ(g_Cursor.mTurnTarget, 7);
    EXPECT_EQ(g_Cursor.mMotionCode, 3);
}

// The change to the next step comes at 8 degrees and not at 7.5: 22 is 7 past 15 and stays there,
// 23 is 8 past and goes to 30. Negative angles mirror this, and -188 is first taken round to 172,
// which gives 165.
TEST_F(CursorTest, FacingsRoundToFifteenDegrees) {
    const std::vector<std::pair<float, int32_t>> cases = {{7.9f, 0},    {8.0f, 15},     {-7.0f, 0},  {-8.0f, -15},
                                                          {22.0f, 15},  {23.0f, 30},    {179.0f, 180}, {-172.0f, -165},
                                                          {-188.0f, 165}};
    for (auto [in, out] : cases) EXPECT_EQ(gRoundFacingTo15(in), out) << in;
}

// One walk that does not arrive, and how many frames it lasts before the target is dropped.
struct WalkStopCase {
    const char* name;
    // Whether the cursor really moves by its velocity, or stands still as if held in place.
    bool advances;
    int32_t walkState;
    int32_t framesWalked;
};

// A walk in progress is given up after 90 frames, and after 30 if the cursor does not get on. In
// walk state 2 the first still frame is not counted, which makes 31.
TEST_F(CursorTest, AWalkToAPointStopsWhenStuckOrOutOfTime) {
    const std::vector<WalkStopCase> cases = {
        {"walking but far: 90 frames", true, 1, 90},
        {"stuck: 30 frames", false, 1, 30},
        {"a first frame in state 2 is never stuck", false, 2, 31},
    };
    for (const WalkStopCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_Cursor.mStopAll();
        g_Cursor.mSetPosition(126.0f, 10.0f, 126.0f);
        // With the previous position equal to the present one, the first update sees no movement.
        for (int32_t i = 0; i < 3; ++i) g_Cursor.mPrev[i] = g_Cursor.mPos[i];
        g_Cursor.mWalkTargetX = g_Cursor.mWalkTargetZ = 900.0f;
        g_Cursor.mStuckFrames = g_Cursor.mWalkFrames = 0;
        g_Cursor.mWalkState = c.walkState;
        int32_t walked = 0;
        // The limit of 200 makes a walk that does not end fail the count below instead of hanging
        // the test.
        for (int32_t frame = 0; frame < 200 && g_Cursor.mWalkTargetX > 0.0f; ++frame) {
            if (c.advances) {
                walkFrame();
            } else {
                g_Cursor.mUpdate();
                // Throws the chosen velocity away, so neither the position nor the speed shows any
                // progress at the next update.
                g_Cursor.mVel[0] = g_Cursor.mVel[2] = 0.0f;
            }
            // The update that drops the target is not counted, so 90 means that it was dropped in
            // update 91.
            if (g_Cursor.mWalkTargetX > 0.0f) ++walked;
        }
        EXPECT_EQ(walked, c.framesWalked);
        EXPECT_EQ(g_Cursor.mWalkFrames, 0);
        EXPECT_EQ(g_Cursor.mStuckFrames, 0);
    }
}

// The distance is 24 units and the walk runs at about 2.13 a frame, so it needs around ten frames
// and the limit of 50 leaves plenty of room.
TEST_F(CursorTest, AWalkArrivesWithinThreeUnits) {
    g_Cursor.mSetPosition(126.0f, 10.0f, 126.0f);
    g_Cursor.mWalkTargetX = 150.0f;
    g_Cursor.mWalkTargetZ = 126.0f;
    walkFrame();
    const float speed = 1.6410257f * 1.3f;
    EXPECT_NEAR(g_Cursor.mVel[0], speed, 1e-4f);
    EXPECT_EQ(Norm360(g_Cursor.mTurnTarget), 90);
    int32_t frames = 1;
    while (g_Cursor.mWalkTargetX > 0.0f && frames < 50) {
        walkFrame();
        ++frames;
    }
    // walkFrame still applies the last chosen velocity after the target is dropped, so one frame
    // of movement is allowed on top of the 3 units.
    EXPECT_LT(std::fabs(g_Cursor.mPos[0] - 150.0f), 3.0f + speed);
    EXPECT_LT(frames, 50);
}

// A held direction button takes over from a walk to a point, and the target goes back to -1.
TEST_F(CursorTest, DirectionInputDropsTheWalkTarget) {
    g_Cursor.mWalkTargetX = g_Cursor.mWalkTargetZ = 300.0f;
    Hold({1});
    g_Cursor.mUpdate();
    EXPECT_EQ(g_Cursor.mWalkTargetX, -1.0f);
}

// Heights grow downward, so -10 lies above 0. Cell (13, 10) is under the pointer as well but keeps
// the map's height of 10, so the target has to fall in cell (12, 10), x from 144 to 156 and z from
// 120 to 132.
TEST_F(CursorTest, AClickOnTheFieldSetsTheWalkTargetOnTheClickedCell) {
    g_Cursor.mAppearance = 2;
    g_Cursor.mSetPosition(126.0f, -10.0f, 126.0f);
    SetCellHeight(12, 10, -10.0f);  // only cells above 0 take a click
    TheInput().underPointer = {{12, 10}, {13, 10}};
    TheInput().mouseBits = 0x1;
    g_Cursor.mUpdate();
    EXPECT_EQ(g_Cursor.mClickLatch, 1);
    EXPECT_GE(g_Cursor.mWalkTargetX, 144.0f);
    EXPECT_LE(g_Cursor.mWalkTargetX, 156.0f);
    EXPECT_GE(g_Cursor.mWalkTargetZ, 120.0f);
    EXPECT_LE(g_Cursor.mWalkTargetZ, 132.0f);

    // The input lock skips the mouse for one frame.
    g_Cursor.mClearWalkTarget();
    // The mouse bit is still set, so the lock alone has to be noticed and used up by this update.
    g_Cursor.mInputLock = 1;
    g_Cursor.mUpdate();
    EXPECT_EQ(g_Cursor.mWalkTargetX, -1.0f);
    EXPECT_EQ(g_Cursor.mInputLock, 0);
}

// No cell is put under the pointer, so the walk is steered by the pointer's offset from the screen
// centre, here 300 to the right. The target set beforehand shows that steering drops a walk to a
// point.
TEST_F(CursorTest, HoldingTheButtonOffTheFieldWalksTowardThePointer) {
    g_Cursor.mAppearance = 2;
    g_Cursor.mSetPosition(126.0f, 10.0f, 126.0f);
    g_Cursor.mWalkTargetX = g_Cursor.mWalkTargetZ = 300.0f;
    TheInput().mouseBits = 0x2;
    TheInput().mouseX = 480 + 300;
    TheInput().mouseY = 272;
    g_Cursor.mUpdate();
    // d = 0, c = 128 * 0.5 = 64: m = 4096 walks, running; c / 78 turned.
    EXPECT_NEAR(g_Cursor.mVel[0], 1.5f * 64.0f / 78.0f, 1e-4f);
    EXPECT_NEAR(g_Cursor.mVel[2], 0.0f, 1e-4f);
    EXPECT_EQ(g_Cursor.mWalkTargetX, -1.0f);
    // The pointer on the screen centre gives no direction at all.
    g_Cursor.mStopAll();
    // An offset of zero has no length to divide by, and a NaN here would spread into the position.
    TheInput().mouseX = 480;
    g_Cursor.mUpdate();
    EXPECT_EQ(g_Cursor.mVel[0], 0.0f);
    EXPECT_FALSE(std::isnan(g_Cursor.mVel[2]));
}

// A held direction button counts as walking before any velocity exists, and a velocity counts
// without a button. mStopWalking has to clear both the velocity and the motion code.
TEST_F(CursorTest, StoppingAndTheWalkingTest) {
    EXPECT_FALSE(g_Cursor.mIsWalking());
    Hold({3});
    EXPECT_TRUE(g_Cursor.mIsWalking());
    ReleaseButtons();
    g_Cursor.mVel[2] = 1.0f;
    EXPECT_TRUE(g_Cursor.mIsWalking());
    g_Cursor.mMotionCode = 1;
    g_Cursor.mStopWalking();
    EXPECT_FALSE(g_Cursor.mIsWalking());
    EXPECT_EQ(g_Cursor.mMotionCode, 0);
}

// The unit stands in cell (10, 10), whose centre is 126, and the cursor is placed beside it along
// x.
struct PushCase {
    const char* name;
    float cursorX, cursorY;
    float cursorVx;
    float unitVx;
    bool objectUnit;
    bool follows;
    bool inactive;
    // The unit touched, or -1 for none. A unit can be touched without the velocity changing.
    int32_t index;
    float vx;  // the cursor's velocity afterwards
};

// The unit's rim is at 126 + 6 = 132. A cursor at 129 gets velocity 3 to land on it, in place of
// its own 0.5. If the unit moves by 1 the rim will be at 133, so the push is 4. When both would
// end on the same point there is no direction to push in, as with 125 + 1 = 126, and the velocity
// stays as it was.
TEST_F(CursorTest, TheWalkerIsPushedOutOfUnits) {
    const std::vector<PushCase> cases = {
        {"inside and moving: pushed to the rim", 129.0f, 10.0f, 0.5f, 0.0f, false, false, false, 0, 3.0f},
        {"the unit moving pushes too", 129.0f, 10.0f, 0.0f, 1.0f, false, false, false, 0, 4.0f},
        {"right on the unit's point: touched, not pushed", 126.0f, 10.0f, 0.0f, 0.0f, false, false, false, 0, 0.0f},
        {"heading onto the unit's point: touched, not pushed", 125.0f, 10.0f, 1.0f, 0.0f, false, false, false, 0, 1.0f},
        {"the unit moving onto the cursor", 127.0f, 10.0f, 0.0f, 1.0f, false, false, false, 0, 0.0f},
        {"still: touched, not pushed", 129.0f, 10.0f, 0.0f, 0.0f, false, false, false, 0, 0.0f},
        {"between the rim and the next unit", 132.05f, 10.0f, 0.0f, 0.0f, false, false, false, 0, 0.0f},
        {"far", 140.0f, 10.0f, 0.5f, 0.0f, false, false, false, -1, 0.5f},
        {"a follower is no obstacle", 129.0f, 10.0f, 0.5f, 0.0f, false, true, false, -1, 0.5f},
        {"an inactive unit is no obstacle", 129.0f, 10.0f, 0.5f, 0.0f, false, false, true, -1, 0.5f},
        {"above an object unit", 129.0f, 40.0f, 0.5f, 0.0f, true, false, false, -1, 0.5f},
        {"beside an object unit", 129.0f, 10.0f, 0.5f, 0.0f, true, false, false, 0, 3.0f},
    };
    for (const PushCase& c : cases) {
        SCOPED_TRACE(c.name);
        stcCharaRecord* record = Record(0, c.objectUnit ? 5100 : 1010);
        clsCharacter* unit = Place(0, record, c.objectUnit ? 5100 : 1010, 10, 10);
        // The expected pushes are worked out from a width of 6, so with another width the rows
        // would mean nothing.
        ASSERT_EQ(unit->mClassWidth, 6.0f);
        unit->mVel[0] = c.unitVx;
        // Any unit will do as the target, since a row only needs the pointer to be set.
        unit->mFollowTarget = c.follows ? &g_BattleUnits[5] : nullptr;
        unit->mActive = c.inactive ? 0 : 1;
        g_Cursor.mStopAll();
        g_Cursor.mSetPosition(c.cursorX, c.cursorY, 126.0f);
        g_Cursor.mVel[0] = c.cursorVx;
        // Neither a unit's number here nor -1, so the call must have written the index itself.
        int32_t index = 99;
        g_Cursor.mPushOutOfUnits(&index);
        EXPECT_EQ(index, c.index);
        EXPECT_FALSE(std::isnan(g_Cursor.mVel[0]));
        EXPECT_NEAR(g_Cursor.mVel[0], c.vx, 1e-4f);
        // Cleared again so that the unit does not stay a follower after the last row.
        unit->mFollowTarget = nullptr;
        unit->mVel[0] = 0.0f;
    }
}

// One velocity, and at most one changed cell near the cursor, on otherwise flat ground.
struct EdgeCase {
    const char* name;
    float x, z;
    float vx, vz;
    int32_t cellX, cellZ;  // the cell made a wall (-1: none)
    // Smaller is higher, with the ground at 10; 0 stands for no ground at all.
    float height;          // its stand height
    uint8_t attr;
    float outVx, outVz;
};

// From ground 10, a height of -0.5 is a rise of 10.5 and blocks, while 0.5 is a rise of 9.5 and
// passes. Cell 10 ends at 132 and the next position is only 128, so being stopped there shows that
// the body's width counts and not just its centre. The axes are judged apart: on a diagonal past a
// wall in x, only x is stopped.
TEST_F(CursorTest, WallsAndDropsStopTheWalker) {
    const std::vector<EdgeCase> cases = {
        {"open ground", 126, 126, 2, 0, -1, -1, 0, 0, 2, 0},
        {"no ground ahead", 126, 126, 2, 0, 11, 10, 0.0f, 0, 0, 0},
        {"a marked cell ahead", 126, 126, 2, 0, 11, 10, 10.0f, 1, 0, 0},
        {"a wall more than 10 high", 126, 126, 2, 0, 11, 10, -0.5f, 0, 0, 0},
        {"a step of 10 is climbed", 126, 126, 2, 0, 11, 10, 0.5f, 0, 2, 0},
        {"a lower cell is no wall", 126, 126, 2, 0, 11, 10, 40.0f, 0, 2, 0},
        {"diagonal into a corner cell", 126, 126, 2, 2, 11, 11, 0.0f, 0, 0, 0},
        {"diagonal past a wall on one side", 126, 126, 2, 2, 11, 10, 0.0f, 0, 0, 2},
        {"straight ahead but the body's side clips", 128, 126, 0, 2, 11, 11, 0.0f, 0, 0, 0},
        {"straight ahead, side clear", 126, 126, 0, 2, 11, 11, 0.0f, 0, 0, 2},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The table's heights against a ground of 10, moved up by 100 (the
        // game's ground lies above 0); 0 stays no ground.
        terraintest::ResetFlatMap(80, 80);
        // Brings the ground back to one level, so that a wall from the row before is gone.
        ResetHeights(-90.0f);
        if (c.cellX >= 0) {
            SetCellHeight(c.cellX, c.cellZ, c.height != 0.0f ? c.height - 100.0f : 0.0f);
            g_HexMap.mSetCellAttr(c.cellX, c.cellZ, c.attr);
        }
        g_Cursor.mSetPosition(c.x, -90.0f, c.z);
        g_Cursor.mVel[0] = c.vx;
        g_Cursor.mVel[2] = c.vz;
        g_Cursor.mBlockAtEdges();
        EXPECT_EQ(g_Cursor.mVel[0], c.outVx);
        EXPECT_EQ(g_Cursor.mVel[2], c.outVz);
    }
}

// Heights grow downward, so a jump is a negative velocity. The facility adds 0.5, and level 600
// adds 0.06, or 0.12 together with the facility.
TEST_F(CursorTest, JumpsFromTheGroundAndLands) {
    struct Case {
        const char* name;
        int32_t facility;
        int16_t level;
        float expected;
    };
    const std::vector<Case> cases = {
        {"plain", 0, 1, -2.5f},
        {"the facility", 1, 1, -3.0f},
        {"level 600", 0, 600, -2.5f - 0.06f},
        {"both", 1, 600, -3.0f - 0.12f},
    };
    g_GameWork.rosterCount = 2;
    g_GameWork.roster[1].classId = 10;  // the lead class with nothing flagged
    // The records may already hold jumps, so the test compares the increase and not the total.
    const uint32_t jumps = gGetCursorJumpRecord();
    const int64_t jumpCopies = gGetCursorJumpCopyRecord();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Cursor.mStopAll();
        g_Cursor.mSetPosition(126.0f, 10.0f, 126.0f);
        // Equal to the cursor's own height, which puts it on the ground, where a jump may start.
        g_Cursor.mGroundY = 10.0f;
        // A value the jump has to clear, checked after the call.
        g_Cursor.mMoveStateWord = 0x0200;
        // The row before left the cursor in a jump, which would keep a new one from starting.
        g_Cursor.mJumpState = 0;
        // Facility 716 built on the base: its piece placed in the layout
        // (a piece that is only listed lifts nothing).
        g_GameWork.baseLayout.mClear();
        g_GameWork.baseLayout.pieceCount = 2;
        // Another piece that is placed in all rows, so the facility must be found by its id and
        // not by any piece being placed.
        g_GameWork.baseLayout.pieces[0].id = 715;
        g_GameWork.baseLayout.pieces[0].placed = 1;
        g_GameWork.baseLayout.pieces[1].id = 716;
        g_GameWork.baseLayout.pieces[1].placed = static_cast<uint8_t>(c.facility);
        g_GameWork.roster[1].level = c.level;
        SetButtons({}, {{g_CancelButton, 2}});
        g_Cursor.mUpdateJump();
        EXPECT_NEAR(g_Cursor.mVel[1], c.expected, 1e-5f);
        EXPECT_TRUE(g_Cursor.mIsJumping());
        EXPECT_EQ(g_Cursor.mMoveStateWord, 0u);
    }
    EXPECT_EQ(g_Cursor.mJumpCount, 4);
    EXPECT_EQ(gGetCursorJumpRecord(), jumps + 4) << "the play records count every jump";
    EXPECT_EQ(gGetCursorJumpCopyRecord(), jumpCopies + 4);

    // In the air no new jump starts.
    ReleaseButtons();
    // At -5 the cursor is 15 units above its ground of 10.
    g_Cursor.mSetPosition(126.0f, -5.0f, 126.0f);
    g_Cursor.mVel[1] = -1.0f;
    TheInput().mouseBits = 8192;
    g_Cursor.mUpdateJump();
    EXPECT_EQ(g_Cursor.mVel[1], -1.0f);
    EXPECT_EQ(g_Cursor.mJumpCount, 4);
    EXPECT_TRUE(g_Cursor.mIsJumping());

    // Back on the ground and not rising: landed.
    TheInput().mouseBits = 0;
    g_Cursor.mSetPosition(126.0f, 10.1f, 126.0f);
    // A positive velocity is downward, so the cursor is falling when it meets the ground at 10.1.
    g_Cursor.mVel[1] = 0.3f;
    g_Cursor.mUpdateJump();
    EXPECT_FALSE(g_Cursor.mIsJumping());
    EXPECT_EQ(g_Cursor.mWalkState, 1);
    g_GameWork.rosterCount = 0;
    g_GameWork.roster[1].classId = 0;
    g_GameWork.roster[1].level = 0;
    g_GameWork.baseLayout.mClear();
}

// Only the counter stops at 100; the jump itself still starts.
TEST_F(CursorTest, TheJumpCountStopsAtOneHundred) {
    g_Cursor.mJumpCount = 100;
    g_Cursor.mGroundY = g_Cursor.mPos[1] = 10.0f;
    SetButtons({}, {{g_CancelButton, 2}});
    g_Cursor.mUpdateJump();
    EXPECT_EQ(g_Cursor.mJumpCount, 100);
    EXPECT_TRUE(g_Cursor.mIsJumping());
}

}  // namespace
