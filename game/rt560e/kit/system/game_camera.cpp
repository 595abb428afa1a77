/*
 * Moves the camera frame by frame and hands the result to the graphics context. Setters store a
 * goal with a step or an ease; mUpdate advances target, angles, lens, distance and shake in a
 * fixed order, places mViewOrigin by mode, adds the tilt and ends in mBuildView, which builds the
 * matrices. The target, angle, distance and lens setters, when given zero frames, apply the value
 * and run mUpdate on the spot, which also moves the other running motions on by a frame. Angles
 * are radians, but the angle animations and the tilt count in degrees.
 */
#include "game/rt560e/kit/system/game_camera.h"

#include <cmath>
#include <cstring>

#include "game/rt560e/kit/system/pause.h"
#include "game/wrap/tisk/common/tov_math.h"
#include "game/wrap/tisk/graphics/tov_graphics_context.h"

clsGameCamera g_GameCamera;
int32_t g_CameraFollowUnit = 0;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;

// The tilt in whole degrees and its delay, kept beside the camera.
int32_t g_TiltPitchDegrees = 0;
int32_t g_TiltYawDegrees = 0;
int32_t g_TiltDelay = 0;
bool (*g_SceneBusy)() = nullptr;

// Brings an angle of many turns into -pi to pi: 7 loses one whole turn and gives 0.717, while 4
// has none to lose and becomes -2.283.
float WrapTurns(float a) {
    a -= kTwoPi * std::trunc(a / kTwoPi);
    if (a > kPi) a -= kTwoPi;
    else if (a < -kPi) a += kTwoPi;
    return a;
}

// One addition or subtraction of a full turn: the shorter way round.
float WrapOnce(float a) {
    if (a > kPi) return a - kTwoPi;
    if (a < -kPi) return a + kTwoPi;
    return a;
}

// Degrees brought into 0..360 and back to radians, as the orbit reads them.
float OrbitRadians(float radians) {
    float degrees = std::fmod(radians * 180.0f / kPi, 360.0f);
    if (degrees < 0) degrees += 360.0f;
    return degrees * 0.017453f;
}

void Multiply(const float a[4][4], const float b[4][4], float out[4][4]) {
    // Collecting into a local lets `out` be one of the inputs, as mBuildView does. Vectors are
    // rows, so `a` acts before `b`.
    float r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            r[i][j] = 0;
            for (int k = 0; k < 4; ++k) r[i][j] += a[i][k] * b[k][j];
        }
    std::memcpy(out, r, sizeof r);
}

}  // namespace

void stcEasedValue::mStart(float from, float to, float frames) {
    mFrom = from;
    mTo = to;
    mFramesLeft = frames;
    mTotalFrames = static_cast<int32_t>(frames);
    mCurve = frames > 0 ? 1 : 0;
    mEvaluate();
}

void stcEasedValue::mStartCurve(float from, float to, float frames, float ratio, int32_t step) {
    mFrom = from;
    mTo = to;
    mFramesLeft = frames;
    mTotalFrames = static_cast<int32_t>(frames);
    mCurve = frames > 0 ? 2 : 0;
    // Has to come before mEvaluate, which already reads mEase. The factor stays positive: a ratio
    // of 0.5 gives 1.5, and -1 gives 1 / 2 = 0.5.
    mEase.mInit(ratio >= 0 ? ratio + 1 : 1 / (1 - ratio), mTotalFrames, step);
    mEvaluate();
}

void stcEasedValue::mStep() {
    if (mFramesLeft <= 1) {
        mFramesLeft = 0;
        mCurve = 0;
    } else {
        mFramesLeft -= 1;
    }
    mEvaluate();
}

void stcEasedValue::mEvaluate() {
    // The share of time used up, or 1 when no frames are left. After one step of ten, 9 are left
    // and t is 0.1; if e is 0.1 too, a move from 750 to 150 stands at 600 * 0.9 + 150 = 690.
    const float t = (mFramesLeft != 0 && mTotalFrames != 0) ? 1.0f - mFramesLeft / static_cast<float>(mTotalFrames)
                                                           : 1.0f;
    float e = t;
    if (mCurve == 1) e = gEaseLinearClamp(&mEase, t);
    else if (mCurve == 2) e = mEase.mEval(t);
    mCurrent = (1.0f - e == 0.0f) ? mTo : (mFrom - mTo) * (1.0f - e) + mTo;
}

