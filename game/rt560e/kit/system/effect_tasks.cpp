/*
 * Runs short effects as tasks that clean up after themselves. Each starter obtains a zeroed block
 * through gMakeEffectTaskBlock, which also registers the matching update callback, and then copies
 * its arguments into the block. From there the callback owns the block: it returns 1 while it
 * still needs it, and 0 once it has freed it. The animation tasks also share a stop flag, which
 * ends them regardless of their own duration.
 */
#include "game/rt560e/kit/system/effect_tasks.h"

#include <cmath>
#include <cstring>

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/kit/system/model_effect_pool.h"
#include "game/rt560e/kit/system/game_camera.h"
#include "game/rt560e/kit/system/pause.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/wrap/tisk/common/tov_memory.h"

// Stays set until gEffectAnimeStopAllOff clears it, so an animation started in the meantime is
// released at its first update.
uint8_t g_EffectAnimeStopAll = 0;

// The block is cleared with memset and no constructor runs, so task types must stay plain data.
// Fields a starter leaves alone, such as the fourth element of mPosition, are therefore 0.
void* gMakeEffectTaskBlock(uint64_t size, uint8_t (*update)(void*)) {
    void* memory = tovMemAlloc(size, 16, __FILE__, __LINE__);
    if (memory == nullptr) return nullptr;
    std::memset(memory, 0, size);
    stcDrawCallback* slot = gRegisterDrawCallback(update, memory);
    if (slot == nullptr) {
        // Without a slot no callback would ever free the block, so it is released here.
        tovMemFree(memory);
        return nullptr;
    }
    slot->mSetPriority(kEffectTaskPriorityLevel);
    return memory;
}

// ---- delayed sound ----

void gEffectDelayedSE(int32_t sound, int32_t volume, int32_t rate, int32_t frames) {
    // The size and the callback must belong to the same type, because the callback casts the bare
    // pointer back to it.
    auto* t = static_cast<stcEffectDelayedSE*>(gMakeEffectTaskBlock(sizeof(stcEffectDelayedSE), gEffectDelayedSEUpdate));
    if (t == nullptr) return;
    t->mSound = static_cast<int16_t>(sound);
    t->mVolume = static_cast<int16_t>(volume);
    t->mRate = rate;
    t->mFramesLeft = frames;
}

uint8_t gEffectDelayedSEUpdate(void* block) {
    auto* t = static_cast<stcEffectDelayedSE*>(block);
    // The test comes before the countdown: with 2 frames and gIsGameRunning giving 1, two updates
    // count down and the third plays. A count of 0 or less plays at the first update, whatever
    // gIsGameRunning says.
    if (t->mFramesLeft < 1) {
        gPlaySeById(t->mSound, t->mVolume, t->mRate, 0);
        tovMemFree(t);
        return 0;
    }
    t->mFramesLeft -= gIsGameRunning();
    return 1;
}

// ---- 2D animation ----

void gEffectAnimeStopAll() { g_EffectAnimeStopAll = 1; }
void gEffectAnimeStopAllOff() { g_EffectAnimeStopAll = 0; }

void gEffectAnime(int32_t file, int32_t animId, int32_t frames, float scalePercent, float drawValuePercent,
                  const stcEffectPlacement* placement, const clsGameCamera* camera, int32_t mode) {
    // No task without its play object.
    clsAnimPlayManager* play = anmCreatePlayManager();
    if (play == nullptr) return;
    auto* t = static_cast<stcEffectAnime*>(gMakeEffectTaskBlock(sizeof(stcEffectAnime), gEffectAnimeUpdate));
    if (t == nullptr) {
        anmReleasePlayManager(play);
        return;
    }
    // A percentage of -150 gives 1.5.
    const float s = std::fabs(scalePercent) / 100.0f;
    t->mPlay = play;
    t->mAnimId = animId;
    t->mElapsed = 0;
    t->mFrames = frames;
    t->mScale = s;
    play->mSetAnimation(file, animId, 255, 255);
    play->mPlay(0);
    // The draw value is the playback rate in 16.16, kept by the play object
    // and handed to its item and the item's children.
    play->speed = static_cast<int32_t>(drawValuePercent / 100.0f * 65536.0f);
    if (play->item != nullptr) play->item->mSetSpeed(play->speed);
    play->mSetVisible(1);
    play->mApplyVisible();
    // A null placement leaves everything 0, so the animation sits at the origin with part value 0.
    stcEffectPlacement at{};
    if (placement != nullptr) at = *placement;
    // Mode 1 plays in play mode 7 with the play object's mode byte set: the
    // placement is a place on the screen (the banners), not in the world.
    if (mode == 1) {
        play->mSetMode(7);
        play->screenMode = 1;
    }
    // The negated part wraps to unsigned: 3 is passed as 0xFFFFFFFD.
    if (mode == 2) play->mSetPartValue(static_cast<uint32_t>(-at.mPart), 0);
    play->mSetPositionXYZ(at.mX, at.mY, at.mDepth, 0);
    play->mSetScale(s, s, 0);
    t->mCamera = camera;
    // The task keeps its own copy, so the caller's placement may go away after the call.
    t->mPlacement = at;
}

