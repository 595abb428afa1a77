/*
 * Runs a fixed array of model slots through their life: a spawn finds a free slot, binds a model
 * to it and marks it in use, a start sets it running, and the update and draw passes walk the
 * array. Freeing a slot hands the model's instances back and clears the playback fields. The
 * update has to come before the draw, which reads the visibility result and the playing flag the
 * update stored.
 */
#include "game/rt560e/kit/system/model_effect_pool.h"

#include <cmath>

#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/loadeffecttable/loadeffecttable.h"
#include "game/rt560e/kit/system/pause.h"

stcModelEffect g_ModelEffects[kModelEffectCount];
int32_t g_ModelEffectNext = 0;

namespace {

// Resets everything but mModel. It also writes -1 to mRow and 0 to mInUse, so a spawn has to call
// it before filling those in.
void ClearModelEffectPlayback(stcModelEffect* slot) {
    slot->mInUse = 0;
    slot->mCullTest = 0;
    slot->mState = 0;
    slot->mDelay = 0;
    slot->mPositionSource = nullptr;
    slot->mRangeStart = slot->mRangeEnd = slot->mRangeHoldFrame = slot->mRangeHoldLength = 0;
    slot->mRangeOn = 0;
    slot->mRangePosition = 0.0f;
    slot->mRangeHoldLeft = 0.0f;
    slot->mRow = -1;
    slot->mLifetime = -1;
    slot->mVisibleResult = 0;
    slot->mReleaseFlag = 0;
    slot->mPlayingCopy = 0;
    slot->mDepthBias = 0;
    slot->mDrawVariant = 0;
    slot->mDrawSwitch = 0;
    slot->mSavedSpeed = -1.0f;
    slot->mPose = 0;
    slot->mMotionId = -1;
    slot->mHolder = nullptr;
}

// Looks from the slot last taken to the end, then from 0 up to it. With the start at 5 and slots
// 5-255 in use, slots 0-4 are tried next; -1 means the pool is full.
int32_t FindFreeModelEffect() {
    for (int32_t i = g_ModelEffectNext; i < kModelEffectCount; ++i)
        if (!g_ModelEffects[i].mInUse) return i;
    for (int32_t i = 0; i < g_ModelEffectNext && i < kModelEffectCount; ++i)
        if (!g_ModelEffects[i].mInUse) return i;
    return -1;
}

// The instances go back before mInit wipes the model that refers to them. The resets also call
// this on slots that are not in use.
void FreeModelEffect(stcModelEffect* slot) {
    tovReleaseModelInstances(&slot->mModel);
    slot->mModel.mInit();
    ClearModelEffectPlayback(slot);
}

// The range logic of one update; true when the motion is held.
bool StepModelEffectRange(stcModelEffect* slot) {
    C_TovModel& m = slot->mModel;
    const float s = m.mSpeed;
    const float hold = static_cast<float>(slot->mRangeHoldFrame);
    const float start = static_cast<float>(slot->mRangeStart);
    const float end = static_cast<float>(slot->mRangeEnd);
    // The frame as recorded after the last update in which the model was active, not mFrame
    // itself.
    const float p = slot->mRangePosition;
    bool held = false;
    // A loop count of 3 plays the range three times: two jumps bring it down to 1, and the third
    // end stops the model. -1 jumps without end and is not counted down.
    const auto loop = [&](float to) {
        if (m.mLoopCount > 1 || m.mLoopCount == -1) {
            m.mFrame = to;
            slot->mRangeHoldLeft = static_cast<float>(slot->mRangeHoldLength);
            if (m.mLoopCount != -1) --m.mLoopCount;
        } else {
            m.mActive = 0;
        }
    };
    if (s >= 0.0f) {
        if (p >= hold) {
            // With hold frame 10, length 3 and speed 1, p stays at 10 while the rest goes 3, 2, 1,
            // 0, so three updates are held. The fourth finds 10 > 10 false and lets the motion
            // pass.
            if (hold + slot->mRangeHoldLeft > p) {
                slot->mRangeHoldLeft -= s;
                held = true;
            }
        } else {
            m.mActive = 1;
            // Short of the hold frame the hold is refilled, so it works again on the next pass
            // through the range.
            slot->mRangeHoldLeft = static_cast<float>(slot->mRangeHoldLength);
        }
        // An end of 0 never loops here, since it is not above the start; the model's own last
        // frame then counts.
        if (p > end && end > start) loop(start);
        if (start > p) m.mFrame = start;
    } else {
        // The mirror image for backward play: s is negative, so adding it shrinks the rest of the
        // hold, and the loop runs from the start back to the end.
        if (p <= hold) {
            if (hold - slot->mRangeHoldLeft < p) {
                slot->mRangeHoldLeft += s;
                held = true;
            }
        } else {
            m.mActive = 1;
            slot->mRangeHoldLeft = static_cast<float>(slot->mRangeHoldLength);
        }
        if (start > p && end > start) loop(end);
        if (p > end && end > start) m.mFrame = end;
    }
    return held;
}

}  // namespace

