#pragma once
// The fire-and-forget effect tasks that need nothing above the effect pools:
// a sound effect after a number of updates, a 2D animation at a screen
// place, and a 3D model effect of the pool spawned after a delay. Each is a
// data block with an update callback in the draw-callback table at priority
// 10; the caller is not told whether it was made (a full table, no block or
// no free play object makes nothing). Main thread only.

#include <cstdint>

class clsAnimPlayManager;
class clsGameCamera;
struct stcDrawCallback;

inline constexpr int32_t kEffectTaskPriorityLevel = 10;

// Allocates a zeroed task block of `size` bytes and registers it with the
// update callback at priority 10; null (nothing left behind) on failure.
void* gMakeEffectTaskBlock(uint64_t size, uint8_t (*update)(void*));

// ---- delayed sound ----
struct stcEffectDelayedSE {
    int32_t mSound;
    int32_t mVolume;
    int32_t mRate;
    int32_t mFramesLeft;
};
// Plays the sound (gPlaySeById: volume scaled by the sound-effect level,
// rate 0 = its own) on update frames + 1; the frames count by
// gIsGameRunning. Sound id and volume are taken as 16-bit values.
void gEffectDelayedSE(int32_t sound, int32_t volume, int32_t rate, int32_t frames);
uint8_t gEffectDelayedSEUpdate(void* block);

// ---- 2D animation ----
// The caller's placement: screen x, y and a depth value, then a part value.
struct stcEffectPlacement {
    float mX, mY, mDepth;
    int32_t mPart;
    int32_t mRest[8];
};
struct stcEffectAnime {
    stcEffectPlacement mPlacement;
    float mScale;
    int32_t mAnimId;
    int32_t mElapsed;
    // -1 until stopped from outside, 0 until the animation's end key, n
    // frames.
    int32_t mFrames;
    clsAnimPlayManager* mPlay;
    const clsGameCamera* mCamera;
};
// While set, every animation task ends at its next update.
extern uint8_t g_EffectAnimeStopAll;
// Animation `animId` of file `file` at the placement; scale and draw value
// are percentages (the scale's sign is dropped). Mode 1 plays in play mode
// 7 at the placement as a place on the screen; mode 2 sets the part value
// to minus the placement's part value.
void gEffectAnime(int32_t file, int32_t animId, int32_t frames, float scalePercent, float drawValuePercent,
                  const stcEffectPlacement* placement, const clsGameCamera* camera, int32_t mode);
void gEffectAnimeStopAll();
void gEffectAnimeStopAllOff();
uint8_t gEffectAnimeUpdate(void* block);

// ---- delayed model effect ----
struct stcEffectQuad {
    float mPosition[4];
    int32_t mRotation[4];  // degrees
    int32_t mColour[4];    // percentages
    int32_t mScale[4];     // percentages x, y, z
    int32_t mStartByte;
    int32_t mSpeed;  // percentage
    int32_t mDelay;
    int32_t mLifetime;  // -1 endless
    int32_t mEffectIndex;
    int32_t mDrawValue;
    uint8_t mReleaseFlag;
};
// Spawns model effect `effectIndex` of the pool after `delay` updates
// (counted also while the game is paused) with the given transform, colour,
// speed, lifetime and release flag, and starts it; dropped when the pool has
// no free slot or the effect is not loaded.
void gEffectQuad(int32_t effectIndex, const float position[3], const int32_t rotation[3], const int32_t colour[4],
                 int32_t startByte, const int32_t scale[3], int32_t speedPercent, int32_t drawValue, int32_t delay,
                 int32_t lifetime, uint8_t releaseFlag);
uint8_t gEffectQuadUpdate(void* block);