// The stop flag is tested first, so it also ends the endless animations, which otherwise return
// before any counting.
uint8_t gEffectAnimeUpdate(void* block) {
    auto* t = static_cast<stcEffectAnime*>(block);
    bool end = g_EffectAnimeStopAll != 0;
    if (!end) {
        if (t->mFrames == -1) return 1;
        t->mElapsed += gIsGameRunning();
        // With mFrames 0 the play object decides, and a missing one counts as finished. Otherwise
        // the elapsed count must exceed mFrames: with 3, and 1 added per update, the fourth update
        // ends the task.
        end = t->mFrames == 0 ? (t->mPlay == nullptr || t->mPlay->mGetKeyKind() == 2) : t->mElapsed > t->mFrames;
    }
    if (!end) return 1;
    // The play object goes first, since its pointer is read from the block that is freed next.
    if (t->mPlay != nullptr) anmReleasePlayManager(t->mPlay);
    tovMemFree(t);
    return 0;
}

// ---- delayed model effect ----

void gEffectQuad(int32_t effectIndex, const float position[3], const int32_t rotation[3], const int32_t colour[4],
                 int32_t startByte, const int32_t scale[3], int32_t speedPercent, int32_t drawValue, int32_t delay,
                 int32_t lifetime, uint8_t releaseFlag) {
    auto* t = static_cast<stcEffectQuad*>(gMakeEffectTaskBlock(sizeof(stcEffectQuad), gEffectQuadUpdate));
    if (t == nullptr) return;
    // The arrays are copied because the spawn happens in a later update. Null stands for the
    // neutral transform: position and rotation 0, scale 100 percent.
    for (int i = 0; i < 3; ++i) {
        t->mPosition[i] = position != nullptr ? position[i] : 0.0f;
        t->mRotation[i] = rotation != nullptr ? rotation[i] : 0;
        t->mScale[i] = scale != nullptr ? scale[i] : 100;
    }
    for (int i = 0; i < 4; ++i) t->mColour[i] = colour != nullptr ? colour[i] : 100;
    t->mStartByte = startByte;
    t->mSpeed = speedPercent;
    t->mDelay = delay;
    t->mLifetime = lifetime;
    t->mEffectIndex = effectIndex;
    t->mDrawValue = drawValue;
    t->mReleaseFlag = releaseFlag;
}

uint8_t gEffectQuadUpdate(void* block) {
    auto* t = static_cast<stcEffectQuad*>(block);
    // A delay of 2 waits through two updates and spawns on the third; 0 or less spawns on the
    // first.
    if (t->mDelay > 0) {
        --t->mDelay;
        return 1;
    }
    // There is one attempt only: without a slot the task still frees its block and ends.
    if (stcModelEffect* slot = gSpawnModelEffect(t->mEffectIndex, 0, &g_GameCamera, 0)) {
        C_TovModel& m = slot->mModel;
        gSetModelDrawByteC(slot, 0);
        slot->mLifetime = t->mLifetime;
        slot->mReleaseFlag = t->mReleaseFlag;
        constexpr float kDegToRad = 3.1415927f / 180.0f;
        // Percentages become factors and degrees become radians: scale 150 gives 1.5, rotation 90
        // about 1.5708.
        for (int i = 0; i < 3; ++i) {
            m.mPosition[i] = t->mPosition[i];
            m.mScale[i] = static_cast<float>(t->mScale[i]) / 100.0f;
            m.mRotation[i] = static_cast<float>(t->mRotation[i]) * kDegToRad;
        }
        for (int i = 0; i < 4; ++i) m.mColour[i] = static_cast<float>(t->mColour[i]) / 100.0f;
        slot->mDrawVariant = static_cast<uint8_t>(t->mStartByte);
        slot->mDepthBias = -t->mDrawValue;
        m.mLoopCount = 1;
        m.mSpeed = static_cast<float>(t->mSpeed) / 100.0f;
        gStartModelEffect(slot);
    }
    tovMemFree(t);
    return 0;
}
