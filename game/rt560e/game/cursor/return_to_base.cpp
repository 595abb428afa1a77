#include "game/rt560e/game/cursor/return_to_base.h"

#include <cstddef>
#include <cstdint>

#include "game/rt560e/game/bg/bg.h"
#include "game/rt560e/game/cursor/camera_control.h"
#include "game/rt560e/game/cursor/cursor.h"
#include "game/rt560e/game/game/frame_display.h"
#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_lookups.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/gamefuncs/class_unlocks.h"
#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/gamefuncs/starting_roster.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/system/game_camera.h"
#include "game/rt560e/system/window_kit.h"

namespace {

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
constexpr int16_t kBaseCameraDistance = 1300;
// Two game-work bytes the return sets, by their image offsets (inside
// blocks the game work leaves unnamed).
constexpr size_t kByte1505531 = 1505531;
constexpr size_t kByte1506113 = 1506113;

void StoreByte(size_t offset, uint8_t value) { reinterpret_cast<uint8_t*>(&g_GameWork)[offset] = value; }

}  // namespace

void gReturnToBaseSetup() {
    g_GameCamera.mApply();
    g_GameCamera.mReset();
    g_Bg.mMode = 0;
    gSetPartyLimits();
    gPutGameFlag(2246, 0);
    g_MapGimmicks.mClear();
    gBgSetGradientForMap();

    g_GameWork.g_MapType = 0;
    StoreByte(kByte1505531, 0);
    StoreByte(kByte1506113, 1);

    const stcFieldPosition saved = gGetBaseFieldPosition();
    g_Cursor.mSetFacing(saved.mFacing);
    // Integer cells, as the slot's words are; a y below the cell's standing
    // height (y grows downward) comes up to it.
    const float stand = gGetCellStandHeight(saved.mX / 12, saved.mZ / 12);
    float y = saved.mY;
    if (y > stand) y = stand;
    g_Cursor.mSetPosition(saved.mX, y, saved.mZ);

    g_GameWork.g_CameraDistance = kBaseCameraDistance;
    const int16_t* view = g_GameWork.fieldState;  // pitch, yaw, distance
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], g_Cursor.mPos[1], g_Cursor.mPos[2], 0.0f);
    g_GameCamera.mSetAngles(view[0] * kDegreesToRadians, view[1] * kDegreesToRadians, 0.0f, 0.0f);
    g_GameCamera.mSetDistance(view[2], 0.0f);

    gSetEditorMarker(0);
    gResetCameraRotation();
    gResetScreenColourState();
    gSetWindowSkin(0);
    gPutGameFlag(1998, 0);
    gPutGameFlag(1999, 0);
}
