// The return to the base: the cursor and the camera taken from the saved
// cursor slot, and the field's state reset around them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/return_to_base.h"
#include "game/rt560e/game/game/frame_display.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/cell_grid.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/window_kit.h"
#include "tests/game/rt560e/game/cursor/cursor_scene.h"

namespace {

// Degrees to radians: the saved slot holds whole degrees, while the camera takes and returns
// radians.
constexpr float kRadian = 3.14159265358979f / 180.0f;

// Reaches work fields by byte offset from the start of g_GameWork. Nothing checks the offset, so
// it must lie inside the structure.
uint8_t& WorkByte(size_t offset) { return reinterpret_cast<uint8_t*>(&g_GameWork)[offset]; }
// Copies the two bytes with memcpy, so the write depends neither on the alignment of the offset
// nor on an int16_t object being declared there.
void SetWorkWord(size_t offset, int16_t v) { std::memcpy(&WorkByte(offset), &v, sizeof v); }

// SetUp gives the state values that differ from those expected after the return. A field that the
// return fails to reset therefore shows up as a failed check instead of passing by chance.
class ReturnToBaseTest : public cursortest::CursorScene {
protected:
    void SetUp() override {
        CursorScene::SetUp();
        g_Cursor.mInit();
        // What a screen away from the base leaves behind.
        g_GameWork.g_MapType = 3;
        WorkByte(1505531) = 7;
        WorkByte(1506113) = 0;
        g_GameWork.g_CameraDistance = 800;
        for (int32_t flag : {2246, 1998, 1999}) gPutGameFlag(flag, 1);
        gSetEditorMarker(5);
        gSetWindowSkin(1);
        g_Bg.mMode = 3;
        g_MapGimmicks.mStart = {12.0f, 24.0f, 1};
        // Leaves a camera turn and a zoom under way, so the return has to stop both; otherwise
        // they would go on moving the camera it has just placed.
        g_CameraTurnFrames = 7;
        g_CameraTurnStep = kCameraTurnStep;
        g_CameraZoomFrames = 4;
        // The last argument of 0 applies each camera value at once, so no easing from the set-up
        // is still running when the return is called.
        g_GameCamera.mSetTarget(1.0f, 2.0f, 3.0f, 0.0f);
        g_GameCamera.mSetAngles(0.1f, 0.2f, 0.3f, 0.0f);
        g_GameCamera.mSetDistance(700.0f, 0.0f);
    }
    // Puts back global state that SetUp changed, which matters when a test stops before the return
    // has reset it.
    void TearDown() override {
        gSetEditorMarker(0);
        gSetWindowSkin(0);
        g_MapGimmicks.mClear();
        CursorScene::TearDown();
    }
};

TEST_F(ReturnToBaseTest, PlacesCursorAndCameraFromTheSavedSlotAndResetsTheField) {
    // pitch 40, yaw -90, distance 1900, x 234, z 456, facing 90; y 25 lies
    // below the cell's standing height of 4 (y grows downward).
    const int16_t slot[6] = {40, -90, 1900, 234, 456, 90};
    // The height is not among these six values; it is a separate word, written on the next line.
    for (int32_t i = 0; i < 6; ++i) g_GameWork.fieldState[i] = slot[i];
    SetWorkWord(1506114, 25);
    // Integer division gives the cell under the saved position: 234 / 12 is 19 and 456 / 12 is 38.
    gSetCellStandHeight(234 / 12, 456 / 12, 4.0f);
    // A screen's colour and lighting left tinted, and its screen state.
    for (float& factor : g_FrameDisplayValues.mFactors) factor = 0.5f;
    for (int32_t& offset : g_FrameDisplayValues.mValues) offset = 7;
    g_ScreenStateWord = 3;

    gReturnToBaseSetup();

    for (float factor : g_FrameDisplayValues.mFactors) EXPECT_FLOAT_EQ(factor, 1.0f);
    for (int32_t offset : g_FrameDisplayValues.mValues) EXPECT_EQ(offset, 0);
    EXPECT_EQ(g_ScreenStateWord, 10001);

    EXPECT_FLOAT_EQ(g_Cursor.mPos[0], 234.0f);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[1], 4.0f) << "y comes up to the cell's standing height";
    EXPECT_FLOAT_EQ(g_Cursor.mPos[2], 456.0f);
    EXPECT_EQ(g_Cursor.mFacing, 90);

