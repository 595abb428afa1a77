#pragma once
// The two lowest classes of the game object tree. A move object is a point of
// world space (x and z along the ground, one cell 12 units square; y is the
// height and grows downward, so a falling object's y grows) with everything
// that moves it over time: velocity, gravity and landing, timed straight moves
// with acceleration, parabolic jumps, eased curve moves, orbits and arc
// motions. A traced object is a move object that can hang under a parent at
// an offset and carries a tweened local scale and rotation; a parent places
// its children every frame. Objects live in static storage and are reset,
// never allocated per use. Main thread only.

#include <cstdint>

#include "game/rt560e/kit/system/motion_curve.h"

struct stcTovMatrix;

inline constexpr float kDefaultGravity = 0.163f;

// One bit per class of an object's chain.
enum : uint32_t {
    kKindMoveObj = 1,
    kKindTraceObj = 2,
    kKindEffectObj = 4,
    kKindChrAnmObj = 8,
    kKindCharacter = 16,
};

class clsMoveObj {
public:
    clsMoveObj();
    virtual ~clsMoveObj() = default;

    // Slots 1-5.
    virtual uint32_t mGetKindMask() const { return kKindMoveObj; }
    virtual int32_t mUpdate(int32_t flag, int32_t carrier);
    virtual void mGetPosition(float out[3]);
    virtual void mMoveTo(float x, float y, float z, float frames);
    virtual void mOnPositionSet() {}

    // Position; the setters do not call mOnPositionSet.
    void mSetPosition(float x, float y, float z);
    void mSetPositionVec(const float v[3]) { mSetPosition(v[0], v[1], v[2]); }
    void mCallGetPosition(float out[3]) { mGetPosition(out); }
    void mGetPositionVec3(float out[3]) { mGetPosition(out); }
    float mGetPosX();
    float mGetPosY();
    float mGetPosZ();
    float mGetY() const { return mPos[1]; }
    void mGetAltPosition(float out[3]) const;
    void mGetPrevPosition(float out[3]) const;

    // Cells (size -1 means 12).
    int32_t mGetCellX(int32_t size = -1) const;
    int32_t mGetCellZ(int32_t size = -1) const;
    // Truncated, one less on an axis whose coordinate is negative.
    void mGetCell(int32_t* cx, int32_t* cz) const;
    // Packed cell: x in the low 16 bits, z in the high 16 bits.
    void mPlaceAtCell(uint32_t packed, int32_t size = -1);

    // Ground and origin.
    void mSnapToGround();
    void mSetOriginHere();
    void mSetOriginOnGround();

    // Stopping.
    void mResetMotion(bool keepVertical);
    void mStopAll();
    void mResetMoveState();
    bool mIsMoving() const;
    void mSetGravity(float value, bool stop);

    // Timed moves and jumps.
    void mAccelMoveTo(float x, float y, float z, float frames, float ratio, int32_t interval);
    void mAccelMoveToVec(const float v[3], float frames, float ratio, int32_t interval) {
        mAccelMoveTo(v[0], v[1], v[2], frames, ratio, interval);
    }
    void mAccelMoveToFrames(const float v[3], int32_t frames, float ratio, int32_t interval) {
        mAccelMoveTo(v[0], v[1], v[2], static_cast<float>(frames), ratio, interval);
    }
    void mJumpTo(float x, float y, float z, float height, float frames);
    void mJumpToVec(const float v[3], float height, float frames) { mJumpTo(v[0], v[1], v[2], height, frames); }
    void mAccelJumpTo(float x, float y, float z, float height, float frames, float ratio, int32_t interval);
    void mAccelJumpToEx(float x, float y, float referenceY, float z, float height, float frames, float ratio,
                        int32_t interval, float verticalRatio, int32_t verticalInterval);