void gSetCameraSceneBusyQuery(bool (*query)()) { g_SceneBusy = query; }

clsGameCamera::clsGameCamera() {
    // Has to stay first, as it wipes whatever was set before it. mReset does not touch members
    // such as mTarget and mStackCount, so their zero comes from here.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    mApply();
    mLensEase.mStart(5120, 5120, 0);
    mReset();
}

void clsGameCamera::mApply() {
    mDistance = 750;
    mOrigin[1] = 0;
    mViewAngles[0] = 0.3926991f;
    mViewAngles[1] = 2.3561945f;
    mLensValue = 5120;
    mNear = 1.0f;
    mFar = 1048575.9f;
}

// Returns distance, shake, angles and tilt to their start but keeps the target, the angle stack
// and the light settings. The tilt degrees live outside the object, so they are cleared here by
// hand.
void clsGameCamera::mReset() {
    mDistanceEase.mStart(750, 750, 0);
    mShakeFrames = 0;
    mShakeToggle = 0;
    mShakeVerticalAmp = mShakeHorizontalAmp = 0;
    for (float& o : mShakeOffset) o = 0;
    mMode = 1;
    mLensUsed = 5120;
    std::memset(&mAngleFade, 0, sizeof mAngleFade);
    mAngleFadeMode = 0;
    const float start[3] = {kPi / 6, 0, 0};
    for (int i = 0; i < 3; ++i) {
        mAngles[i] = mAngleGoals[i] = mFinalAngles[i] = start[i];
        mAngleSteps[i] = 0;
        mViewOrigin[i] = 0;
        mTiltOffsets[i] = 0;
    }
    mAngleFrames = 0;
    mTiltEnable = 0;
    mViewState = 0;
    mTiltLock = 0;
    g_TiltPitchDegrees = g_TiltYawDegrees = g_TiltDelay = 0;
}

// An even move: from 0 to 60 in 6 frames the step is 10 per mUpdate. Starting one ends an
// accelerated move and puts the multipliers back to 1.
void clsGameCamera::mSetTarget(float x, float y, float z, float frames) {
    const float goal[3] = {x, y, z};
    mAccelFrames = 0;
    mAccelKind = 0;
    mTargetFrames = frames;
    for (int i = 0; i < 3; ++i) {
        mTargetGoal[i] = goal[i];
        mStepMultipliers[i] = 1;
    }
    if (frames == 0) {
        for (int i = 0; i < 3; ++i) mTarget[i] = goal[i];
        mUpdate();
        return;
    }
    for (int i = 0; i < 3; ++i) mTargetStep[i] = (goal[i] - mTarget[i]) / frames;
}

// Changes the step size by a factor every `period` frames, growing for a positive e and shrinking
// for a negative one. The base step is the distance divided by the sum of the multipliers, so the
// steps add up to about the whole way.
void clsGameCamera::mSetTargetAccel(float x, float y, float z, float frames, float e, int32_t period) {
    const float goal[3] = {x, y, z};
    mTargetFrames = frames;
    mAccelFrames = static_cast<int32_t>(frames);
    for (int i = 0; i < 3; ++i) mTargetGoal[i] = goal[i];
    if (frames == 0) {
        for (int i = 0; i < 3; ++i) {
            mTarget[i] = goal[i];
            mStepMultipliers[i] = 1;
        }
        mAccelFactor = 1;
        mAccelKind = 0;
        mUpdate();
        return;
    }
    // With no period the step is the whole distance, so the next mUpdate lands on the goal.
    if (period == 0) {
        for (int i = 0; i < 3; ++i) {
            mStepMultipliers[i] = 1;
            mTargetStep[i] = goal[i] - mTarget[i];
        }
        mAccelFrames = 0;
        mAccelKind = 0;
        return;
    }
    mAccelPeriod = static_cast<int16_t>(period);
    mAccelKind = e >= 0 ? 1 : 2;
    mAccelFactor = e >= 0 ? 1 + e : 1 - e;
    const int32_t count = mAccelKind == 2 ? static_cast<int32_t>(frames) : static_cast<int32_t>(frames) + 1;
    float sum = 0, m = 1;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0 && i % period == 0) m *= mAccelFactor;
        sum += m;
    }
    // A shrinking move starts at the largest multiplier and is divided down. With e = -1, period 2
    // and 4 frames the sum is 1 + 1 + 2 + 2 = 6, and mUpdate then uses 2, 2, 1 and 1, which covers
    // the distance.
    const float start = mAccelKind == 1 ? mAccelFactor : m;
    for (int i = 0; i < 3; ++i) {
        mStepMultipliers[i] = start;
        mTargetStep[i] = sum != 0 ? (goal[i] - mTarget[i]) / sum : 0;
    }
}

