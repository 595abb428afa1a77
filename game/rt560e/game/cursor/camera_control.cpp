/*
 * Turns buttons and mouse bits into camera turns and zooms, and stores the camera's pose in the
 * game work. Input handling only arms a movement: it sets a step or an eased goal together with a
 * frame counter, and gCameraRotateStep then counts the frames down and applies the turn. While a
 * counter is above zero, further input of that kind is ignored, so a movement runs to its end
 * before the next one starts.
 */
#include "game/rt560e/game/cursor/camera_control.h"

#include <cmath>

#include "game/rt560e/game/character/unit/follower_slots.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/cursor/cursor_input.h"
#include "game/rt560e/game/cursor/cursor_services.h"
#include "game/rt560e/game/character/unit/follower_positions.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/system/game_buttons.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/pause.h"

int32_t g_CameraTurnFrames = 0;
float g_CameraTurnStep = 0.0f;
int32_t g_CameraZoomFrames = 0;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kMouseZoomModifier = 0x800, kMouseZoomIn = 0x4000, kMouseZoomOut = 0x10000,
                   kMouseTurnLeft = 0x8000, kMouseTurnRight = 0x20000;

struct stcBand {
    int32_t distance;
    float pitch;
};
// Each distance from band 1 up is also the lower limit that gCameraZoomBandOf tests, so the two
// must change together.
constexpr stcBand kBands[3] = {{800, 0.5235988f}, {1300, 0.5235988f}, {1900, 0.97738445f}};

const stcCursorServices& Sv() { return gCursorServices(); }

// The camera's mouse bits count only while nothing pops up over the field.
bool MouseBit(uint32_t bit) { return Sv().mOpenPopups() == 0 && Sv().mMouseButtons(bit); }

}  // namespace

void gResetCameraRotation() {
    g_CameraTurnFrames = 0;
    g_CameraTurnStep = 0.0f;
    g_CameraZoomFrames = 0;
}

bool gIsCameraRotating() { return g_CameraTurnFrames != 0; }
bool gIsCameraZooming() { return g_CameraZoomFrames != 0; }

int32_t gCameraZoomBandOf(int32_t distance) {
    if (distance < 1300) return 0;
    if (distance < 1900) return 1;
    return 2;
}

// Snaps the distance to its band, so 1500 becomes 1300, and eases pitch and distance over the
// given frames. The pitch is set even when the distance already matches; in that case no zoom
// counter starts and the current distance is returned instead of 0.
int32_t gSetCameraZoomBand(int32_t distance, int32_t frames) {
    const stcBand& band = kBands[gCameraZoomBandOf(distance)];
    g_GameWork.g_CameraDistance = static_cast<int16_t>(band.distance);
    g_GameCamera.mSetAngles(band.pitch, g_GameCamera.mAngles[1], g_GameCamera.mAngles[2], static_cast<float>(frames));
    const int32_t current = static_cast<int32_t>(g_GameCamera.mGetEasedDistance());
    if (current == g_GameWork.g_CameraDistance) return current;
    g_GameCamera.mSetDistance(static_cast<float>(g_GameWork.g_CameraDistance), static_cast<float>(frames));
    g_CameraZoomFrames = frames;
    return 0;
}

void gHandleCameraZoomInput() {
    if (g_CameraZoomFrames == 0 && (gIsButtonHeldRaw(6, 0) || Sv().mMouseButtons(kMouseZoomModifier))) {
        // Both tables are indexed by the current band and wrap around: closer than 800 jumps to
        // 1900, and farther than 1900 returns to 800.
        static const int32_t kCloser[3] = {1900, 800, 1300};
        static const int32_t kFarther[3] = {1300, 1900, 800};
        const int32_t band = gCameraZoomBandOf(g_GameWork.g_CameraDistance);
        int32_t next = 0;
        if (gCursorButtonPressed(13, false) == 2 || MouseBit(kMouseZoomIn)) next = kCloser[band];
        else if (gCursorButtonPressed(10, false) == 2 || MouseBit(kMouseZoomOut)) next = kFarther[band];
        if (next != 0) gSetCameraZoomBand(next, 10);
    }
    if (gCursorButtonPressed(15, false) == 2 && g_GameCamera.mLayoutSwitch == 1) {
        if ((g_GameCamera.mLayoutValue & 1) == 0) ++g_GameCamera.mLayoutValue;
        else --g_GameCamera.mLayoutValue;
    }
}

