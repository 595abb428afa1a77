// Group 0x5a: the map cursor shown, moved and turned by scripts, its place
// kept in the game work and brought back with the camera when a scene
// hands the map back.

#include <cstdint>

#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/unit/unit_lookups.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/rules/game/game_lookups.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/field/cells/cell_grid.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/rules/gamefuncs/starting_roster.h"
#include "game/rt560e/field/hexmap/hexmap.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/flows/script/script_decoder.h"
#include "game/rt560e/flows/script/script_position.h"
#include "game/rt560e/commands/stage/stage_handlers.h"
#include "game/rt560e/kit/system/game_camera.h"

namespace Script {
namespace StageHandlers {

namespace {

constexpr float kCurPi = 3.1415927f;
// While this flag is set, CursorKeep also keeps the hex map's state, CursorKeepStart records a
// start point, and CursorBringBack takes its position from the alternative field position.
constexpr int32_t kFlagSecondScene = 3413;

float CurRadians(int32_t degrees) { return static_cast<float>(degrees) * kCurPi / 180.0f; }

// Moves the cursor and its ground height together. The ground height has to match, since
// CursorBringBack can aim the camera at mGroundY instead of the position's own y.
void CurPlace(float x, float y, float z) {
    g_Cursor.mSetPosition(x, y, z);
    g_Cursor.mGroundY = y;
}

// A pending return point: the unit's position less 5 on x and z, truncated.
void CurTakeUnitPoint(int32_t index, stcFieldPosition* kept) {
    const clsCharacter* unit = gGetBattleUnit(index);
    // With no such unit the kept position stays as the caller filled it, so the base field
    // position is used instead.
    if (unit == nullptr) return;
    // For example, a unit at x 66.9 gives 61.9 and is kept as 61. The facing is not touched and
    // remains that of the base position.
    kept->mX = static_cast<int16_t>(unit->mPos[0] - 5.0f);
    kept->mY = static_cast<int16_t>(unit->mPos[1]);
    kept->mZ = static_cast<int16_t>(unit->mPos[2] - 5.0f);
}

}  // namespace

// Selector 0 switches both the cursor and the editor marker, 1 the cursor alone, 2 the marker
// alone; other values do nothing. The cursor gets a plain 0 or 1, the marker the operand as it
// came.
int32_t CursorShow(D*, C*, unsigned char which, signed char show) {
    const uint8_t on = show != 0 ? 1 : 0;
    if (which == 0 || which == 1) g_Cursor.mSetVisibleQuiet(on);
    if (which == 0 || which == 2) gSetEditorMarker(show);
    return 1;
}

// The unnamed operand is not used, but it has to stay in the parameter list to match the command's
// operand types.
int32_t CursorMove(D*, C* c, unsigned char, short target, short x, short z, short frames) {
    float v[4] = {static_cast<float>(x) / 10.0f, 0.0f, static_cast<float>(z) / 10.0f, 1.0f};
    gResolveScriptPosition(c->mWork, target, v);
    // The height comes from the ground under the resolved x and z; the y left in the array is
    // ignored.
    g_Cursor.mMoveTo(v[0], gGetStandHeight(v[0], v[2]), v[2], static_cast<float>(frames));
    // Read back from the cursor after the move call, not taken from the height passed to it.
    g_Cursor.mGroundY = g_Cursor.mPos[1];
    return 1;
}

int32_t CursorKeep(D*, C*) {
    // Coordinates are cut to whole units on the way into the game work, so a cursor at 61.9 is
    // kept at 61.
    gSetFieldPosition(static_cast<int16_t>(g_Cursor.mPos[0]), static_cast<int16_t>(g_Cursor.mPos[1]),
                      static_cast<int16_t>(g_Cursor.mPos[2]), g_Cursor.mFacing);
    if (gCheckGameFlag(kFlagSecondScene) != 0) g_HexMap.mKeepState();
    return 1;
}

// Puts the cursor back in one of three ways, tested in this order: the second scene places the
// cursor only; flag 3415 leaves the cursor where it is and aims the camera at it; otherwise both
// cursor and camera are restored. The later cases are not reached once an earlier one applies.
int32_t CursorBringBack(D*, C*) {
    const stcFieldPosition first = gGetBaseFieldPosition();
    if (gCheckGameFlag(kFlagSecondScene) != 0) {
        const stcFieldPosition second = gGetAltFieldPosition();
        const float x = second.mX, z = second.mZ;
        // Only x and z are taken from the alternative position; the height is worked out again
        // from the map. The facing still comes from the base position.
        CurPlace(x, gGetStandHeight(x, z), z);
        g_Cursor.mSetFacing(first.mFacing);
        return 1;
    }
    if (gCheckGameFlag(3415) != 0) {
        const int16_t* slot = g_GameWork.baseFieldPos;
        // Target and angles are set at once, and the camera distance is left as it is.
        g_GameCamera.mSetTarget(g_Cursor.mPos[0], g_Cursor.mGroundY, g_Cursor.mPos[2], 0.0f);
        g_GameCamera.mSetAngles(CurRadians(slot[0]), CurRadians(slot[1]), 0.0f, 0.0f);
        return 1;
    }
    // Done before the cell's stand height is read further down.
    gBuildCellHeightGrid(false);
    stcFieldPosition kept = first;
    // Each of these flags asks once for a return to a unit's position and is cleared when used.
    // Only the first that applies is handled, so a second one stays set for a later call. Flag
    // 3414 drops the request of 3798 without moving the point, while flag 1400 leaves 3790
    // pending.
    if (gCheckGameFlag(3798) != 0) {
        if (gCheckGameFlag(3414) == 0) CurTakeUnitPoint(61, &kept);
        gClearGameFlag(3798);
    } else if (gCheckGameFlag(3792) != 0) {
        CurTakeUnitPoint(12, &kept);
        gClearGameFlag(3792);
    } else if (gCheckGameFlag(1400) == 0 && gCheckGameFlag(3790) != 0) {
        CurTakeUnitPoint(17, &kept);
        gClearGameFlag(3790);
    }
    float y = kept.mY;
    // Map units become cell numbers by whole division by 12: x 61 and z 30 fall in cell 5, 2.
    const float cellHeight = gGetCellStandHeight(kept.mX / 12, kept.mZ / 12);
    // The cell's height is only an upper limit: a kept height of 20 over a cell at 12 becomes 12,
    // but a kept 8 stays 8.
    if (y > cellHeight) y = cellHeight;
    CurPlace(kept.mX, y, kept.mZ);
    g_Cursor.mSetFacing(kept.mFacing);
    const int16_t* slot = &g_GameWork.fieldState[0];
    // The slot holds pitch, yaw and distance. The stored distance is brought back along with the
    // camera's own, so that the two agree.
    g_GameWork.g_CameraDistance = slot[2];
    g_GameCamera.mSetTarget(g_Cursor.mPos[0], g_Cursor.mPos[1], g_Cursor.mPos[2], 0.0f);
    g_GameCamera.mSetAngles(CurRadians(slot[0]), CurRadians(slot[1]), 0.0f, 0.0f);
    // Must follow the new angles, because units and event actors turn to face the camera as it
    // then stands.
    gRefreshUnitMotions();
    gRefreshEventActorMotions();
    g_GameCamera.mSetDistance(static_cast<float>(slot[2]), 0.0f);
    return 1;
}

int32_t CursorKeepStart(D*, C*) {
    if (gCheckGameFlag(kFlagSecondScene) == 0) return 1;
    // These two entries lie beyond the three that CameraRestore reads, so that saved camera is not
    // disturbed.
    g_GameWork.fieldState[7] = -45;
    g_GameWork.fieldState[8] = g_GameWork.g_CameraDistance;
    // Adds half of a 12-unit cell, which turns a start of 60 into 66, the middle of the cell that
    // begins there.
    const float x = g_MapGimmicks.mStart.mX + 6.0f;
    const float z = g_MapGimmicks.mStart.mZ + 6.0f;
    gSetAltFieldPoint(static_cast<int16_t>(x), static_cast<int16_t>(gGetStandHeight(x, z)), static_cast<int16_t>(z));
    return 1;
}

int32_t CursorFacing(D*, C*, short angle) {
    g_Cursor.mSetFacing(angle);
    return 1;
}

}  // namespace StageHandlers
}  // namespace Script
