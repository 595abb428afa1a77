// Group 0x32: the game camera driven by scripts. Angles arrive in whole
// degrees, positions and rates in tenths; the camera's own update runs the
// changes that take frames.

#include "game/rt560e/field/unit/unit_lookups.h"
#include "game/rt560e/field/cursor/camera_control.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/flows/script/script_actors.h"
#include "game/rt560e/flows/script/script_decoder.h"
#include "game/rt560e/flows/script/script_position.h"
#include "game/rt560e/commands/stage/stage_handlers.h"
#include "game/rt560e/kit/system/game_camera.h"

namespace Script {
namespace StageHandlers {

namespace {

// Single-precision pi, used for both directions of the degree and radian conversions below.
constexpr float kCamPi = 3.1415927f;
// What a lens operand of 0 stands for; CamLens is the one place that puts it in.
constexpr int32_t kDefaultLens = 5120;
// Indices into the decoder's mMirror switches. The first decides the sign of yaw and roll in
// CamTurn, the second the sign of x in CamTargetPoint, so a script can set one without the other.
constexpr int32_t kCameraMirror = 0;
constexpr int32_t kTargetMirror = 1;

// Takes whole degrees only: 30 gives about 0.5236. CameraSetAnglesEased needs fractions of a
// degree and so does its sums in degrees instead.
float CamRadians(int32_t degrees) { return static_cast<float>(degrees) * kCamPi / 180.0f; }

// A rate operand in tenths of a percent as the fraction the camera takes.
float CamRate(short rate) { return static_cast<float>(rate) / 10.0f / 100.0f; }

// Yaw and roll turn against the operand's sign unless the camera mirror
// switch is set.
int32_t CamTurn(const D* d, int32_t value) { return d->mMirror[kCameraMirror] != 0 ? value : -value; }

// Units and event actors face the camera anew after an immediate turn.
void CamRefreshAfter(short frames) {
    // A turn spread over frames has not happened yet when the handler returns, so there is no new
    // view to face at this point.
    if (frames != 0) return;
    gRefreshUnitMotions();
    gRefreshEventActorMotions();
}

// Turns a target id and an offset in tenths into the point the camera looks at; an x of 125
// becomes 12.5. The array goes to gResolveScriptPosition with the offset already in it, and the
// callers read the point from the same array afterwards.
void CamTargetPoint(D* d, C* c, short target, short x, short y, short z, float out[4]) {
    out[0] = static_cast<float>(x) / 10.0f;
    out[1] = static_cast<float>(y) / 10.0f;
    out[2] = static_cast<float>(z) / 10.0f;
    out[3] = 1.0f;
    // The mirror has to come before the position is resolved: it flips the script's own x operand,
    // not the finished map position.
    if (d->mMirror[kTargetMirror] != 0) out[0] = -out[0];
    gResolveScriptPosition(c->mWork, target, out);
}

// An operand of 0 means the distance stored in the game work, so a script cannot ask for a
// distance of 0 itself. Unlike positions, distances are not divided by 10.
float CamDistance(short distance) {
    return static_cast<float>(distance == 0 ? g_GameWork.g_CameraDistance : distance);
}

// The lens operand goes through unscaled; 0 picks the default, so 0 never reaches the camera as a
// lens value.
float CamLens(short lens) { return static_cast<float>(lens == 0 ? kDefaultLens : lens); }

// The ids CameraFollow resolves through the script context instead of using them as a unit index.
// Both ends of each range count: 110 and 160 belong to it, 111 and 159 do not.
bool CamIsActionId(int32_t id) { return (id >= 101 && id <= 110) || id == 151 || (id >= 160 && id <= 191); }

// The base yaw is kept in radians; CameraSetAnglesEased wants it in degrees so that it can add the
// operand before scaling.
float CamBaseYawDegrees(const C* c) { return c->mWork->BaseYaw * 180.0f / kCamPi; }

// Applies a saved camera at once, with 0 frames throughout. The slot holds pitch and yaw in whole
// degrees, then the distance; roll is not in it and goes back to 0. The distance is also written
// to the game work, so a later distance operand of 0 means the restored one.
void CamRestoreSlot(const int16_t* slot) {
    g_GameWork.g_CameraDistance = slot[2];
    g_GameCamera.mSetAngles(CamRadians(slot[0]), CamRadians(slot[1]), 0.0f, 0.0f);
    g_GameCamera.mSetDistance(static_cast<float>(slot[2]), 0.0f);
}

}  // namespace

// Chooses the unit the camera follows. The global holds the unit index plus 1, which leaves 0 (id
// 0) and -1 (id 201) free as special values: id 5 stores 6, and the event actor id 1000 stores
// 1001. An id outside the known ranges changes nothing.
int32_t CameraFollow(D*, C* c, short id) {
    // Any negative value means no unit was found; the store at the end is then skipped.
    int32_t unit = -2;
    if (id == 0) {
        g_CameraFollowUnit = 0;
        return 1;
    }
    if (id == 201) {
        g_CameraFollowUnit = -1;
        return 1;
    }
    // Tested before the plain unit range, so an id that lies in both is resolved and not taken as
    // an index.
    if (CamIsActionId(id)) {
        // Without a battle action (or that actor or target) the follow unit
        // stays as it is.
        unit = gResolveScriptUnitIndex(id, c->mWork);
    } else if ((id >= 0 && id < kScriptBattleUnitCount) || (id >= 1000 && id < 1000 + kScriptEventActorCount)) {
        unit = id;
    }
    if (unit >= 0) g_CameraFollowUnit = unit + 1;
    return 1;
}

// Moves the look-at point over the given frames; 0 frames sets it at once.
int32_t CameraTarget(D* d, C* c, short target, short x, short y, short z, short frames) {
    float v[4];
    CamTargetPoint(d, c, target, x, y, z, v);
    g_GameCamera.mSetTarget(v[0], v[1], v[2], static_cast<float>(frames));
    return 1;
}

// As CameraTarget, but with an acceleration curve. The rate goes through CamRate, so 500 becomes
// 0.5, while step is handed on unscaled.
int32_t CameraTargetEased(D* d, C* c, short target, short x, short y, short z, short frames, short rate,
                          short step) {
    float v[4];
    CamTargetPoint(d, c, target, x, y, z, v);
    g_GameCamera.mSetTargetAccel(v[0], v[1], v[2], static_cast<float>(frames), CamRate(rate), step);
    return 1;
}

// The script gives the frames first and the camera call takes them last, so the two operands
// change places here.
int32_t CameraDistance(D*, C*, short frames, short distance) {
    g_GameCamera.mSetDistance(CamDistance(distance), static_cast<float>(frames));
    return 1;
}

// The distance follows the same rule for 0 as in CameraDistance; only the rate is scaled, not the
// step.
int32_t CameraDistanceEased(D*, C*, short frames, short distance, short rate, short step) {
    g_GameCamera.mSetDistanceCurve(CamDistance(distance), static_cast<float>(frames), CamRate(rate), step);
    return 1;
}

int32_t CameraLens(D*, C*, short frames, short lens) {
    g_GameCamera.mSetLens(CamLens(lens), static_cast<float>(frames));
    return 1;
}

int32_t CameraLensEased(D*, C*, short frames, short lens, short rate, short step) {
    g_GameCamera.mSetLensCurve(CamLens(lens), static_cast<float>(frames), CamRate(rate), step);
    return 1;
}

int32_t CameraStopAngles(D*, C*) {
    g_GameCamera.mStopAngleAnimation();
    return 1;
}

// Turns relative to the present angles. Pitch is negated whatever the mirror switch says; yaw and
// roll follow CamTurn. With the switch clear, a pitch of 10 and a yaw of 90 add -10 and -90
// degrees.
int32_t CameraAddAngles(D* d, C*, short frames, short pitch, short yaw, short roll) {
    g_GameCamera.mAddAngles(CamRadians(-pitch), CamRadians(CamTurn(d, yaw)), CamRadians(CamTurn(d, roll)),
                            static_cast<float>(frames));
    CamRefreshAfter(frames);
    return 1;
}

// Sets absolute angles. Pitch counts down from a resting 30 degrees, so an operand of 10 gives 20,
// and yaw is measured from the context's base yaw, which is already in radians and is added after
// the conversion.
int32_t CameraSetAngles(D* d, C* c, short frames, short pitch, short yaw, short roll) {
    g_GameCamera.mSetAngles(CamRadians(30 - pitch), c->mWork->BaseYaw + CamRadians(CamTurn(d, yaw)),
                            CamRadians(CamTurn(d, roll)), static_cast<float>(frames));
    CamRefreshAfter(frames);
    return 1;
}

// Aims for the same angles as CameraSetAngles, but the camera's eased call takes integers in
// hundredths of a degree: a pitch of 10 becomes (30 - 10) * 100 = 2000.
int32_t CameraSetAnglesEased(D* d, C* c, short frames, short pitch, short yaw, short roll, short rate, short step) {
    // Summed as a float because the base yaw need not be whole degrees. The fraction survives to
    // two places and the rest is cut off: 45.678 degrees with a yaw of 0 gives 4567.
    const float yawDegrees = CamBaseYawDegrees(c) + static_cast<float>(CamTurn(d, yaw));
    g_GameCamera.mAnimateAnglesTo((30 - pitch) * 100, static_cast<int32_t>(yawDegrees * 100.0f), CamTurn(d, roll) * 100,
                                  frames, CamRate(rate), step);
    CamRefreshAfter(frames);
    return 1;
}

// Uses neither the 30 degree rest pitch, the base yaw nor the mirror switch: each operand is
// simply negated, so a yaw of 90 is always -90 degrees.
int32_t CameraSetAnglesPlain(D*, C*, short frames, short pitch, short yaw, short roll) {
    g_GameCamera.mSetAngles(CamRadians(-pitch), CamRadians(-yaw), CamRadians(-roll), static_cast<float>(frames));
    CamRefreshAfter(frames);
    return 1;
}

// The eased form of the relative turn, in hundredths of a degree: with the mirror switch clear, a
// yaw of 15 adds -1500.
int32_t CameraAddAnglesEased(D* d, C*, short frames, short pitch, short yaw, short roll, short rate, short step) {
    g_GameCamera.mAnimateAnglesBy(-pitch * 100, CamTurn(d, yaw) * 100, CamTurn(d, roll) * 100, frames, CamRate(rate),
                                  step);
    return 1;
}

// The same result as CameraSetAngles with pitch, yaw and roll all 0: 30 degrees down from level
// operands, the base yaw and no roll.
int32_t CameraResetAngles(D*, C* c, short frames) {
    g_GameCamera.mSetAngles(CamRadians(30), c->mWork->BaseYaw, 0.0f, static_cast<float>(frames));
    CamRefreshAfter(frames);
    return 1;
}

int32_t CameraShake(D*, C*, int horizontal, int vertical, short frames) {
    // Frames with bit 15 set shake for as long as the counter allows.
    const int16_t count = (static_cast<uint16_t>(frames) & 0x8000) != 0 ? int16_t{32767} : frames;
    g_GameCamera.mShakeHorizontal(static_cast<float>(horizontal), count);
    g_GameCamera.mShakeVertical(static_cast<float>(vertical), count);
    return 1;
}

int32_t CameraShakeTurn(D*, C*, signed char turned) {
    g_GameCamera.mSetShakeQuarterTurn(turned != 0 ? 1 : 0);
    return 1;
}

int32_t CameraSave(D*, C*) {
    gSaveCameraState();
    return 1;
}

int32_t CameraRestore(D*, C*) {
    // The first three entries are read as pitch, yaw and distance; CursorBringBack reads the same
    // three.
    CamRestoreSlot(&g_GameWork.fieldState[0]);
    return 1;
}

int32_t CameraSaveB(D*, C*) {
    gSaveCameraStateB();
    return 1;
}

int32_t CameraRestoreB(D*, C*) {
    // The second saved camera has the same layout. CursorBringBack also takes its angles from here
    // while flag 3415 is set.
    CamRestoreSlot(g_GameWork.baseFieldPos);
    return 1;
}

int32_t CameraFloorDistance(D*, C*, short frames) {
    // Without this flag the handler leaves both the stored distance and the zoom band alone.
    if (gCheckGameFlag(3433) == 0) return 1;
    // The survival run keeps its own camera distance.
    g_GameWork.g_CameraDistance = static_cast<int16_t>(gSurvivalCameraDistance());
    // Called after the store so that the band is set from the same 16-bit value the game work now
    // holds.
    gSetCameraZoomBand(g_GameWork.g_CameraDistance, frames);
    return 1;
}

}  // namespace StageHandlers
}  // namespace Script