int32_t gReadCameraRotateInput() {
    gHandleCameraZoomInput();
    // Button 6 makes 13 and 10 zoom keys, so the turn code below must not see them while it is
    // held.
    if (gIsButtonHeldRaw(6, 0)) return 1;
    if (gIsButtonHeldRaw(13, 0) || MouseBit(kMouseTurnLeft)) {
        if (g_CameraTurnFrames == 0) {
            g_CameraTurnStep = kCameraTurnStep;
            g_CameraTurnFrames = kCameraTurnFrames;
        }
    }
    const bool right = gIsButtonHeldRaw(10, 0) || MouseBit(kMouseTurnRight);
    // A left turn armed above has already made the counter non-zero, so left wins when both sides
    // are held.
    if (right && g_CameraTurnFrames == 0) {
        g_CameraTurnStep = -kCameraTurnStep;
        g_CameraTurnFrames = kCameraTurnFrames;
    }
    return right ? 1 : 0;
}

void gCameraRotateStep(clsGameCamera* camera) {
    if (gIsGamePaused()) return;
    if (g_CameraTurnFrames > 0) {
        --g_CameraTurnFrames;
        float yaw = camera->mAngles[1] + g_CameraTurnStep;
        if (yaw > kPi) yaw -= 2.0f * kPi;
        else if (yaw < -kPi) yaw += 2.0f * kPi;
        // All three yaw copies, so the camera does not ease the turn again.
        camera->mAngles[1] = camera->mAngleGoals[1] = camera->mFinalAngles[1] = yaw;
    }
    if (g_CameraZoomFrames > 0) --g_CameraZoomFrames;
}

// Truncates to 15-degree units, then moves on to the next multiple of 45 only when two units
// remain. So 29 gives 0, 30 gives 45, 80 gives 90 and -35 gives -45: the switch comes 30 degrees
// past a multiple, not at the midpoint.
int32_t gRoundSavedYaw(float yawDegrees) {
    const int32_t a = static_cast<int32_t>(yawDegrees / 15.0f);
    int32_t yaw = 45 * (a / 3);
    if (std::abs(a) % 3 == 2) yaw += a > 0 ? 45 : -45;
    return yaw;
}

int32_t gSaveCameraState() {
    const int32_t yaw = gRoundSavedYaw(g_GameCamera.mAngles[1] * 180.0f / kPi);
    const int32_t pitch = static_cast<int32_t>(g_GameCamera.mAngles[0] * 180.0f / kPi);
    const int32_t distance = static_cast<int32_t>(g_GameCamera.mGetEasedDistance());
    // Flag 3413 selects a second triple at index 6, so the two states do not overwrite each other.
    int16_t* triple = gCheckGameFlag(3413) != 0 ? &g_GameWork.fieldState[6] : &g_GameWork.fieldState[0];
    triple[0] = static_cast<int16_t>(pitch);
    triple[1] = static_cast<int16_t>(yaw);
    triple[2] = static_cast<int16_t>(distance);
    if (gCheckGameFlag(3413) == 0 && gCheckGameFlag(3416) == 0) gSaveFollowerPositions();
    g_FollowerSlots.mUpdate();
    return gSetFieldPosition(static_cast<int16_t>(g_Cursor.mPos[0]), static_cast<int16_t>(g_Cursor.mPos[1]),
                             static_cast<int16_t>(g_Cursor.mPos[2]), g_Cursor.mFacing);
}

// Unlike gSaveCameraState, this stores the requested band distance rather than the eased one, so a
// save in the middle of a zoom keeps its goal.
void gSaveCameraStateB() {
    int16_t* slot = g_GameWork.baseFieldPos;
    slot[0] = static_cast<int16_t>(static_cast<int32_t>(g_GameCamera.mAngles[0] * 180.0f / kPi));
    slot[1] = static_cast<int16_t>(gRoundSavedYaw(g_GameCamera.mAngles[1] * 180.0f / kPi));
    slot[2] = g_GameWork.g_CameraDistance;
    slot[3] = static_cast<int16_t>(g_GameCamera.mTarget[0]);
    slot[4] = static_cast<int16_t>(g_GameCamera.mTarget[2]);
}
