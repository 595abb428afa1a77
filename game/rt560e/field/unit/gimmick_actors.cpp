/*
 * Owns the actor array and gives the gimmick set its operations on it by index, through a table of
 * functions handed over once by gInstallGimmickActors. Each operation looks its actor up through
 * Actor, so an index outside the array does nothing, or answers false for the rising test. Placing
 * and reseating share SeatAt, which sets position and floor height together before the move call.
 */
#include "game/rt560e/field/unit/gimmick_actors.h"

#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/field/cells/stand_height.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/field/traceobj/chranmobj.h"
#include "game/rt560e/kit/system/game_camera.h"

namespace {

// Display kind 2: a 3D model.
constexpr int32_t kModelDisplay = 2;

ChrAnmObj g_GimmickActors[kGimmickCount];

ChrAnmObj* Actor(int32_t n) { return n >= 0 && n < kGimmickCount ? &g_GimmickActors[n] : nullptr; }

// The cell from the position: truncated / 12, one less when negative.
void SetCellFromPosition(ChrAnmObj& a) {
    int32_t cx = 0, cz = 0;
    a.mGetCell(&cx, &cz);
    a.mCellX = static_cast<int16_t>(cx);
    a.mCellZ = static_cast<int16_t>(cz);
}

// On the ground at (x, z): standing height as height and floor height,
// settled when asked, moved there at once.
void SeatAt(ChrAnmObj& a, float x, float z, bool settle) {
    const float h = gGetStandHeightExcept(x, z, -1);
    a.mPos[0] = x;
    a.mPos[2] = z;
    a.mPos[1] = a.mGroundY = h;
    if (settle) a.mSetGravity(0.0f, true);
    gCallMoveTo(&a, x, h, z, 0.0f);
}

void ResetActor(int32_t n) {
    if (ChrAnmObj* a = Actor(n)) a->mReset();
}

void PlaceActor(int32_t n, int32_t modelId, float x, float z, bool settle, bool setCell) {
    ChrAnmObj* a = Actor(n);
    if (a == nullptr) return;
    a->mReset();
    a->mAttachModel(kModelDisplay, modelId);
    // x and z are the cell's low corner; half of its 12 units leads to the centre, so 24 becomes
    // 30.
    SeatAt(*a, x + 6.0f, z + 6.0f, settle);
    // The cell is derived from the position, so this must follow the seating.
    if (setCell) SetCellFromPosition(*a);
}

void ReseatActor(int32_t n) {
    ChrAnmObj* a = Actor(n);
    if (a == nullptr) return;
    SeatAt(*a, a->mPos[0], a->mPos[2], true);
    SetCellFromPosition(*a);
}

void UpdateActor(int32_t n, bool full) {
    ChrAnmObj* a = Actor(n);
    if (a == nullptr) return;
    a->mUpdateDisplay(&g_GameCamera, 0);
    // The display is updated on every call; only a full update also snaps the actor to the ground
    // and steps it.
    if (!full) return;
    a->mSnapToGround();
    a->mUpdate(0, -1);
}

bool IsRising(int32_t n) {
    const ChrAnmObj* a = Actor(n);
    // Strictly above zero: an actor at rest is not rising.
    return a != nullptr && a->mVel[1] > 0.0f;
}

// Static storage keeps the pointer given to the gimmick set valid for the whole run.
const stcGimmickActorHooks kActors = {
    .mReset = ResetActor,
    .mPlace = PlaceActor,
    .mReseat = ReseatActor,
    .mUpdate = UpdateActor,
    .mIsRising = IsRising,
};

}  // namespace

ChrAnmObj* gGetGimmickActor(int32_t n) { return Actor(n); }

void gInstallGimmickActors() { gSetGimmickActorHooks(&kActors); }