void clsGameCamera::mSetAngles(float pitch, float yaw, float roll, float frames) {
    const float goal[3] = {pitch, yaw, roll};
    mAngleFrames = frames;
    if (frames == 0) {
        for (int i = 0; i < 3; ++i) mAngles[i] = mAngleGoals[i] = mFinalAngles[i] = goal[i];
        mUpdate();
        return;
    }
    for (int i = 0; i < 3; ++i) {
        // Takes the shorter way round: from yaw 3 to -3 the difference of -6 becomes 0.283.
        mAngleSteps[i] = WrapOnce(goal[i] - mAngles[i]) / frames;
        mAngleGoals[i] = WrapOnce(goal[i]);
    }
}

void clsGameCamera::mAddAngles(float dpitch, float dyaw, float droll, float frames) {
    const float delta[3] = {dpitch, dyaw, droll};
    mAngleFrames = frames;
    if (frames == 0) {
        for (int i = 0; i < 3; ++i) mAngles[i] = mAngleGoals[i] = mFinalAngles[i] = mAngles[i] + delta[i];
        mUpdate();
        return;
    }
    // The delta is not wrapped as in mSetAngles, so two pi makes a full turn. mUpdate wraps the
    // running angle after each step, which keeps it in range.
    for (int i = 0; i < 3; ++i) mAngleSteps[i] = delta[i] / frames;
}

void clsGameCamera::mSetDistance(float distance, float frames) {
    mDistanceEase.mStart(mDistanceEase.mCurrent, distance, frames);
    if (frames == 0) mUpdate();
}

void clsGameCamera::mSetDistanceCurve(float distance, float frames, float ratio, int32_t step) {
    mDistanceEase.mStartCurve(mDistanceEase.mCurrent, distance, frames, ratio, step);
    if (frames == 0) mUpdate();
}

void clsGameCamera::mSetLensCurve(float value, float frames, float ratio, int32_t step) {
    mLensEase.mStartCurve(mLensEase.mCurrent, value, frames, ratio, step);
    if (frames == 0) {
        mLensUsed = value;
        mLensValue = static_cast<int32_t>(value);
        mUpdate();
    }
}

void clsGameCamera::mSetLens(float value, float frames) {
    mLensEase.mStart(mLensEase.mCurrent, value, frames);
    if (frames == 0) {
        mLensUsed = value;
        mLensValue = static_cast<int32_t>(value);
        mUpdate();
    }
}

// Angles come in hundredths of a degree. A goal of 35000 seen from 10 degrees differs by 340,
// which becomes -20, so the animation ends at -10 instead of going the long way round.
void clsGameCamera::mAnimateAnglesTo(int32_t pitch, int32_t yaw, int32_t roll, int32_t frames, float e,
                                     int32_t period) {
    const float goal[3] = {pitch / 100.0f, yaw / 100.0f, roll / 100.0f};
    float end[3];
    for (int i = 0; i < 3; ++i) {
        const float from = mFinalAngles[i] * 180.0f / kPi;
        float delta = std::fmod(goal[i] - from, 360.0f);
        if (delta > 180) delta -= 360;
        else if (delta < -180) delta += 360;
        mAngleFade.mCurrent[i] = from;
        end[i] = from + delta;
    }
    mAngleFade.mCurrent[3] = 0;
    mAngleFadeMode = 1;
    gVec4FadeSet(&mAngleFade, end[0] * 100, end[1] * 100, end[2] * 100, 0, static_cast<float>(frames), e, period);
}