// The slot counts as taken once mInUse is set, after the bind has succeeded. A failed bind
// therefore leaves the slot free and the search start where it was.
stcModelEffect* gSpawnModelEffectById(int32_t modelId, int32_t row) {
    const int32_t index = FindFreeModelEffect();
    if (index < 0) return nullptr;
    stcModelEffect* slot = &g_ModelEffects[index];
    slot->mModel.mInit();
    // A row whose model cannot be bound (no data, no free nodes) gives no
    // effect rather than a slot that shows nothing.
    if (!slot->mModel.mSetupById(row, modelId)) {
        slot->mModel.mInit();
        return nullptr;
    }
    g_ModelEffectNext = index;
    ClearModelEffectPlayback(slot);
    // mState stays 0 from the clear, so the effect is neither stepped nor drawn until
    // gStartModelEffect, although its model is already visible.
    slot->mModel.mVisible = 1;
    slot->mModel.mLoopCount = -1;
    slot->mRow = row;
    slot->mInUse = 1;
    slot->mLifetime = -1;
    slot->mCullTest = 1;
    return slot;
}

// The index is both the key into the effect table and the model id within the row found there. The
// other three arguments are not read.
stcModelEffect* gSpawnModelEffect(int32_t effectIndex, int32_t, const clsGameCamera*, int32_t) {
    const stcEffectModelRef found = g_LoadEffectTable.mFindModel(effectIndex);
    if (!found.mFound) return nullptr;
    return gSpawnModelEffectById(effectIndex, found.mRow);
}

stcModelEffect* gSpawnModelEffectSimple(int32_t effectIndex) {
    return gSpawnModelEffect(effectIndex, 0, &g_GameCamera, 0);
}

stcModelEffect* gCreateModelByNumber(int32_t number) { return gSpawnModelEffectById(number, number); }

stcModelEffect* gCreateModelByKind(int32_t number, int32_t kind) { return gSpawnModelEffectById(number, kind); }

void gStartModelEffect(stcModelEffect* slot) {
    if (slot == nullptr) return;
    C_TovModel& m = slot->mModel;
    m.mActive = 1;
    m.mVisible = 1;
    if (m.mSpeed >= 0.0f) {
        m.mFrame = static_cast<float>(slot->mRangeStart);
    } else {
        // For a range of 10 to 40, speed 1 starts at 10 and speed -1 at 40. Without a range,
        // backward play starts at mLastFrame.
        m.mFrame = static_cast<float>(slot->mRangeEnd != 0 ? slot->mRangeEnd : m.mLastFrame);
    }
    // The range step tests this value and not mFrame, so a stale one could set off a hold or a
    // loop on the first update.
    slot->mRangePosition = m.mFrame;
    slot->mState = 1;
}

