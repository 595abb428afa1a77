/*
 * Runs the emitters and their two pools of players, all held in one static manager. A frame first
 * eases the colour, size, scale and rotation of the active emitters, then steps both pools; while
 * the game is paused only the draw call is made. Players keep an emitter's index and look the
 * emitter up when they need it. Starting a player notes the ring's write position but does not
 * move it; mAdvanceRing does that from the player's count, so it has to follow the start.
 */
#include "game/rt560e/game/script/effects/particle_manager.h"

#include <cstring>

#include "game/rt560e/game/traceobj/traceobj.h"
#include "game/rt560e/system/pause.h"

namespace {

float EaseProgress(const stcEaseTriple* t, float x) {
    if (t->mMode == 1) return gEaseLinearClamp(&t->mCurve, x);
    if (t->mMode == 2) return t->mCurve.mEval(x);
    return x;
}

// The blend is measured back from the target, so an eased progress of 1 lands on it exactly. From
// 2 to 10 at 0.25 it gives 10 + (2 - 10) * 0.75 = 4.
void EaseApply(stcEaseTriple* t, float progress) {
    const float e = EaseProgress(t, progress);
    for (int i = 0; i < 3; ++i) t->mCurrent[i] = t->mTarget[i] + (t->mStart[i] - t->mTarget[i]) * (1.0f - e);
}

}  // namespace

void gEaseTripleStart(stcEaseTriple* t, int32_t frames) {
    t->mCounter = frames;
    t->mFrames = frames;
    EaseApply(t, frames != 0 ? 0.0f : 1.0f);
}

void gEaseTripleStep(stcEaseTriple* t) {
    // An ease started with 0 frames leaves here, so mFrames is never 0 in the division below.
    if (t->mCounter <= 0) return;
    --t->mCounter;
    // The counter has already dropped, so a 4-frame ease passes 0.25, 0.5, 0.75 and ends on 1.
    EaseApply(t, 1.0f - static_cast<float>(t->mCounter) / static_cast<float>(t->mFrames));
}

// Life, middle and delay are zeroed here, so a caller has to set them after the start, not before.
void clsParticlePlayer::mStart(stcParticleManager* manager, int32_t emitter, int32_t count) {
    mActive = 1;
    mEmitter = emitter;
    mCount = count > 0 ? count : 0;
    mRingStart = manager != nullptr ? manager->mRingWrite : 0;
    mLife = 0;
    mMiddle = 0;
    mDelay = 0;
    mTime = 0.0f;
    const stcParticleEmitter* e = manager != nullptr ? manager->mGetEmitter(emitter) : nullptr;
    // A negative time step plays the player backwards from its end; the
    // life is set after the start, so the end is taken on the first step.
    if (e != nullptr && e->TimeStep < 0.0f) mTime = -1.0f;
}

bool clsParticlePlayer::mStep() {
    if (!mActive) return false;
    if (mDelay > 0) {
        --mDelay;
        return true;
    }
    const stcParticleEmitter* e = gGetParticleManager().mGetEmitter(mEmitter);
    const float step = e != nullptr ? e->TimeStep : 1.0f;
    // Replaces the -1 left by mStart with the life: with a life of 30 and a step of -1 the first
    // step gives 29.
    if (mTime < 0.0f && step < 0.0f) mTime = static_cast<float>(mLife);
    mTime += step;
    // Both ends still count as running: at a step of 1 and a life of 30 the player is alive at 30
    // and ends at 31.
    if (mTime > static_cast<float>(mLife) || mTime < 0.0f) mActive = 0;
    return mActive != 0;
}

void clsParticleTracePlayer::mStart(stcParticleManager* manager, int32_t emitter, int32_t count) {
    clsParticlePlayer::mStart(manager, emitter, count);
    mDuration = 0;
    mPerFrame = 0;
    mFramesRun = 0;
    mFollowed = nullptr;
    mPositionSource = nullptr;
    mPrevious[0] = mPrevious[1] = mPrevious[2] = 0.0f;
}