// The difference is kept as given, so the end angle for 72000 lies two full turns away.
void clsGameCamera::mAnimateAnglesBy(int32_t dpitch, int32_t dyaw, int32_t droll, int32_t frames, float e,
                                     int32_t period) {
    const float delta[3] = {dpitch / 100.0f, dyaw / 100.0f, droll / 100.0f};
    float end[3];
    for (int i = 0; i < 3; ++i) {
        const float from = mFinalAngles[i] * 180.0f / kPi;
        mAngleFade.mCurrent[i] = from;
        end[i] = from + delta[i];
    }
    mAngleFade.mCurrent[3] = 0;
    mAngleFadeMode = 2;
    gVec4FadeSet(&mAngleFade, end[0] * 100, end[1] * 100, end[2] * 100, 0, static_cast<float>(frames), e, period);
}

void clsGameCamera::mStopAngleAnimation() {
    mAngleFade.mFramesLeft = 0;
    mAngleFadeMode = 0;
}

// Both shakes share mShakeFrames, so starting one also sets how long the other still runs.
void clsGameCamera::mShakeVertical(float amplitude, int16_t frames) {
    mShakeVerticalAmp = amplitude;
    mShakeFrames = frames;
}

void clsGameCamera::mShakeHorizontal(float amplitude, int16_t frames) {
    mShakeHorizontalAmp = amplitude;
    mShakeFrames = frames;
}

void clsGameCamera::mPushAngles() {
    // A push onto a full stack is dropped silently, and the pop meant for it takes the entry below
    // instead.
    if (mStackCount >= 10) return;
    std::memcpy(mStack[mStackCount++], mFinalAngles, sizeof mFinalAngles);
}

int32_t clsGameCamera::mPopAngles() {
    // An empty stack gives 0, the same answer as a successful pop.
    if (mStackCount < 1 || mStackCount > 10) return mStackCount;
    std::memcpy(mFinalAngles, mStack[--mStackCount], sizeof mFinalAngles);
    mSetAngles(mFinalAngles[0], mFinalAngles[1], mFinalAngles[2], 0);
    return 0;
}

void clsGameCamera::mSetLightFollow(int32_t on, const float direction[3]) {
    mLightFollows = on;
    for (int i = 0; i < 3; ++i) mLightDir[i] = direction ? direction[i] : 0.0f;
    mLightDir[3] = 0;
}

void clsGameCamera::mGetTarget(float out[3]) const {
    for (int i = 0; i < 3; ++i) out[i] = mTarget[i];
}

void clsGameCamera::mGetAngles(float out[3]) const {
    for (int i = 0; i < 3; ++i) out[i] = mAngles[i];
}

// The mode is set first because with zero frames each setter below runs mUpdate, which places the
// view by mode. The pitch is -11.25 degrees.
void clsGameCamera::mPresetCloseUp(float frames) {
    mMode = 0;
    mSetDistance(150, frames);
    mSetTarget(0, -15, 0, frames);
    mSetAngles(-kPi / 16, 0, 0, frames);
}

