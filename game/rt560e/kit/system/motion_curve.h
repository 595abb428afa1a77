#pragma once
// The small numeric tools that shape motion over time: the geometric ease
// curve (each step of m frames covers r times the distance of the previous
// one), the jump curve y(t) = g t^2 / 2 + v t, and the evaluators that
// combine them into a 3D offset; beside them the profiling scopes, which do
// nothing, and the camera offset inputs, which are zero.

#include <cstdint>

struct stcMotionVector {
    float x, y, z;
};

struct stcEaseCurve {
    float mNormaliser;
    float mRatio;
    float mStep;  // the step length as a fraction of the whole

    // Ratio r, n frames, m frames per step. A ratio near 0 or 1, or a step
    // near 0, makes the curve linear (and the answer means nothing); else
    // answers E / r with E = r^(c + 1), c = (n - 1) / m.
    float mInit(float ratio, int32_t totalFrames, int32_t framesPerStep);
    // 0..1; 1 for x >= 1.
    float mEval(float x) const;
};

// x, or 1 for x >= 1; the curve is not read.
float gEaseLinearClamp(const stcEaseCurve* curve, float x);

struct stcJumpCurve {
    float mSpeed;         // v
    float mAcceleration;  // g
    float mExponent;      // k

    float mHeight(float t) const { return mAcceleration * t * t * 0.5f + mSpeed * t; }
    // The warped time: slows toward the apex and speeds up away from it when
    // the exponent is above 1.
    float mWarp(float x) const;

    // Each gives `target` itself for x >= 1 (or a warped time >= 1).
    stcMotionVector mEvalWarped(float x, const stcMotionVector& target) const;
    stcMotionVector mEvalScaled(float x, const stcMotionVector& target) const;
    stcMotionVector mEvalPlain(float x, const stcMotionVector& target) const;
    stcMotionVector mEvalLinearWarped(float x, const stcMotionVector& target) const;
};

// A parabola from 0 at t = 0 to b at t = 1 whose highest point is a.
void gSetJumpCurve(stcJumpCurve* curve, float apex, float end);
void gSetJumpCurveEx(stcJumpCurve* curve, float apex, float end, float exponent);
// v := 0, g := 2; the exponent keeps its value.
void gInitJumpCurve(stcJumpCurve* curve);

struct stcMotionCurve {
    stcEaseCurve mEase;
    stcJumpCurve mJump;

    void mInit(float apex, float end, float exponent, float ratio, int32_t totalFrames, int32_t framesPerStep);
    void mInitNoExponent(float apex, float end, float ratio, int32_t totalFrames, int32_t framesPerStep);
    stcMotionVector mEvalEased(float x, const stcMotionVector& target) const;
    stcMotionVector mEvalEasedWarped(float x, const stcMotionVector& target) const;
    stcMotionVector mEvalEasedPlain(float x, const stcMotionVector& target) const;
};

// -1, 0 or 1.
int32_t gFloatSign(const float* value);

struct stcProfileScope {
    stcProfileScope() : mWords{0, 0} {}
    uint64_t mWords[2];
};
inline void gProfileBegin(stcProfileScope*, const char*) {}
inline void gProfileLap(stcProfileScope*, const char*) {}
inline void gProfileEnd(stcProfileScope*) {}

struct alignas(16) stcCameraOffset {
    float mValue[4];
};
stcCameraOffset gGetCameraOffsetX();
stcCameraOffset gGetCameraOffsetY();
stcCameraOffset gGetCameraOffsetZ();
