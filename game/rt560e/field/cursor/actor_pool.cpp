/*
 * Keeps a pool of scenery actors and moves map effect records. The pool fills its array from the
 * front, with mCount as both the next free slot and the number in use; actors are not removed
 * singly, only all together, and the free functions pass on to the one global pool. An effect
 * record belongs to its caller but owns its play manager, which a start creates and a reset or a
 * new start gives back. Its mAnim must therefore be null or valid before the first start.
 */
#include "game/rt560e/field/cursor/actor_pool.h"

#include <algorithm>
#include <cstring>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/field/cursor/cursor_input.h"
#include "game/rt560e/kit/system/game_camera.h"

stcActorPool g_ActorPool;

// ---------------------------------------------------------------- actor pool

void stcActorPool::mSpawn(int32_t classId, const float position[3], int32_t facing, int32_t motionId) {
    // A full pool drops the request silently; the caller gets no sign of it.
    if (mCount < 0 || mCount >= kActorPoolSize) return;
    ChrAnmObj& actor = mActors[mCount];
    actor.mInitDisplay();
    actor.mSetClass(classId, -1, 0, false, true, true);
    actor.mPlayMotionId(static_cast<int16_t>(motionId), false, 0);
    actor.mSetPosition(position[0], position[1], position[2]);
    // Cells are 12 units wide, so 30 gives cell 2. The cast truncates towards zero and would put
    // -5 into cell 0, hence the sign test, which makes every negative coordinate -1.
    actor.mCellX = static_cast<int16_t>(position[0] < 0.0f ? -1 : static_cast<int32_t>(position[0] / 12.0f));
    actor.mCellZ = static_cast<int16_t>(position[2] < 0.0f ? -1 : static_cast<int32_t>(position[2] / 12.0f));
    actor.mSetFacing(facing);
    actor.mStepTurn(&g_GameCamera);
    ++mCount;
}

// Initialises all 32 slots, used or not, without calling the actors' own mReset; mRelease does
// that for the active ones in use.
void stcActorPool::mReset() {
    for (ChrAnmObj& actor : mActors) actor.mInitDisplay();
    mCount = 0;
}

void stcActorPool::mRelease() {
    for (int32_t i = 0; i < std::min(mCount, kActorPoolSize); ++i) {
        if (!mActors[i].mIsActive()) continue;
        mActors[i].mReset();
        mActors[i].mInitDisplay();
    }
    mCount = 0;
}

bool stcActorPool::mHasClass(int32_t classId) const {
    for (int32_t i = 0; i < std::min(mCount, kActorPoolSize); ++i) {
        // Slots beyond the count are not searched, so a class left in one of them is not found.
        if (mActors[i].mClassId == classId) return true;
    }
    return false;
}

void stcActorPool::mUpdate() {
    for (int32_t i = 0; i < std::min(mCount, kActorPoolSize); ++i) {
        // The height is settled first, so the display update works with this frame's position.
        mActors[i].mSnapToGround();
        mActors[i].mUpdateDisplay(&g_GameCamera, 0);
    }
}

void stcActorPool::mUpdateDepth() {
    for (int32_t i = 0; i < std::min(mCount, kActorPoolSize); ++i) gUpdateUnitDepthBias(&mActors[i], 0);
}

void stcActorPool::mSetColour(int32_t r, int32_t g, int32_t b, int32_t a, int32_t frames) {
    for (int32_t i = 0; i < std::min(mCount, kActorPoolSize); ++i) mActors[i].mSetColour(r, g, b, a, frames);
}

void stcActorPool::mRebuild() {
    for (int32_t i = 0; i < std::min(mCount, kActorPoolSize); ++i) mActors[i].mRebuildAnimation();
}

void stcActorPool::mSetVisible(uint8_t on) {
    for (int32_t i = 0; i < std::min(mCount, kActorPoolSize); ++i) mActors[i].mSetVisible(on);
}

void gSpawnPoolActor(int32_t classId, const float position[3], int32_t facing, int32_t motionId) {
    g_ActorPool.mSpawn(classId, position, facing, motionId);
}
void gResetActorPool() { g_ActorPool.mReset(); }
void gReleaseActorPool() { g_ActorPool.mRelease(); }
bool gActorPoolHasClass(int32_t classId) { return g_ActorPool.mHasClass(classId); }
void gUpdateActorPool() { g_ActorPool.mUpdate(); }
void gUpdateActorPoolDepth() { g_ActorPool.mUpdateDepth(); }
void gSetActorPoolColour(int32_t r, int32_t g, int32_t b, int32_t a, int32_t frames) {
    g_ActorPool.mSetColour(r, g, b, a, frames);
}
void gRebuildActorPool() { g_ActorPool.mRebuild(); }
void gSetActorPoolVisible(uint8_t on) { g_ActorPool.mSetVisible(on); }

// ---------------------------------------------------------------- map effect objects

