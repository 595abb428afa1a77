#pragma once
// The model-effect pool: 256 slots, each a model of the effect table (the
// effect banks, 3D-manager rows 700-1019) with what its per-frame step
// needs: a play state, a position it follows, a hold and a play range.
// Script effect objects and other owners take slots, start them and free
// them; the game frame steps the pool once a frame and draws it once a
// frame. Main thread only.

#include <cstdint>

#include "game/wrap/tisk/other/tov3dobject.h"

inline constexpr int32_t kModelEffectCount = 256;

struct stcModelEffect {
    C_TovModel mModel;
    int32_t mInUse;
    // 0 idle, 1 running, 2 frozen and hidden, 3 ending.
    int16_t mState;
    // While positive the motion stands still; one less each unpaused update.
    int16_t mHoldFrames;
    // When set, the position is copied from these three floats every update.
    const float* mPositionSource;
    // The play range: start, end (0: the model's last frame), the frame at
    // which the motion pauses and for how many frames of motion.
    int32_t mRangeStart;
    int32_t mRangeEnd;
    int32_t mRangeHoldFrame;
    int32_t mRangeHoldLength;
    int32_t mRangeOn;
    float mRangePosition;
    float mRangeHoldLeft;
    int32_t mRow;
    // Draw settings the owners set: depth bias (added to the draw depth),
    // draw variant and draw switch.
    int32_t mDepthBias;
    uint8_t mDrawVariant;
    int32_t mDrawSwitch;
    // The speed taken away while the motion is held, -1 when none.
    float mSavedSpeed;
};

extern stcModelEffect g_ModelEffects[kModelEffectCount];
// Where the next search for a free slot starts (the last slot taken).
extern int32_t g_ModelEffectNext;

// A slot showing effect model `effectId` of the effect table: null when the
// id is not decoded or all slots are in use. The slot is visible, loops
// without end, follows nothing and does not play until started.
stcModelEffect* gSpawnModelEffectSimple(int32_t effectId);
// Plays the motion from the range start (from the range end, or the last
// frame, at a negative speed).
void gStartModelEffect(stcModelEffect* slot);
// All four 0 clear the range; otherwise the range is set and the frame put
// at its start.
void gSetModelEffectRange(stcModelEffect* slot, int32_t start, int32_t end, int32_t holdFrame, int32_t holdLength);
void gModelEffectSetDrawSwitch(stcModelEffect* slot, int32_t value);
// Frees the slot (null: nothing).
void gModelEffectSlotReset(stcModelEffect* slot);
// Every slot free, the search from slot 0.
void gResetModelEffects();

// The game frame's step and draw of the pool.
void gUpdateModelEffects();
void gDrawModelEffects();