    // Curve moves.
    void mCurveMoveLinear(float x, float y, float z, int32_t frames);
    void mCurveMoveLinearVec(const float v[3], int32_t frames) { mCurveMoveLinear(v[0], v[1], v[2], frames); }
    void mCurveMoveEased(float x, float y, float z, int32_t frames, float ratio, int32_t step);
    void mCurveMoveEaseIn(float x, float y, float z, int32_t frames);
    void mCurveMoveEaseInVec(const float v[3], int32_t frames) { mCurveMoveEaseIn(v[0], v[1], v[2], frames); }
    void mCurveMoveArc(float x, float y, float z, float apexY, int32_t frames);
    void mCurveMoveArcVec(const float v[3], float apexY, int32_t frames) {
        mCurveMoveArc(v[0], v[1], v[2], apexY, frames);
    }
    void mCurveMoveArcByGravity(float x, float y, float z, float apexY, float gravity);
    void mCurveMoveArcHang(float x, float y, float z, float apexY, int32_t frames, float exponent);
    void mCurveMoveEasedArc(float x, float y, float z, float apexY, int32_t frames, float ratio, int32_t step);
    void mCurveMoveArcHangVertical(float x, float y, float z, float apexY, int32_t frames, float exponent);
    void mCurveMoveEasedArcHang(float x, float y, float z, float apexY, int32_t frames, float exponent, float ratio,
                                int32_t step);

    // Orbit and arc motion.
    void mStartOrbit(clsMoveObj* centre, float centreX, float endRadius, float centreZ, float sweep, int32_t frames,
                     float startAngle);
    void mStartArcPath(float x, float y, float z, int32_t frames, float bendPercent, float bendDegrees,
                       float bendSize, int32_t mode);
    void mStartArcPathVec(const float v[3], int32_t frames, float bendPercent, float bendDegrees, float bendSize,
                          int32_t mode) {
        mStartArcPath(v[0], v[1], v[2], frames, bendPercent, bendDegrees, bendSize, mode);
    }

    void mStepMotion();

    // 1. Position.
    float mPos[3];
    // 2. Origin and ground height.
    float mOriginX, mGroundY, mOriginY, mOriginZ;
    // 3-5.
    float mVel[3];
    float mGravity;
    float mDescentSpeed;
    // 6-10. Timed move.
    float mDest[3];
    float mStep[3];
    float mAccelRatio;
    float mFactor[3];
    int16_t mAccelFrames;
    uint8_t mAccelMode;
    uint8_t mAccelInterval;
    // 11-13.
    uint8_t mLanding;
    float mVertRatio, mVertFactor;
    uint8_t mVertMode;
    uint8_t mVertInterval;
    // 14-16.
    int16_t mMoveFramesLeft;
    int16_t mJumpCountdown;
    int16_t mJumpHalf;
    float mJumpDescent;
    // 17. Byte 1 is the walk kind.
    uint32_t mMoveStateWord;
    // 18.
    float mPrev[3];
    // 19-21. Orbit and arc motion.
    clsMoveObj* mOrbitCentre;
    float mOrbitOffset[3];
    float mOrbitAngle, mOrbitStep, mOrbitStartRadius, mOrbitEndRadius;
    int32_t mPathMode, mPathFramesLeft, mPathFramesTotal;
    uint8_t mArcSlot;
    // 22-24. Curve move.
    int32_t mCurveMode;
    int32_t mCurveFramesTotal;
    float mCurveStart[3];
    stcEaseCurve mCurveEase;
    stcJumpCurve mCurveArc;

private:
    void mCurveBegin(float x, float y, float z, int32_t frames);
    // The vertical half of a jump whose horizontal move has just started:
    // rise by `height` over the first half of `frames`, land at y.
    void mStartJumpArc(float y, float startY, float height, float frames);
    void mStepCurve();
};

// Sets x and z to their cell's centre and stops the horizontal motion.
void gSnapToCellCentre(clsMoveObj* object);
void gCallMoveTo(clsMoveObj* object, float x, float y, float z, float frames);