namespace {

// The clearing that start and reset share. Position and velocity are left out: what the caller put
// there survives a start, and a record used again keeps its old velocity unless the caller sets a
// new one.
void ClearEffectState(stcMapEffectObject* record) {
    std::memset(record->mAccel, 0, sizeof record->mAccel);
    std::memset(record->mAfterAccel, 0, sizeof record->mAfterAccel);
    for (int32_t& c : record->mColour) c = 128;
    record->mOwner = 0;
    record->mKindCode = 0;
    record->mHitDelay = record->mLifetime = 0;
}

}  // namespace

void gStartMapEffectObject(stcMapEffectObject* record, int32_t type, int32_t animFile, int32_t animId, uint8_t param1,
                           uint8_t param2) {
    record->mParam1 = param1;
    record->mParam2 = param2;
    record->mActive = 1;
    record->mType = type;
    record->mAnimId = static_cast<int16_t>(animId);
    // A record started again gives its old manager back first.
    if (record->mAnim != nullptr) anmReleasePlayManager(record->mAnim);
    record->mAnim = anmCreatePlayManager();
    // Without a manager the record is still active and moves, only with no sprite to show.
    if (record->mAnim != nullptr) {
        record->mAnim->mSetAnimation(animFile, animId, 255, 255);
        record->mAnim->mPlay(0);
        record->mAnim->mSetVisible(1);
        record->mAnim->mApplyVisible();
    }
    // This zeroes the acceleration, owner, kind code and lifetime, so a caller has to set them
    // after the start, not before.
    ClearEffectState(record);
    std::memset(record->mValuesA, 0, sizeof record->mValuesA);
    std::memset(record->mValuesB, 0, sizeof record->mValuesB);
    record->mFlagA = record->mFlagB = 0;
    record->mCount = 0;
    record->mValue = 0;
    record->mByte = 0;
}

// The type, parameters, value pairs, flags and counters keep their old contents until the next
// start. Nulling mAnim lets a second reset pass without giving the manager back twice.
void gResetMapEffectObject(stcMapEffectObject* record) {
    record->mActive = 0;
    ClearEffectState(record);
    record->mAnimId = 0;
    if (record->mAnim != nullptr) {
        anmReleasePlayManager(record->mAnim);
        record->mAnim = nullptr;
    }
}

void gUpdateMapEffectObject(stcMapEffectObject* record) {
    if (record->mActive == 0) return;
    for (int32_t i = 0; i < 3; ++i) {
        // The move uses the velocity from before this frame's acceleration: velocity 2 with
        // acceleration 0.5 moves 2 now and 2.5 next time. The limit comes after the move, so a
        // velocity set to 10 from outside still moves 10 once.
        record->mPos[i] += record->mVel[i];
        record->mVel[i] = std::clamp(record->mVel[i] + record->mAccel[i], -8.0f, 8.0f);
    }
    if (record->mAnim != nullptr) record->mAnim->mSetPosition(record->mPos, 0);
}

// Changes the record only; the sprite follows at the next gUpdateMapEffectObject, and only while
// the record is active.
void gMapEffectSetPosition(stcMapEffectObject* record, float x, float y, float z) {
    record->mPos[0] = x;
    record->mPos[1] = y;
    record->mPos[2] = z;
}
// Nothing but a new start sets either flag back to 0 here.
void gMapEffectSetFlagA(stcMapEffectObject* record) { record->mFlagA = 1; }
int32_t gMapEffectGetFlagA(const stcMapEffectObject* record) { return record->mFlagA; }
void gMapEffectSetFlagB(stcMapEffectObject* record) { record->mFlagB = 1; }
int32_t gMapEffectGetFlagB(const stcMapEffectObject* record) { return record->mFlagB; }
void gMapEffectSetCount(stcMapEffectObject* record, int16_t count) { record->mCount = count; }
int16_t gMapEffectGetCount(const stcMapEffectObject* record) { return record->mCount; }
// The count is signed, so negative counts are none as well; the unsigned value below counts
// whenever it is not 0.
bool gMapEffectHasCount(const stcMapEffectObject* record) { return record->mCount > 0; }
void gMapEffectSetValue(stcMapEffectObject* record, uint16_t value) { record->mValue = value; }
uint16_t gMapEffectGetValue(const stcMapEffectObject* record) { return record->mValue; }
bool gMapEffectHasValue(const stcMapEffectObject* record) { return record->mValue != 0; }
void gMapEffectSetByte(stcMapEffectObject* record, uint8_t value) { record->mByte = value; }
uint8_t gMapEffectGetByte(const stcMapEffectObject* record) { return record->mByte; }

void gMapEffectSetValues(stcMapEffectObject* record, int32_t index, int16_t first, int16_t second) {
    if (index < 0 || index >= 64) return;
    record->mValuesA[index] = first;
    record->mValuesB[index] = second;
}
// A pair never set since the start and an index out of range both read 0, so a reader cannot tell
// them apart.
int16_t gMapEffectGetFirstValue(const stcMapEffectObject* record, int32_t index) {
    return index >= 0 && index < 64 ? record->mValuesA[index] : 0;
}
int16_t gMapEffectGetSecondValue(const stcMapEffectObject* record, int32_t index) {
    return index >= 0 && index < 64 ? record->mValuesB[index] : 0;
}