    float target[3], angles[3];
    g_GameCamera.mGetTarget(target);
    g_GameCamera.mGetAngles(angles);
    EXPECT_FLOAT_EQ(target[0], 234.0f);
    // The camera looks at the cursor's corrected height of 4, not at the saved 25.
    EXPECT_FLOAT_EQ(target[1], 4.0f);
    EXPECT_FLOAT_EQ(target[2], 456.0f);
    // The saved 40 degrees come back as about 0.698 radians, and the yaw of -90 as about -1.571.
    EXPECT_NEAR(angles[0], 40.0f * kRadian, 1e-5f);
    EXPECT_NEAR(angles[1], -90.0f * kRadian, 1e-5f);
    EXPECT_NEAR(angles[2], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(g_GameCamera.mGetEasedDistance(), 1900.0f) << "at once, no easing";

    // This work value is reset to a fixed 1300 and is separate from the camera's own distance,
    // which took the saved 1900 just above.
    EXPECT_EQ(g_GameWork.g_CameraDistance, 1300);
    EXPECT_EQ(g_GameWork.g_MapType, 0);
    EXPECT_EQ(WorkByte(1505531), 0);
    EXPECT_EQ(WorkByte(1506113), 1);
    for (int32_t flag : {2246, 1998, 1999}) EXPECT_EQ(gCheckGameFlag(flag), 0) << flag;
    EXPECT_EQ(gGetEditorMarker(), 0);
    EXPECT_EQ(gGetWindowSkin(), 0);
    EXPECT_EQ(g_Bg.mMode, 0);
    EXPECT_EQ(g_MapGimmicks.mStart.mPresent, 0);
    EXPECT_FALSE(gIsCameraRotating());
    EXPECT_FALSE(gIsCameraZooming());
}

// The opposite case to the height correction above: -69 is less than the standing height of 4, so
// the saved position is already above the ground and must not be pulled down to it.
TEST_F(ReturnToBaseTest, AYAboveTheGroundStays) {
    g_GameWork.fieldState[3] = 100;
    g_GameWork.fieldState[4] = 50;
    SetWorkWord(1506114, -69);
    // The saved position 100, 50 lies in cell 8, 4.
    gSetCellStandHeight(100 / 12, 50 / 12, 4.0f);
    gReturnToBaseSetup();
    EXPECT_FLOAT_EQ(g_Cursor.mPos[1], -69.0f);
}

TEST_F(ReturnToBaseTest, ReturnsToWhatTheSavedViewKept) {
    // The field keeps its view on leaving; the return puts it back.
    g_Cursor.mSetPosition(150.0f, 10.0f, 90.0f);
    g_Cursor.mSetFacing(180);
    g_GameCamera.mSetAngles(30.0f * kRadian, 45.0f * kRadian, 0.0f, 0.0f);
    g_GameCamera.mSetDistance(1900.0f, 0.0f);
    // Writes the cursor and camera into the slot that the return reads. It must run after the view
    // is set and before it is disturbed below.
    gSaveCameraState();

    // Overwrites the live cursor and camera, so the checks can pass only if the values come back
    // out of the saved slot.
    g_Cursor.mSetPosition(0.0f, 0.0f, 0.0f);
    g_Cursor.mSetFacing(0);
    g_GameCamera.mSetAngles(0.1f, 0.2f, 0.3f, 0.0f);
    g_GameCamera.mSetDistance(700.0f, 0.0f);
    gReturnToBaseSetup();

    EXPECT_FLOAT_EQ(g_Cursor.mPos[0], 150.0f);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[1], 10.0f);
    EXPECT_FLOAT_EQ(g_Cursor.mPos[2], 90.0f);
    EXPECT_EQ(g_Cursor.mFacing, 180);
    float angles[3];
    g_GameCamera.mGetAngles(angles);
    // The angles chosen are whole degrees, as the slot holds them, so 30 and 45 survive the way
    // there and back within the tolerance.
    EXPECT_NEAR(angles[0], 30.0f * kRadian, 1e-5f);
    EXPECT_NEAR(angles[1], 45.0f * kRadian, 1e-5f);
    EXPECT_FLOAT_EQ(g_GameCamera.mGetEasedDistance(), 1900.0f);
}

}  // namespace