// Three values eased over frames: the local scale and rotation.
struct stcTween3 {
    float mFramesLeft;
    int32_t mFramesTotal;
    int32_t mCurveKind;  // 1 linear clamped, 2 ease curve, other linear
    stcEaseCurve mCurve;
    float mStart[3];
    float mTarget[3];
    float mCurrent[3];

    void mStart3(const float target[3], int32_t frames, float ratio, int32_t step);
    void mSetAtOnce(float x, float y, float z);
    // Frames left - 1 above 1, else 0 and the curve off.
    void mStepFrame();
    void mEval();
};

class clsTraceObj : public clsMoveObj {
public:
    clsTraceObj();

    uint32_t mGetKindMask() const override { return kKindMoveObj | kKindTraceObj; }
    int32_t mUpdate(int32_t flag, int32_t carrier) override;
    void mOnPositionSet() override { mUpdateChildren(1); }
    // Slots 6-12.
    virtual void mDetach();
    virtual void mApplyWorldPosition(const float position[3], const float* matrixOrOffset);
    virtual void mPostUpdate() {}
    virtual void mGetScale(float out[3]);
    virtual void mGetRotation(float out[3]);
    virtual void mUpdateMatrix() { mUpdateChildren(1); }
    virtual void mRebuildMatrix() { mUpdateChildren(1); }

    void mResetTrace();
    // Always true: detaches first, then refuses a null parent, the object
    // itself or one of its descendants.
    bool mAttachTo(clsTraceObj* parent, float x, float y, float z);
    // Keeps the world position; refuses the same parents as mAttachTo.
    bool mAttachKeepWorld(clsTraceObj* parent);
    void mReleaseLinks();
    void mUnlinkFirstChild();
    void mLinkChild(clsTraceObj* child);
    bool mIsAncestorOf(const clsTraceObj* other) const;

    void mScaleTo(float x, float y, float z, int32_t frames, float ratio, int32_t step);
    void mScaleBy(float x, float y, float z, int32_t frames, float ratio, int32_t step);
    void mRotateTo(float x, float y, float z, int32_t frames, float ratio, int32_t step);
    void mRotateBy(float x, float y, float z, int32_t frames, float ratio, int32_t step);
    void mSetRotationOrderForAngle(int32_t order, float angle);
    void mSetRotationOrder(int32_t order) { mRotationOrder = order; }
    void mSetInheritTransform(uint8_t on) { mInherit = on; }

    void mBuildLocalMatrix(stcTovMatrix* out);
    void mBuildWorldMatrix(stcTovMatrix* out);
    bool mBuildInverseWorldMatrix(stcTovMatrix* out);
    void mGetWorldRotation(float out[3]);
    void mGetWorldScale(float out[3]);
    void mGetInheritedRotation(float out[3]);
    void mGetInheritedScale(float out[3]);
    void mGetLocalRotation(float out[3]) const;
    void mGetLocalScale(float out[3]) const;

    void mUpdateChildren(int32_t mode);
    void mUpdateAsChild(int32_t mode, const stcTovMatrix& parentMatrix);

    clsTraceObj* mGetParent() const { return mParent; }
    clsTraceObj* mGetFirstChild() const { return mChild; }
    clsTraceObj* mGetNext() const { return mNext; }

    // Link part.
    clsTraceObj* mPrevSibling;
    clsTraceObj* mNext;
    clsTraceObj* mParent;
    clsTraceObj* mChild;
    float mOffset[4];
    stcTween3 mScaleTween;
    stcTween3 mRotationTween;
    int32_t mRotationOrder;
    uint8_t mInherit;
    uint8_t mPassOn;

private:
    void mUnlink();
    void mStepTweens();
};

// The local matrix's rotation part in one of the six orders (scale first,
// row vectors); any other order leaves the scale alone.
void gBuildScaleRotation(stcTovMatrix* out, const float scale[3], const float rotation[3], int32_t order);