// Adds an extra pitch and yaw that move five degrees a frame, leaving mAngles itself unchanged.
// While mTiltLock is set the stored degrees stand still and the offsets are zero.
void clsGameCamera::mApplyTilt() {
    if (!mTiltLock) {
        const bool busy = g_SceneBusy && g_SceneBusy();
        const bool wanted = mTiltEnable == 1 && (!busy || mViewState >= 2);
        if (wanted) {
            if (g_TiltDelay < 3) {
                ++g_TiltDelay;
            } else if (mViewState & 1) {
                if (g_TiltYawDegrees < 45) g_TiltYawDegrees += 5;
                // The test comes before the addition, so pitch climbs 5, 10, 15, 20, 25 and stops
                // there.
                if (g_TiltPitchDegrees < 24) g_TiltPitchDegrees += 5;
            } else {
                g_TiltYawDegrees = g_TiltYawDegrees > 5 ? g_TiltYawDegrees - 5 : 0;
                g_TiltPitchDegrees = g_TiltPitchDegrees > 5 ? g_TiltPitchDegrees - 5 : 0;
            }
            const int32_t pitchDegrees = static_cast<int32_t>(std::lround(mAngles[0] * 180.0f / kPi));
            // Keeps camera pitch plus tilt within 20 to 80 degrees: at pitch 70 a tilt of 25 makes
            // 95, so it is cut to 10.
            const int32_t sum = pitchDegrees + g_TiltPitchDegrees;
            if (sum < 20) g_TiltPitchDegrees += 20 - sum;
            else if (sum > 80) g_TiltPitchDegrees -= sum - 80;
        } else {
            if (g_TiltDelay > 0) --g_TiltDelay;
            g_TiltYawDegrees = g_TiltYawDegrees > 0 ? (g_TiltYawDegrees > 5 ? g_TiltYawDegrees - 5 : 0) : 0;
            g_TiltPitchDegrees = g_TiltPitchDegrees > 0 ? (g_TiltPitchDegrees > 5 ? g_TiltPitchDegrees - 5 : 0) : 0;
        }
    }
    mTiltOffsets[0] = mTiltLock ? 0 : g_TiltPitchDegrees * kPi / 180.0f;
    mTiltOffsets[1] = mTiltLock ? 0 : g_TiltYawDegrees * kPi / 180.0f;
    mTiltOffsets[2] = 0;
    for (int i = 0; i < 3; ++i) {
        mFinalAngles[i] = mAngles[i] + mTiltOffsets[i];
        mBaseAngles[i] = mAngles[i];
    }
}

