/*
 * Turns a progress x from 0 to 1 into an offset toward a target vector. The ease curve gives the
 * share of the way covered, the jump curve gives a height, and the evaluators differ in which of
 * the two drives the sideways and the vertical part. The init and set functions have to run first;
 * evaluating changes nothing, so one curve can be read any number of times.
 */
#include "game/rt560e/kit/system/motion_curve.h"

#include <cmath>

namespace {

constexpr float kNear = 0.0001f;

bool Near(float a, float b) { return std::fabs(a - b) <= kNear; }

stcMotionVector Scale(const stcMotionVector& v, float s) { return {v.x * s, v.y * s, v.z * s}; }

}  // namespace

float stcEaseCurve::mInit(float ratio, int32_t totalFrames, int32_t framesPerStep) {
    // mRatio exactly 1 is the mark by which mEval knows the linear curve.
    const auto linear = [this] {
        mRatio = 1.0f;
        mNormaliser = 1.0f;
        mStep = 1.0f;
        return 1.0f;
    };
    const float m = static_cast<float>(framesPerStep);
    if (Near(ratio, 0.0f) || Near(m, 0.0f) || Near(ratio, 1.0f) || framesPerStep == 0) return linear();
    // Index of the last step, which may be partial: 10 frames in steps of 4 give 9 / 4 = 2, so
    // steps 0, 1 and 2.
    const int32_t c = (totalFrames - 1) / framesPerStep;
    const float n = static_cast<float>(totalFrames);
    const float e = std::pow(ratio, static_cast<float>(c + 1));
    // The sum of all steps, less the part of the last one that is not reached. Ratio 0.5 with 10
    // frames in steps of 4 gives 1.75 - 0.25 * 0.5 = 1.625, which is 1 + 0.5 + half of 0.25.
    const float normaliser = (1.0f - e) / (1.0f - ratio) - e / ratio * (static_cast<float>(c + 1) - n / m);
    // A ratio whose power over the steps leaves float's range, or a sum of
    // 0, would make every point of the curve infinite or not a number.
    if (!std::isfinite(normaliser) || normaliser == 0.0f) return linear();
    mRatio = ratio;
    mNormaliser = normaliser;
    mStep = m / n;
    return e / ratio;
}

float stcEaseCurve::mEval(float x) const {
    if (x >= 1.0f) return 1.0f;
    if (mRatio == 1.0f) return x;
    // Progress counted in steps. In the same example mStep is 0.4, so x = 0.5 is 1.25 steps: 1 +
    // 0.25 * 0.5 = 1.125, and 1.125 / 1.625 is about 0.69.
    const float q = x / mStep;
    const float c = std::floor(q);
    const float e = std::pow(mRatio, c + 1.0f);
    return ((1.0f - e) / (1.0f - mRatio) - e / mRatio * (c + 1.0f - q)) / mNormaliser;
}

float gEaseLinearClamp(const stcEaseCurve*, float x) { return x >= 1.0f ? 1.0f : x; }

void gSetJumpCurve(stcJumpCurve* curve, float a, float b) {
    if (std::fabs(a) <= kNear) {
        // No rise: the curve leaves at rest from its turning point at t = 0.
        curve->mAcceleration = 2.0f * b;
        curve->mSpeed = 0.0f;
    } else if (std::fabs(b) <= kNear) {
        // Back to the starting height, so the turning point is at t = 0.5.
        curve->mAcceleration = -8.0f * a;
        curve->mSpeed = 4.0f * a;
    } else if (a * (a - b) < 0.0f) {
        // The end lies beyond a, which then cannot be the extreme; the curve passes through a at t
        // = 0.5 instead. With a = 1 and b = 3, v is 1 and g is 4, giving 1 at half time and 3 at
        // the end.
        curve->mSpeed = 4.0f * a - b;
        curve->mAcceleration = 4.0f * (b - 2.0f * a);
    } else {
        const float root = std::sqrt(a * (a - b));
        // f is the time of the apex, a root of b f^2 - 2 a f + a = 0 that must lie within 0..1.
        // With a = 4 and b = 3 the first root is 2 and is refused, the second is 2/3, so v = 12
        // and g = -18.
        float f = (root + a) / b;
        if (!(f > 0.0f && f <= 1.0f)) f = (a - root) / b;
        curve->mSpeed = 2.0f * a / f;
        curve->mAcceleration = -curve->mSpeed / f;
    }
}

