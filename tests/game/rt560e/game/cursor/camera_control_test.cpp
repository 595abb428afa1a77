// Quarter turns of the camera, the three distance bands, the layout toggle
// and the view and the followers' places kept for the field.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/character/chara_record.h"
#include "game/rt560e/game/character/unit/chara_unit.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/character/unit/follower_positions.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/pause.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"

namespace {

using cursortest::TheInput;
using cursortest::Hold;
using cursortest::SetButtons;

constexpr float kPi = 3.14159265358979f;

// Runs the camera as the field does, one call of frame() per frame, on top of the cursor scene's
// input fakes.
class CameraControlTest : public cursortest::CursorScene {
protected:
    float yawDegrees() const { return g_GameCamera.mAngles[1] * 180.0f / kPi; }
    // The input is read before the step, so a turn takes its first 6 degrees in the very frame the
    // button is seen. Fifteen calls therefore complete a quarter turn.
    void frame() {
        gReadCameraRotateInput();
        gCameraRotateStep(&g_GameCamera);
    }
};

// A turn is fixed once it has begun: 15 steps of 6 degrees make 90, and input read meanwhile does
// not alter it.
TEST_F(CameraControlTest, ATurnRunsFifteenFramesOfSixDegrees) {
    g_GameCamera.mAngles[1] = 0.0f;
    Hold({13});
    std::vector<float> yaws;
    for (int32_t i = 0; i < 15; ++i) {
        frame();
        yaws.push_back(yawDegrees());
        if (i == 0) Hold({10});  // the other way while it runs: no change
    }
    for (int32_t i = 0; i < 15; ++i) EXPECT_NEAR(yaws[i], 6.0f * static_cast<float>(i + 1), 1e-3f) << i;
    EXPECT_FALSE(gIsCameraRotating());
    // Goal, final and current yaw must agree at the end; a goal left behind would make the camera
    // drift after the turn.
    EXPECT_NEAR(g_GameCamera.mAngleGoals[1], g_GameCamera.mAngles[1], 1e-6f) << "no easing after the turn";
    EXPECT_NEAR(g_GameCamera.mFinalAngles[1], g_GameCamera.mAngles[1], 1e-6f);
}

// With the button held, a new turn starts as soon as the last one ends. Six turns are 540 degrees,
// so the yaw passes the half circle on the way.
TEST_F(CameraControlTest, HoldingTheButtonTurnsInQuarterTurns) {
    g_GameCamera.mAngles[1] = 0.0f;
    Hold({13});
    // Between turns the yaw rests on a multiple of 90 degrees.
    for (int32_t turn = 1; turn <= 6; ++turn) {
        for (int32_t i = 0; i < 15; ++i) frame();
        // Folds the sum into -180 up to but not including 180. After turn 3, 270 + 180 = 450
        // leaves 90, and 90 - 180 gives -90.
        float expected = std::fmod(90.0f * static_cast<float>(turn) + 180.0f, 360.0f) - 180.0f;
        float got = yawDegrees();
        // 180 and -180 are the same direction. After turn 2 the yaw may be 180 where -180 is
        // expected, so it is moved by a full circle before the comparison.
        if (std::fabs(got - expected) > 180.0f) got += got < 0.0f ? 360.0f : -360.0f;
        EXPECT_NEAR(got, expected, 0.01f) << turn;
        EXPECT_LE(std::fabs(g_GameCamera.mAngles[1]), kPi + 1e-5f);
    }
}

TEST_F(CameraControlTest, TurnInputsAndWhatStopsThem) {
    struct Case {
        const char* name;
        std::vector<int32_t> held;
        uint32_t mouse;
        int32_t popups;
        float step;  // 0: no turn
        // The return value alone does not tell whether a turn began: 0 comes back both for a left
        // turn and for a mouse stopped by a popup, 1 both for a right turn and for the zoom
        // modifier. The step has to be looked at as well.
        int32_t result;
    };
    const std::vector<Case> cases = {
        {"button 13 turns left", {13}, 0, 0, kCameraTurnStep, 0},
        {"button 10 turns right", {10}, 0, 0, -kCameraTurnStep, 1},
        {"mouse left turn", {}, 0x8000, 0, kCameraTurnStep, 0},
        {"mouse right turn", {}, 0x20000, 0, -kCameraTurnStep, 1},
        {"a popup stops the mouse", {}, 0x8000, 1, 0.0f, 0},
        {"a popup does not stop the buttons", {10}, 0, 1, -kCameraTurnStep, 1},
        {"the zoom modifier turns nothing", {6, 13}, 0, 0, 0.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A turn still running from the previous case would make the reader ignore the new input.
        gResetCameraRotation();
        Hold({c.held.begin(), c.held.end()});
        TheInput().mouseBits = c.mouse;
        TheInput().popups = c.popups;
        EXPECT_EQ(gReadCameraRotateInput() != 0 ? 1 : 0, c.result);
        EXPECT_EQ(g_CameraTurnStep, c.step);
        EXPECT_EQ(g_CameraTurnFrames, c.step != 0.0f ? 15 : 0);
    }
}

TEST_F(CameraControlTest, NoTurnStepWhilePaused) {
    g_GameCamera.mAngles[1] = 0.0f;
    // The turn is set up directly, without any input, so the pause is the one thing that can hold
    // back the step. Both the frame count and the yaw must stay as they are.
    g_CameraTurnFrames = 15;
    g_CameraTurnStep = kCameraTurnStep;
    gSetGamePaused(1);
    gCameraRotateStep(&g_GameCamera);
    EXPECT_EQ(g_CameraTurnFrames, 15);
    EXPECT_EQ(g_GameCamera.mAngles[1], 0.0f);
}

// The yaw starts 0.05 below pi and one step adds about 0.105, which passes pi by about 0.055. A
// full circle is taken off, leaving about -pi + 0.055.
TEST_F(CameraControlTest, ATurnWrapsTheYawIntoHalfCircles) {
    g_GameCamera.mAngles[1] = kPi - 0.05f;
    g_CameraTurnFrames = 1;
    g_CameraTurnStep = kCameraTurnStep;
    gCameraRotateStep(&g_GameCamera);
    EXPECT_NEAR(g_GameCamera.mAngles[1], -kPi - 0.05f + kCameraTurnStep, 1e-5f);
}

// The bands start at 0, 1300 and 1900, and the pairs 1299 / 1300 and 1899 / 1900 pin the edges.
// The two nearer bands share a pitch of 30 degrees; the far one looks down at 56.
TEST_F(CameraControlTest, DistanceBands) {
    struct Case {
        int32_t value;
        int32_t distance;
        float pitch;
    };
    const std::vector<Case> cases = {{0, 800, 0.5235988f},     {1299, 800, 0.5235988f},   {1300, 1300, 0.5235988f},
                                     {1899, 1300, 0.5235988f}, {1900, 1900, 0.97738445f}, {9000, 1900, 0.97738445f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // 100 is the distance of no band, so each case is a real change. With 0 frames the new
        // distance and pitch must hold at once.
        g_GameCamera.mSetDistance(100.0f, 0.0f);
        g_CameraZoomFrames = 0;
        EXPECT_EQ(gSetCameraZoomBand(c.value, 0), 0);
        EXPECT_EQ(g_GameWork.g_CameraDistance, c.distance);
        EXPECT_NEAR(g_GameCamera.mAngles[0], c.pitch, 1e-6f);
        EXPECT_EQ(static_cast<int32_t>(g_GameCamera.mGetEasedDistance()), c.distance);
    }
}

TEST_F(CameraControlTest, TheSameBandChangesThePitchButStartsNoZoom) {
    g_GameCamera.mSetDistance(1300.0f, 0.0f);
    g_GameCamera.mSetAngles(0.1f, 0.0f, 0.0f, 0.0f);
    // 1500 falls into the band of 1300, where the camera already is. The call returns that
    // distance instead of 0 and starts no zoom, yet the pitch still gets its new goal.
    EXPECT_EQ(gSetCameraZoomBand(1500, 10), 1300);
    EXPECT_FALSE(gIsCameraZooming());
    EXPECT_NEAR(g_GameCamera.mAngleGoals[0], 0.5235988f, 1e-6f);
    EXPECT_EQ(gSetCameraZoomBand(1900, 10), 0);
    EXPECT_TRUE(gIsCameraZooming());
    EXPECT_EQ(g_CameraZoomFrames, 10);
}

// With button 6 held, 13 steps 800, 1900, 1300 and back to 800, while 10 goes round the other way.
// The two mouse masks step from 800 just as 13 and 10 do.
TEST_F(CameraControlTest, ZoomInputCyclesTheBands) {
    struct Case {
        std::vector<int32_t> held;
        int32_t pressed;  // newly pressed button, 0 none
        uint32_t mouse;
        int32_t from, to;
    };
    const std::vector<Case> cases = {
        {{6}, 13, 0, 800, 1900},   {{6}, 13, 0, 1300, 800},   {{6}, 13, 0, 1900, 1300},
        {{6}, 10, 0, 800, 1300},   {{6}, 10, 0, 1300, 1900},  {{6}, 10, 0, 1900, 800},
        {{}, 0, 0x800 | 0x4000, 800, 1900}, {{}, 0, 0x800 | 0x10000, 800, 1300},
        {{}, 13, 0, 800, 800},  // no modifier
        {{6}, 0, 0, 800, 800},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        // Input is ignored while a zoom runs, so the 10 frames started by the previous case have
        // to be removed.
        g_CameraZoomFrames = 0;
        g_GameWork.g_CameraDistance = static_cast<int16_t>(c.from);
        // The stored distance and the camera's own must agree at the start; otherwise a step could
        // look like a change to the band already reached.
        g_GameCamera.mSetDistance(static_cast<float>(c.from), 0.0f);
        // Zooming needs a new press, not a held button, so the pressed button is given in the
        // second list with state 2.
        if (c.pressed != 0) SetButtons({c.held.begin(), c.held.end()}, {{c.pressed, 2}});
        else Hold({c.held.begin(), c.held.end()});
        TheInput().mouseBits = c.mouse;
        gHandleCameraZoomInput();
        EXPECT_EQ(g_GameWork.g_CameraDistance, c.to);
        EXPECT_EQ(g_CameraZoomFrames, c.to != c.from ? 10 : 0);
    }
    // Nothing while a distance change runs.
    g_GameWork.g_CameraDistance = 800;
    g_CameraZoomFrames = 3;
    SetButtons({6}, {{13, 2}});
    gHandleCameraZoomInput();
    // With no zoom running, this press would have gone from 800 to 1900.
    EXPECT_EQ(g_GameWork.g_CameraDistance, 800);
}

// The faked press of button 15 is not used up by a call, so each call below counts as another
// press: nothing while the switch is 0, then 4 to 5 and back to 4.
TEST_F(CameraControlTest, TheLayoutToggleFlipsParityOnlyWhenSwitchedOn) {
    SetButtons({}, {{15, 2}});
    g_GameCamera.mLayoutValue = 4;
    gHandleCameraZoomInput();
    EXPECT_EQ(g_GameCamera.mLayoutValue, 4);
    g_GameCamera.mLayoutSwitch = 1;
    gHandleCameraZoomInput();
    EXPECT_EQ(g_GameCamera.mLayoutValue, 5);
    gHandleCameraZoomInput();
    EXPECT_EQ(g_GameCamera.mLayoutValue, 4);
}

// The yaw goes to the nearest multiple of 45 on either side of zero: 20 is closer to 0 and 30 to
// 45, 59 falls back to 45, and -179 becomes -180, not 180.
TEST_F(CameraControlTest, SavedYawRoundsToFortyFiveDegrees) {
    const std::vector<std::pair<float, int32_t>> cases = {{30.0f, 45}, {20.0f, 0},   {-30.0f, -45}, {0.0f, 0},
                                                          {44.0f, 45}, {59.0f, 45},  {90.0f, 90},   {125.0f, 135},
                                                          {-14.0f, 0}, {-179.0f, -180}};
    for (auto [yaw, saved] : cases) EXPECT_EQ(gRoundSavedYaw(yaw), saved) << yaw;
}

TEST_F(CameraControlTest, LeavingTheFieldKeepsTheViewAndTheCursor) {
    // A pitch of 0.53 radians is about 30.4 degrees and is stored as 30; the yaw of 35 is rounded
    // to 45.
    g_GameCamera.mSetAngles(0.53f, 35.0f * kPi / 180.0f, 0.0f, 0.0f);
    g_GameCamera.mSetDistance(1300.0f, 0.0f);
    g_Cursor.mSetPosition(100.7f, -20.2f, 50.9f);
    g_Cursor.mSetFacing(90);
    gSaveCameraState();
    EXPECT_EQ(g_GameWork.fieldState[0], 30);
    EXPECT_EQ(g_GameWork.fieldState[1], 45);
    EXPECT_EQ(g_GameWork.fieldState[2], 1300);

    // Flag 3413 selects a second set of three values, starting at index 6, so the view saved
    // before it stays intact.
    gPutGameFlag(3413, 1);
    g_GameCamera.mSetDistance(800.0f, 0.0f);
    gSaveCameraState();
    EXPECT_EQ(g_GameWork.fieldState[2], 1300) << "the base-field set stays";
    EXPECT_EQ(g_GameWork.fieldState[6], 30);
    EXPECT_EQ(g_GameWork.fieldState[7], 45);
    EXPECT_EQ(g_GameWork.fieldState[8], 800);
}

// Leaving the base field keeps where each listed follower stood, in the game
// work: the first active unit of that character gives the place of its
// list entry; an entry without a unit, or -1, keeps its place; the flagged
// modes store nothing.
TEST_F(CameraControlTest, LeavingTheFieldKeepsTheFollowersPlacesInTheGameWork) {
    static stcCharaRecord first, second, idle;
    first.charaNumber = 501;
    second.charaNumber = 502;
    // Shares its number with the second record. Its unit sits in the lower slot 3, so the search
    // would stop there if inactive units counted.
    idle.charaNumber = 502;
    const struct {
        int32_t slot;
        stcCharaRecord* record;
        bool active;
        float x, y, z;
    } units[] = {
        {3, &idle, false, 1.0f, 2.0f, 3.0f},   // the inactive unit is passed over
        {5, &second, true, 30.0f, -4.0f, 66.0f},
        {7, &first, true, 18.0f, -2.0f, 42.0f},
        {9, &first, true, 90.0f, -9.0f, 90.0f},  // a later unit of the same character
    };
    for (const auto& u : units) {
        clsCharacter& unit = g_BattleUnits[u.slot];
        unit.mRecord = u.record;
        unit.mActive = u.active ? 1 : 0;
        unit.mSetPosition(u.x, u.y, u.z);
    }
    int32_t keptFollowers[kSavedFollowerPlaces];
    // The follower list belongs to the global game work; it is kept here and put back at the end.
    std::memcpy(keptFollowers, g_GameWork.followers, sizeof keptFollowers);
    for (int32_t& number : g_GameWork.followers) number = -1;
    g_GameWork.followers[0] = 501;
    g_GameWork.followers[1] = 502;
    g_GameWork.followers[2] = 503;  // no unit
    stcSavedFollowerPositions& saved = gSavedFollowerPositions();
    saved = stcSavedFollowerPositions{};
    // These marks sit in the entries for character 503, who has no unit, and for -1. They must
    // survive the save, which shows that such entries are not overwritten with zeros.
    saved.mPlaces[2][0] = 5.0f;
    saved.mPlaces[3][2] = 7.0f;

    gPutGameFlag(3416, 1);
    gSaveCameraState();
    EXPECT_EQ(saved.mPlaces[0][0], 0.0f) << "flag 3416 stores nothing";
    gPutGameFlag(3416, 0);
    gSaveCameraState();
    // Character 501 gets the place of slot 7, not that of slot 9, because the first active unit
    // wins.
    const float expected[4][3] = {{18.0f, -2.0f, 42.0f}, {30.0f, -4.0f, 66.0f}, {5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 7.0f}};
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t axis = 0; axis < 3; ++axis) EXPECT_EQ(saved.mPlaces[i][axis], expected[i][axis]) << i << "/" << axis;
    // The places are game-work bytes: a copy of the work carries them.
    float x = 0.0f;
    // A place is three floats of 4 bytes, so 12 bytes past the start lies the x of the second
    // entry, the 30 of character 502.
    std::memcpy(&x, g_GameWork.reserveA + kFollowerPositionsAt + 12, sizeof x);
    EXPECT_EQ(x, 30.0f);

    saved = stcSavedFollowerPositions{};
    std::memcpy(g_GameWork.followers, keptFollowers, sizeof keptFollowers);
    for (const auto& u : units) {
        // The units point at records of this test, so they are detached and made inactive before
        // others use the slots.
        g_BattleUnits[u.slot].mRecord = nullptr;
        g_BattleUnits[u.slot].mActive = 0;
    }
}

}  // namespace