// The calls to mSetTarget and mSetAngles in here pass nonzero frame counts. Zero would run mUpdate
// again from inside itself.
void clsGameCamera::mUpdate() {
    if (gIsGamePaused()) {
        for (int i = 0; i < 3; ++i) {
            mViewOrigin[i] = mTarget[i];
            mFinalAngles[i] = mAngles[i];
        }
        mBuildView();
        return;
    }
    // 1. Angle animation.
    gVec4FadeStep(&mAngleFade);
    if (mAngleFadeMode == 1 || mAngleFadeMode == 2) {
        // A one-frame move is enough, because step 5 below carries it out within this same update.
        if (mAngleFade.mFramesLeft >= 0)
            mSetAngles(mAngleFade.mCurrent[0] * kPi / 180.0f, mAngleFade.mCurrent[1] * kPi / 180.0f,
                       mAngleFade.mCurrent[2] * kPi / 180.0f, 1);
        if (mAngleFade.mFramesLeft <= 0) mAngleFadeMode = 0;
    }
    // 2. Target, never passing the goal.
    for (int i = 0; i < 3; ++i) {
        // Does not depend on mTargetFrames, so a remainder left when the frames run out is still
        // walked off. The comparisons below cut the last step at the goal.
        const float step = mTargetStep[i] * (mAccelFrames > 0 ? mStepMultipliers[i] : 1.0f);
        if (mTarget[i] < mTargetGoal[i]) {
            mTarget[i] += step;
            if (mTarget[i] > mTargetGoal[i]) mTarget[i] = mTargetGoal[i];
        } else if (mTarget[i] > mTargetGoal[i]) {
            mTarget[i] += step;
            if (mTarget[i] < mTargetGoal[i]) mTarget[i] = mTargetGoal[i];
        }
    }
    // 3. Target frames, and smooth follow re-aiming with six-frame steps.
    if (mTargetFrames > 0) {
        mTargetFrames -= 1;
        // Re-aiming each frame covers a sixth of what remains: 60 units away moves 10, then 50 / 6
        // = 8.33, so the target slows as it nears. mSetTarget also ends an acceleration here.
        if (mTargetFrames < 6 && mSmoothFollow == 1) {
            mSetTarget(mTargetGoal[0], mTargetGoal[1], mTargetGoal[2], 6);
        }
    }
    // 4. Acceleration.
    if (mAccelFrames > 0) {
        // mTargetFrames was lowered above, so the first frame gives 1 and the multiplier changes
        // after each full period.
        const int32_t elapsed = mAccelFrames - static_cast<int32_t>(mTargetFrames);
        if (mAccelPeriod > 0 && elapsed % mAccelPeriod == 0) {
            for (float& m : mStepMultipliers) m = mAccelKind == 1 ? m * mAccelFactor : m / mAccelFactor;
        }
        if (mTargetFrames <= 0) {
            mAccelFrames = 0;
            mAccelKind = 0;
        }
    }
    // 5. Angles.
    if (mAngleFrames > 0) {
        mAngleFrames -= 1;
        for (int i = 0; i < 3; ++i) mAngles[i] = WrapTurns(mAngles[i] + mAngleSteps[i]);
    }
    // 6. Lens and distance.
    mLensEase.mStep();
    mDistanceEase.mStep();
    mLensUsed = mLensEase.mCurrent;
    mLensValue = static_cast<int32_t>(mLensUsed);
    // 7. Shake.
    if (mShakeFrames > 0) {
        --mShakeFrames;
        mShakeToggle ^= 1;
        // The sign flips every second frame; an amplitude of 10 shifts the view by 1 unit.
        const float s = (mShakeFrames & 2) ? 1.0f : -1.0f;
        mShakeOffset[1] = s * mShakeVerticalAmp * 0.1f;
        const float h = s * mShakeHorizontalAmp * 0.1f;
        // A script may have set any angle: whole degrees of a finite one
        // (as a truncation taken modulo 360), 0 for one that is not.
        const float degrees = std::fmod((mAngles[1] + (mShakeQuarterTurn ? kPi / 2 : 0.0f)) * 180.0f / kPi, 360.0f);
        int32_t d = std::isfinite(degrees) ? static_cast<int32_t>(degrees) : 0;
        if (d < 0) d += 360;
        mShakeOffset[0] = h * std::cos(d * kPi / 180.0f);
        mShakeOffset[2] = h * std::sin(d * kPi / 180.0f);
        if (mShakeFrames == 0) {
            for (float& o : mShakeOffset) o = 0;
            mShakeVerticalAmp = mShakeHorizontalAmp = 0;
        }
    }
    // 8. Mode.
    const auto orbit = [this] {
        const float p = OrbitRadians(mAngles[0]);
        const float y = OrbitRadians(mAngles[1]);
        const float distance = mDistanceEase.mCurrent;
        // With yaw 0, pitch 30 degrees and distance 100, h is 86.6, so the origin lies 50 higher
        // than the target and 86.6 back along z.
        const float h = std::fabs(std::cos(p) * distance);
        mViewOrigin[0] = mTarget[0] - std::sin(y) * h;
        mViewOrigin[1] = mTarget[1] + std::sin(p) * distance;
        mViewOrigin[2] = mTarget[2] - std::cos(y) * h;
    };
    const bool atGoal = mTarget[0] == mTargetGoal[0] && mTarget[1] == mTargetGoal[1] && mTarget[2] == mTargetGoal[2];
    switch (mMode) {
    case 0: orbit(); break;
    case 1:
        for (int i = 0; i < 3; ++i) mViewOrigin[i] = mTarget[i];
        break;
    case 2:
    case 3:
    case 4:
        if (atGoal) {
            const float dx = mLookAt[0] - mViewOrigin[0];
            const float dz = mLookAt[2] - mViewOrigin[2];
            float pitch = mAngles[0], yaw = mAngles[1];
            if (mMode != 3) yaw = std::atan2(dx, dz);
            if (mMode != 2) pitch = std::atan2(mViewOrigin[1] - mLookAt[1], std::sqrt(dx * dx + dz * dz));
            // Issued again on each update at the goal, so about a tenth of the remaining angle is
            // covered per frame and the turn eases out. Mode 2 turns yaw alone, mode 3 pitch alone
            // and mode 4 both.
            mSetAngles(pitch, yaw, mAngles[2], 10);
        } else if (mAngleFrames <= 0) {
            orbit();
        }
        break;
    default: break;
    }
    // 9. Shake offsets.
    for (int i = 0; i < 3; ++i) mViewOrigin[i] += mShakeOffset[i];
    // 10. Tilt.
    mApplyTilt();
    mBuildView();
}