void gSetJumpCurveEx(stcJumpCurve* curve, float a, float b, float exponent) {
    gSetJumpCurve(curve, a, b);
    curve->mExponent = exponent;
}

void gInitJumpCurve(stcJumpCurve* curve) {
    curve->mSpeed = 0.0f;
    curve->mAcceleration = 2.0f;
}

// Bends time on both sides of the apex time d while 0, d and 1 stay in place. With d = 0.5 and
// exponent 2, x = 0.25 gives 0.125 and x = 0.75 gives 0.875.
float stcJumpCurve::mWarp(float x) const {
    float d = 0.5f;
    if (std::fabs(mAcceleration) > kNear) {
        d = -mSpeed / mAcceleration;
        d = d < 0.0f ? 0.0f : d > 1.0f ? 1.0f : d;
    }
    if (x <= d) {
        if (std::fabs(d) <= kNear) return 0.0f;
        return d * std::pow(x / d, mExponent);
    }
    // The evaluators return before calling this for x >= 1, so x > d here means that 1 - d is
    // above 0.
    return 1.0f - (1.0f - d) * std::pow((1.0f - x) / (1.0f - d), mExponent);
}

// The height comes from the curve alone, and v.y is used just at the end. The curve's end height
// should equal v.y, or the last step jumps.
stcMotionVector stcJumpCurve::mEvalWarped(float x, const stcMotionVector& v) const {
    if (x >= 1.0f) return v;
    const float e = mWarp(x);
    if (e >= 1.0f) return v;
    return {v.x * e, mHeight(e), v.z * e};
}

// The height scales the whole vector here, so a smooth arrival needs a curve that ends at 1.
stcMotionVector stcJumpCurve::mEvalScaled(float x, const stcMotionVector& v) const {
    if (x >= 1.0f) return v;
    return Scale(v, mHeight(x));
}

stcMotionVector stcJumpCurve::mEvalPlain(float x, const stcMotionVector& v) const {
    if (x >= 1.0f) return v;
    return {v.x * x, mHeight(x), v.z * x};
}

stcMotionVector stcJumpCurve::mEvalLinearWarped(float x, const stcMotionVector& v) const {
    if (x >= 1.0f) return v;
    const float e = mWarp(x);
    if (e >= 1.0f) return v;
    return {v.x * x, mHeight(e), v.z * x};
}

void stcMotionCurve::mInit(float a, float b, float k, float ratio, int32_t totalFrames, int32_t framesPerStep) {
    mEase.mInit(ratio, totalFrames, framesPerStep);
    gSetJumpCurveEx(&mJump, a, b, k);
}

// mExponent keeps its old value, which mEvalEasedWarped reads through mWarp.
void stcMotionCurve::mInitNoExponent(float a, float b, float ratio, int32_t totalFrames, int32_t framesPerStep) {
    mEase.mInit(ratio, totalFrames, framesPerStep);
    gSetJumpCurve(&mJump, a, b);
}

stcMotionVector stcMotionCurve::mEvalEased(float x, const stcMotionVector& v) const {
    if (x >= 1.0f) return v;
    return Scale(v, mEase.mEval(x));
}

// Two clocks: the ease curve moves x and z, the warped time sets the height.
stcMotionVector stcMotionCurve::mEvalEasedWarped(float x, const stcMotionVector& v) const {
    if (x >= 1.0f) return v;
    const float e = mJump.mWarp(x);
    if (e >= 1.0f) return v;
    const float s = mEase.mEval(x);
    return {v.x * s, mJump.mHeight(e), v.z * s};
}

stcMotionVector stcMotionCurve::mEvalEasedPlain(float x, const stcMotionVector& v) const {
    if (x >= 1.0f) return v;
    const float s = mEase.mEval(x);
    return {v.x * s, mJump.mHeight(x), v.z * s};
}

int32_t gFloatSign(const float* value) { return *value > 0.0f ? 1 : *value < 0.0f ? -1 : 0; }

stcCameraOffset gGetCameraOffsetX() { return {}; }
stcCameraOffset gGetCameraOffsetY() { return {}; }
stcCameraOffset gGetCameraOffsetZ() { return {}; }