void gStartModelMotion(stcModelEffect* slot, int32_t motion, uint32_t) {
    if (slot == nullptr) return;
    slot->mMotionId = motion;
    gStartModelEffect(slot);
}

void gSetModelEffectRange(stcModelEffect* slot, int32_t start, int32_t end, int32_t holdFrame, int32_t holdLength) {
    if (slot == nullptr) return;
    // Clearing leaves the model's current frame alone, so the motion goes on from where it is.
    if (start == 0 && end == 0 && holdFrame == 0 && holdLength == 0) {
        slot->mRangeStart = slot->mRangeEnd = slot->mRangeHoldFrame = slot->mRangeHoldLength = 0;
        slot->mRangeOn = 0;
        return;
    }
    slot->mRangeOn = 1;
    slot->mRangeStart = start;
    slot->mRangeEnd = end;
    slot->mRangeHoldFrame = holdFrame;
    slot->mRangeHoldLength = holdLength;
    slot->mRangePosition = static_cast<float>(start);
    slot->mRangeHoldLeft = static_cast<float>(holdLength);
    // This is the start frame even at a negative speed. A gStartModelEffect call made afterwards
    // moves backward play to the end of the range.
    slot->mModel.mFrame = static_cast<float>(start);
}

void gModelEffectSetDrawSwitch(stcModelEffect* slot, int32_t value) {
    if (slot != nullptr) slot->mDrawSwitch = value;
}

void gSetModelDrawByteC(stcModelEffect* slot, int32_t value) { gModelEffectSetDrawSwitch(slot, value); }

void gSetModelEffectCull(stcModelEffect* slot, int32_t value) {
    if (slot != nullptr) slot->mCullTest = value;
}

int32_t gModelEffectRebind(stcModelEffect* slot, int32_t id) {
    if (slot == nullptr) return -1;
    C_TovModel& m = slot->mModel;
    float position[3], rotation[3], scale[3];
    // Place, turn and scale are saved because the model is initialised afresh below. The slot's
    // own state, range and lifetime are not touched.
    for (int i = 0; i < 3; ++i) {
        position[i] = m.mPosition[i];
        rotation[i] = m.mRotation[i];
        scale[i] = m.mScale[i];
    }
    tovReleaseModelInstances(&m);
    m.mInit();
    m.mSetupById(slot->mRow, id);
    m.mVisible = 1;
    for (int i = 0; i < 3; ++i) {
        m.mPosition[i] = position[i];
        m.mRotation[i] = rotation[i];
        m.mScale[i] = scale[i];
    }
    m.mLoopCount = -1;
    return -1;
}

void gModelEffectSlotReset(stcModelEffect* slot) {
    if (slot == nullptr) return;
    FreeModelEffect(slot);
}

void gResetModelEffects() {
    for (stcModelEffect& slot : g_ModelEffects) FreeModelEffect(&slot);
    g_ModelEffectNext = 0;
}

void gResetModelEffectsRelease() { gResetModelEffects(); }

// Free slots have a null holder too, so they are cleared along with the unheld ones.
void gResetUnheldModelEffects() {
    for (stcModelEffect& slot : g_ModelEffects)
        if (slot.mHolder == nullptr) FreeModelEffect(&slot);
    g_ModelEffectNext = 0;
}

void gReleaseMarkedModelEffects() {
    for (stcModelEffect& slot : g_ModelEffects)
        if (slot.mInUse && slot.mReleaseFlag) FreeModelEffect(&slot);
}