// This hides the base mStep and does not override it, so a trace player must be stepped through
// its own type, as mUpdateAll does.
bool clsParticleTracePlayer::mStep() {
    if (!mActive) return false;
    if (mDelay > 0) {
        --mDelay;
        return true;
    }
    if (mFollowed != nullptr && mPositionSource != nullptr) {
        float rotation[3];
        // The old origin is saved before the source overwrites it, so the two hold the start and
        // end of this frame's movement.
        std::memcpy(mPrevious, mOrigin, sizeof mPrevious);
        mPositionSource(mFollowed, mOrigin, rotation);
    }
    ++mFramesRun;
    // Past its duration it emits no more and ends once its last particles
    // have lived out their life; without a duration it runs until stopped.
    if (mDuration > 0 && mFramesRun > mDuration + mLife) mActive = 0;
    return mActive != 0;
}

void gTraceTargetPosition(clsTraceObj* object, float position[3], float rotation[3]) {
    if (object == nullptr) return;
    object->mGetPosition(position);
    object->mGetWorldRotation(rotation);
}

stcParticleEmitter* stcParticleManager::mGetEmitter(int32_t i) {
    return i >= 0 && i < kParticleEmitterCount ? &mEmitters[i] : nullptr;
}

int32_t stcParticleManager::mFirstFreePlayer() const {
    for (int32_t i = 0; i < kParticlePlayerCount; ++i)
        if (!mPlayers[i].mActive) return i;
    return 0;
}

clsParticlePlayer* stcParticleManager::mPlayer(int32_t i) {
    // When all players run this gives player 0, which is still active, so starting it replaces
    // what it was playing.
    if (i < 0) i = mFirstFreePlayer();
    return i < kParticlePlayerCount ? &mPlayers[i] : nullptr;
}

int32_t stcParticleManager::mFirstFreeTracePlayer() const {
    for (int32_t i = 0; i < kParticleTracePlayerCount; ++i)
        if (!mTracePlayers[i].mActive) return i;
    return 0;
}

clsParticleTracePlayer* stcParticleManager::mTracePlayer(int32_t i) {
    if (i < 0) i = mFirstFreeTracePlayer();
    return i < kParticleTracePlayerCount ? &mTracePlayers[i] : nullptr;
}

void stcParticleManager::mAdvanceRing(clsParticlePlayer* player) {
    if (player == nullptr) return;
    // From 4090 a count of 10 wraps to 4. mStart keeps the count from being negative, which keeps
    // the position inside the ring.
    mRingWrite = (mRingWrite + player->mCount) % kParticleRingCount;
}

void stcParticleManager::mStopEmitter(int32_t i) {
    for (clsParticlePlayer& p : mPlayers)
        if (p.mActive && p.mEmitter == i) p.mStop();
    for (clsParticleTracePlayer& p : mTracePlayers)
        if (p.mActive && p.mEmitter == i) p.mStop();
}

void stcParticleManager::mClear() {
    std::memset(static_cast<void*>(mEmitters), 0, sizeof mEmitters);
    // Players are only marked stopped; their other fields keep old values until the next start.
    for (clsParticlePlayer& p : mPlayers) p.mStop();
    for (clsParticleTracePlayer& p : mTracePlayers) p.mStop();
    std::memset(static_cast<void*>(mRing), 0, sizeof mRing);
    mRingWrite = 0;
}

void stcParticleManager::mUpdateAll() {
    for (stcParticleEmitter& e : mEmitters) {
        if (!e.Active) continue;
        gVec4FadeStep(&e.Colour);
        gEaseTripleStep(&e.SizeScale);
        gEaseTripleStep(&e.Scale);
        gEaseTripleStep(&e.Rotation);
    }
    for (clsParticlePlayer& p : mPlayers) p.mStep();
    for (clsParticleTracePlayer& p : mTracePlayers) p.mStep();
}

void stcParticleManager::mDrawAll() {}

stcParticleManager& gGetParticleManager() {
    // Zeroed storage: no player runs and the ring starts at 0.
    static stcParticleManager manager{};
    return manager;
}

void gParticleFrame() {
    stcParticleManager& manager = gGetParticleManager();
    if (!gIsGamePaused()) manager.mUpdateAll();
    manager.mDrawAll();
}