void clsGameCamera::mBuildView() {
    // 11. Light.
    if (mLightFollows == 1) {
        const float cp = std::cos(mFinalAngles[0]), sp = std::sin(mFinalAngles[0]);
        const float cy = std::cos(mFinalAngles[1]), sy = std::sin(mFinalAngles[1]);
        const float x = mLightDir[0], y = mLightDir[1], z = mLightDir[2];
        const float y1 = y * cp - z * sp, z1 = y * sp + z * cp;
        tovSetLightDirection(x * cy + z1 * sy, y1, -x * sy + z1 * cy);
    }
    // 12. View base.
    mDistance = static_cast<int32_t>(mDistanceEase.mCurrent);
    for (int i = 0; i < 3; ++i) {
        mOrigin[i] = mViewOrigin[i];
        mViewAngles[i] = mFinalAngles[i];
    }
    // 13. Matrices: T(-origin) Ry Rx Rz, the distance along view z.
    const float p = mFinalAngles[0], y = mFinalAngles[1], r = mFinalAngles[2];
    const float t[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-mOrigin[0], -mOrigin[1], -mOrigin[2], 1}};
    const float ry[4][4] = {{std::cos(y), 0, -std::sin(y), 0}, {0, 1, 0, 0}, {std::sin(y), 0, std::cos(y), 0},
                            {0, 0, 0, 1}};
    const float rx[4][4] = {{1, 0, 0, 0}, {0, std::cos(p), std::sin(p), 0}, {0, -std::sin(p), std::cos(p), 0},
                            {0, 0, 0, 1}};
    const float rz[4][4] = {{std::cos(r), std::sin(r), 0, 0}, {-std::sin(r), std::cos(r), 0, 0}, {0, 0, 1, 0},
                            {0, 0, 0, 1}};
    Multiply(t, ry, mViewMatrix);
    Multiply(mViewMatrix, rx, mViewMatrix);
    Multiply(mViewMatrix, rz, mViewMatrix);
    // The steps above bring mOrigin to zero in view space, so this puts it mDistance ahead along
    // view z.
    mViewMatrix[3][2] += static_cast<float>(mDistance);

    const int32_t lens = static_cast<int32_t>(mLensUsed);
    // A lens of 5120 gives 5120 / 640 = 8, so theta is pi / 8, or 22.5 degrees. A lens of 2560
    // gives 4.89 and 36.8 degrees, a wider view.
    const float theta = kPi / ((((5120 - lens) / 4.5f) + lens) / 640.0f);
    std::memset(mProjMatrix, 0, sizeof mProjMatrix);
    mProjMatrix[0][0] = 9 * 0.56666666f / std::tan(theta);
    mProjMatrix[1][1] = -9 / std::tan(theta);
    mProjMatrix[2][2] = 1.0001526f;
    mProjMatrix[3][2] = -10.001526f;
    mProjMatrix[2][3] = 1;

    // The third column is the world direction of view z with unit length. Going back mDistance
    // along it from mOrigin gives the eye, where view z is 0.
    for (int i = 0; i < 3; ++i) mViewDir[i] = mViewMatrix[i][2];
    mViewDir[3] = 1.0f;
    for (int i = 0; i < 3; ++i) mEye[i] = mOrigin[i] - static_cast<float>(mDistance) * mViewDir[i];

    stcTovMatrix view, projection;
    std::memcpy(view.m, mViewMatrix, sizeof view.m);
    std::memcpy(projection.m, mProjMatrix, sizeof projection.m);
    tovSetCameraMatrices(&view, &projection);
    const float target[4] = {mOrigin[0], mOrigin[1], mOrigin[2], 1};
    const float eye[4] = {mEye[0], mEye[1], mEye[2], 1};
    tovSetCameraTarget(target);
    tovSetCameraEye(eye);
}

int32_t clsGameCamera::mGetYawWholeDegrees() const {
    const float degrees = mGetYaw() * (180.0f / 3.14159265f);
    // Written as a negated range test so that a NaN also gives 0, and the cast stays within
    // int32_t. It truncates toward zero: -45.7 becomes -45.
    if (!(degrees > -100000.0f && degrees < 100000.0f)) return 0;
    return static_cast<int32_t>(degrees);
}
