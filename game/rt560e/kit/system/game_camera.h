#pragma once
// The one 3D camera of all scenes. It orbits a look-at target at a distance
// with pitch, yaw and roll (radians, kept in -pi..pi); target, angles,
// distance and lens change over frames (0 frames: at once, with an update
// run straight away). On top: smooth follow, a battle tilt, a screen shake,
// look-at modes, a ten-deep stack of angle sets and a light that can follow
// the camera. mUpdate, once a frame, hands the view and projection to the
// presentation layer. Main thread.

#include <cstdint>

#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/kit/system/motion_curve.h"

// A value eased over frames: curve 0 none (jumps to `to`), 1 linear clamp,
// 2 the geometric curve.
struct stcEasedValue {
    float mFramesLeft;
    int32_t mTotalFrames;
    int32_t mCurve;
    stcEaseCurve mEase;
    float mFrom;
    float mTo;
    float mCurrent;
    void mStart(float from, float to, float frames);
    // The geometric curve: every `step` frames cover `ratio` + 1 times the
    // distance of the step before (a negative ratio r: 1 / (1 - r) times).
    void mStartCurve(float from, float to, float frames, float ratio, int32_t step);
    void mStep();
    void mEvaluate();
};

class clsGameCamera {
public:
    clsGameCamera();

    void mUpdate();
    // The view base's defaults: distance 750, pitch pi/8, yaw 3pi/4, lens 5120.
    void mApply();
    void mReset();
    void mSetTarget(float x, float y, float z, float frames);
    void mSetTargetAccel(float x, float y, float z, float frames, float e, int32_t period);
    void mSetAngles(float pitch, float yaw, float roll, float frames);
    void mAddAngles(float dpitch, float dyaw, float droll, float frames);
    void mSetDistance(float distance, float frames);
    void mSetDistanceCurve(float distance, float frames, float ratio, int32_t step);
    void mSetLens(float value, float frames);
    void mSetLensCurve(float value, float frames, float ratio, int32_t step);
    // Angle animations in hundredths of a degree; a rate e >= 0 makes the
    // turn speed up by e + 1 every `period` frames, a negative one slow down.
    void mAnimateAnglesTo(int32_t pitch, int32_t yaw, int32_t roll, int32_t frames, float e, int32_t period);
    void mAnimateAnglesBy(int32_t dpitch, int32_t dyaw, int32_t droll, int32_t frames, float e, int32_t period);
    void mStopAngleAnimation();
    void mShakeVertical(float amplitude, int16_t frames);
    void mShakeHorizontal(float amplitude, int16_t frames);
    void mSetShakeQuarterTurn(uint8_t on) { mShakeQuarterTurn = on; }
    void mPushAngles();
    int32_t mPopAngles();
    // The light turns with the camera from `direction` (scene colour slot
    // 0's, negated by the caller's convention here).
    void mSetLightFollow(int32_t on, const float direction[3]);
    void mGetTarget(float out[3]) const;
    void mGetAngles(float out[3]) const;
    int32_t mGetShakeOffsetY() const { return static_cast<int32_t>(mShakeOffset[1]); }
    void mPresetCloseUp(float frames);

    // The distance as its ease curve stands this frame.
    float mGetEasedDistance() const { return mDistanceEase.mCurrent; }
    // The current yaw in radians, -pi..pi.
    float mGetYaw() const { return mAngles[1]; }
    // The yaw in whole degrees, as the terrain draw takes it (cut toward 0;
    // 0 when the angle is not a usable number).
    int32_t mGetYawWholeDegrees() const;

    // View base.
    float mViewMatrix[4][4];
    float mProjMatrix[4][4];
    float mEye[3];
    float mViewDir[4];
    int32_t mDistance;
    float mOrigin[3];
    float mViewAngles[3];
    int32_t mLensValue;
    float mNear, mFar;

    // Control state.
    float mTarget[3];
    float mAngles[3];
    int16_t mMode;
    int16_t mSmoothFollow;
    float mViewOrigin[3];
    float mFinalAngles[4];
    float mBaseAngles[3];
    float mTargetGoal[3];
    float mTargetStep[3];
    float mTargetFrames;
    stcEasedValue mDistanceEase;
    stcEasedValue mLensEase;
    float mLensUsed;
    int32_t mStackCount;
    float mStack[10][4];
    float mAngleGoals[3];
    float mAngleSteps[3];
    float mAngleFrames;
    float mShakeOffset[3];
    float mLookAt[3];
    float mShakeVerticalAmp, mShakeHorizontalAmp;
    int16_t mShakeFrames;
    int16_t mShakeToggle;
    uint8_t mShakeQuarterTurn;
    float mAccelFactor;
    float mStepMultipliers[3];
    int32_t mAccelFrames;
    int16_t mAccelPeriod;
    int16_t mAccelKind;
    stcVec4Fade mAngleFade;
    uint16_t mAngleFadeMode;
    int32_t mLightFollows;
    float mLightDir[4];
    int32_t mTiltEnable;
    int32_t mViewState;
    float mTiltOffsets[3];
    uint8_t mTiltLock;
    // The layout toggle: while the switch is 1 the players may flip the
    // value between an even and an odd number; an even value turns the
    // direction buttons' layout.
    int32_t mLayoutSwitch = 0;
    int32_t mLayoutValue = 0;

private:
    void mApplyTilt();
    void mBuildView();
};

// Whether an event script or a talk holds the scene (the tilt waits while
// one does); installed by the script side, none means neither runs.
void gSetCameraSceneBusyQuery(bool (*query)());

extern clsGameCamera g_GameCamera;

// The unit the camera follows: 0 none, -1 released, otherwise a battle unit
// index or an event actor id, plus 1. Scripts set it.
extern int32_t g_CameraFollowUnit;
