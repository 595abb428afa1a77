#pragma once
// The map cursor, g_Cursor, and sixteen further cell markers, g_SubCursors.
// On battle maps, in the editors and on several screens the cursor is the
// cell cursor (animation 9000) that the mouse drags near the screen edges;
// on the base field it takes the look of the lead character and is the
// figure the player walks, jumps and steers with the buttons, the stick or
// a click. Main thread only.

#include <cstdint>

#include "game/rt560e/field/traceobj/chranmobj.h"

class clsGameCamera;

inline constexpr int32_t kCursorAnimation = 9000;
inline constexpr int32_t kSubCursorCount = 16;

class clsCursor : public ChrAnmObj {
public:
    clsCursor();
    ~clsCursor() override = default;

    void mInit();
    void mReset();
    void mClearMouseState();
    void mClearWalkTarget();
    // The cell cursor, playing the motion.
    void mShow(int32_t motion);
    // The lead character's look, walking in eight directions.
    void mSetLeaderAppearance();
    void mRestartAnimation();

    // The mouse point while mouse-driven, else the object's.
    float mGetX();
    float mGetZ();
    float mGetHeight();

    bool mIsJumping() const { return mJumpState > 0; }
    void mClearJump() {
        mJumpState = 0;
        mJumpFlag = 0;
    }
    bool mIsWalking() const;
    void mStopWalking();

    // The cell cursor dragged by the mouse near the screen edges, once a
    // frame.
    void mMouseDrag(const clsGameCamera* camera);
    // The base-field walker's step, once a frame.
    void mUpdate();
    // Keeps the walker out of the units; the index of the unit touched
    // (-1 none).
    void mPushOutOfUnits(int32_t* outIndex);
    void mBlockAtEdges();
    void mUpdateJump();

    int32_t mAppearance;  // 0 none, 1 cell cursor, 2 lead character
    int32_t mJumpState;
    uint8_t mJumpFlag;
    int32_t mWalkState;
    // Non-zero while something else drives the cursor (the cursor input
    // then leaves it alone).
    int32_t mBusyWord;
    float mMouseX, mMouseZ;
    uint8_t mDragging;
    uint8_t mMouseDriven;
    float mWalkTargetX, mWalkTargetZ;
    int32_t mStuckFrames;
    int32_t mWalkFrames;
    uint8_t mInputLock;
    uint8_t mClickLatch;
    int32_t mJumpCount;
};

extern clsCursor g_Cursor;
extern clsCursor g_SubCursors[kSubCursorCount];

// The battle's first frame: each sub-cursor reset, shown as a cell cursor
// with motion 2, hidden without restarting its motion, without gravity.
void gInitSubCursors();

// A facing in degrees rounded to a multiple of 15 (remainders up to 7
// toward zero, else away from zero) and brought into -180..180.
int32_t gRoundFacingTo15(float degrees);
// (a, b) turned by the angle in degrees (brought into 0..360 first).
void gRotatePolar(float degrees, float a, float b, float* outX, float* outZ);
