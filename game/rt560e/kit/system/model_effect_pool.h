#pragma once
// The model-effect pool: 256 slots, each a model of a 3D-manager row (the
// effect banks' rows 700-1019, the map-object and on-demand model rows the
// character figures show) with what its per-frame step needs: a play
// state, a position it follows, a hold and a play range. Script effect
// objects, the character figures and other owners take slots, start them
// and free them; the game frame steps the pool once a frame and draws it
// once a frame. Main thread only.

#include <cstdint>

#include "game/wrap/tisk/other/tov3dobject.h"

inline constexpr int32_t kModelEffectCount = 256;

struct stcModelSlot;

struct stcModelEffect {
    C_TovModel mModel;
    int32_t mInUse;
    // 1: hidden while behind or within 20 units of the camera.
    int32_t mCullTest;
    // When set, the position is copied from these three floats every update.
    const float* mPositionSource;
    // 0 idle, 1 running, 2 frozen and hidden, 3 ending.
    int16_t mState;
    // While positive the motion stands still; one less each unpaused update.
    int16_t mDelay;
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
    // Updates left, -1 without limit.
    int32_t mLifetime;
    // The cull test's outcome this update.
    int32_t mVisibleResult;
    // Marks effects that are freed together.
    int32_t mReleaseFlag;
    // The speed taken away while the motion is held, -1 when none.
    float mSavedSpeed;
    // The playing flag as it stood at the start of the update.
    int32_t mPlayingCopy;
    // Draw settings the owners set: the first draw value (a depth bias,
    // added to the draw depth), the first and second draw bytes.
    int32_t mDepthBias;
    uint8_t mDrawVariant;
    int32_t mDrawSwitch;
    // What a character figure hands the model it shows: the pose of a model
    // it starts no motion for, the motion it started last (-1 none), and
    // the figure's model slot that holds it (null when no figure does).
    int32_t mPose;
    int32_t mMotionId;
    stcModelSlot* mHolder;
};

extern stcModelEffect g_ModelEffects[kModelEffectCount];
// Where the next search for a free slot starts (the last slot taken).
extern int32_t g_ModelEffectNext;

class clsGameCamera;

// A slot showing model `effectIndex` of the effect table: null when it is
// not loaded or all slots are in use. The slot is visible, loops without
// end, follows nothing, lives without limit, has its cull test on and does
// not play until started. The search starts at the slot last taken and
// wraps to slot 0.
stcModelEffect* gSpawnModelEffect(int32_t effectIndex, int32_t ignored, const clsGameCamera* camera,
                                  int32_t ignoredFlag);
stcModelEffect* gSpawnModelEffectSimple(int32_t effectIndex);
// The same, bound to model `modelId` of 3D-manager row `row` directly.
stcModelEffect* gSpawnModelEffectById(int32_t modelId, int32_t row);
// The models a character figure shows: by model number (its own row, the
// number also its id) or by kind (the kind is the row, the number the id).
// Null when the row holds no model or all slots are in use; a number that
// the row's id table lacks shows the row's first model.
stcModelEffect* gCreateModelByNumber(int32_t number);
stcModelEffect* gCreateModelByKind(int32_t number, int32_t kind);
// Starts motion `motion` of a figure's model: the motion is kept and the
// model plays from the start of its range. (The motion number picks no
// frames of its own: every motion plays the model's frames; the flags are
// not read.)
void gStartModelMotion(stcModelEffect* slot, int32_t motion, uint32_t flags);
// Plays the motion from the range start (from the range end, or the last
// frame, at a negative speed).
void gStartModelEffect(stcModelEffect* slot);
// All four 0 clear the range; otherwise the range is set and the frame put
// at its start.
void gSetModelEffectRange(stcModelEffect* slot, int32_t start, int32_t end, int32_t holdFrame, int32_t holdLength);
// Binds the slot to another model of its row, keeping its place, turn and
// scale. Answers -1.
int32_t gModelEffectRebind(stcModelEffect* slot, int32_t id);
void gSetModelEffectCull(stcModelEffect* slot, int32_t value);
// The second draw byte of the effect's model.
void gSetModelDrawByteC(stcModelEffect* slot, int32_t value);
void gModelEffectSetDrawSwitch(stcModelEffect* slot, int32_t value);
// Frees the slot (null: nothing).
void gModelEffectSlotReset(stcModelEffect* slot);
// Every slot free, the search from slot 0. (Both forms give the models'
// instances back: a reset that kept them would leave them taken for good.)
void gResetModelEffects();
void gResetModelEffectsRelease();
// Frees every slot that no figure holds (mHolder null), the search from
// slot 0. A figure's model stays with its figure, which frees it itself when
// it leaves or takes another: the battle entry clears what the previous
// screen left without taking the models of the figures already standing on
// the field.
void gResetUnheldModelEffects();
// Frees the slots in use whose release flag is set.
void gReleaseMarkedModelEffects();

// The game frame's step and draw of the pool.
void gUpdateModelEffects();
void gDrawModelEffects();