namespace {

// 0 while the effect lies behind the camera's view (cosine below 0.4) or
// within 20 units of its eye.
int32_t ModelEffectCullResult(const stcModelEffect& slot) {
    if (!slot.mCullTest) return 1;
    float d[3];
    for (int i = 0; i < 3; ++i) d[i] = slot.mModel.mPosition[i] - g_GameCamera.mEye[i];
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Testing the distance first also keeps len away from 0 in the division below.
    if (len < 20.0f) return 0;
    const float* v = g_GameCamera.mViewDir;
    const float vlen = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero view direction has no angle to test, so the effect counts as visible.
    if (vlen <= 0.0f) return 1;
    const float cosine = (d[0] * v[0] + d[1] * v[1] + d[2] * v[2]) / (len * vlen);
    // 0.4 is an angle of about 66 degrees from the view direction. An offset of (100, 0, 20) with
    // the view along +z gives 20 / 102, about 0.2, and is hidden.
    return cosine < 0.4f ? 0 : 1;
}

}  // namespace

void gUpdateModelEffects() {
    const bool paused = gIsGamePaused();
    for (stcModelEffect& slot : g_ModelEffects) {
        if (!slot.mInUse) continue;
        C_TovModel& m = slot.mModel;
        // Taken before state 2 clears mActive below; the draw pass puts it back. Two updates
        // without a draw between them would lose the flag of a frozen effect.
        slot.mPlayingCopy = m.mActive;
        if (slot.mPositionSource != nullptr) {
            // Copied ahead of the cull test so that it sees the new place. The source has to
            // outlive the slot or be set to null first.
            for (int i = 0; i < 3; ++i) m.mPosition[i] = slot.mPositionSource[i];
        }
        const int32_t visible = ModelEffectCullResult(slot);
        // An effect whose lifetime ran out in one update is freed in the next, even while paused.
        // It is not drawn in between, as the draw wants state 1.
        if (slot.mState == 3) {
            FreeModelEffect(&slot);
            continue;
        }
        if (slot.mState == 2) {
            m.mActive = 0;
            m.mUpdate();
            continue;
        }
        if (slot.mState != 1) continue;
        if (m.mRow == nullptr || m.mRow->modelData == nullptr) {
            // Its bank was released under it.
            FreeModelEffect(&slot);
            continue;
        }
        bool held = false;
        // A delay of 3 holds three unpaused updates and moves on the fourth. The lifetime does not
        // run down meanwhile.
        if (slot.mDelay > 0) {
            held = true;
            if (!paused) --slot.mDelay;
        } else if ((slot.mRangeStart == slot.mRangeEnd && slot.mRangeStart != 0) || paused) {
            // Equal, non-zero start and end make a still pose. Like a pause, it stops the lifetime
            // count as well.
            held = true;
        } else {
            // Counted down before the test: a lifetime of 3 gives two steps of motion and ends on
            // the third update.
            if (slot.mLifetime != -1 && --slot.mLifetime <= 0) {
                slot.mState = 3;
                continue;
            }
            if (slot.mRangeOn) held = StepModelEffectRange(&slot);
        }
        if (held) {
            // At speed 0 mUpdate still runs for the held model but has no motion to add.
            slot.mSavedSpeed = m.mSpeed;
            m.mSpeed = 0.0f;
        } else {
            slot.mSavedSpeed = -1.0f;
        }
        m.mUpdate();
        // The speed comes back at once, whether or not the effect is drawn
        // this frame (a culled effect would otherwise keep speed 0).
        if (held) m.mSpeed = slot.mSavedSpeed;
        // A model that has stopped keeps its last position, which the next range step reads again.
        if (m.mActive) slot.mRangePosition = m.mFrame;
        slot.mVisibleResult = visible;
    }
}

void gDrawModelEffects() {
    for (stcModelEffect& slot : g_ModelEffects) {
        if (!slot.mInUse) continue;
        if (slot.mState == 2) {
            slot.mModel.mActive = static_cast<uint8_t>(slot.mPlayingCopy);
            continue;
        }
        // A started effect is not drawn before its first update, since the clear left
        // mVisibleResult at 0.
        if (slot.mState != 1 || slot.mVisibleResult != 1) continue;
        slot.mModel.mDraw();
    }
}
