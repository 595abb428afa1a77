// The ease and jump curves, their evaluators and the frame meter's sums and
// bars.

#include <gtest/gtest.h>

#include "game/rt560e/kit/system/frame_meter.h"
#include "game/rt560e/kit/system/motion_curve.h"

namespace {

TEST(EaseCurve, DegenerateSetUpsAreLinear) {
    struct Case {
        const char* name;
        float ratio;
        int32_t frames, perStep;
    };
    // A ratio whose power over the steps leaves float's range (a script's
    // ratio and frames are its own) is linear too, never infinite or not a
    // number.
    const Case cases[] = {{"RatioOne", 1.0f, 30, 5},          {"RatioZero", 0.0f, 30, 5},
                          {"NoStep", 2.0f, 30, 0},            {"PowerBeyondFloat", 2.0f, 1000, 1},
                          {"NegativeRatioBeyondFloat", -3.0f, 999, 1}, {"SmallRatioOverNegativeFrames", 0.5f, -1000, 1}};
    // Float ends near 2 to the power 128. Ratio 2 over 1000 steps, or 0.5 over -1000, asks for 2
    // to the power 1000, so the curve must fall back to returning the time itself, still held at 1
    // past the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stcEaseCurve curve{};
        curve.mInit(c.ratio, c.frames, c.perStep);
        for (float x : {0.0f, 0.25f, 0.7f}) EXPECT_FLOAT_EQ(curve.mEval(x), x);
        EXPECT_FLOAT_EQ(curve.mEval(1.5f), 1.0f);
    }
}

TEST(EaseCurve, EachStepCoversRatioTimesThePrevious) {
    // Ratio 2, 4 frames, 1 frame a step: 1/15, 2/15, 4/15, 8/15.
    stcEaseCurve curve{};
    // The four steps weigh 1, 2, 4 and 8, which sum to 15. Each takes a quarter of the time, so
    // the curve stands at 1/15, 3/15 and 7/15 after the first three.
    curve.mInit(2.0f, 4, 1);
    const float ends[] = {0.0f, 1.0f / 15, 3.0f / 15, 7.0f / 15, 1.0f};
    for (int i = 0; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(curve.mEval(i * 0.25f), ends[i], 1e-5f);
    }
    EXPECT_FLOAT_EQ(curve.mEval(1.0f), 1.0f);
    // Just before the end the last step must already be close to 1, so that the curve does not
    // jump there.
    EXPECT_NEAR(curve.mEval(0.999999f), 1.0f, 1e-4f);
    // The linear evaluator reads no curve, so null is accepted.
    EXPECT_FLOAT_EQ(gEaseLinearClamp(nullptr, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(gEaseLinearClamp(nullptr, 2.0f), 1.0f);
}

TEST(JumpCurve, ParabolaThroughItsApexAndEnd) {
    struct Case {
        const char* name;
        float apex, end;
        // A negative value means that the time is not listed, and the apex check is skipped for
        // that case.
        float apexTime;  // where the height is the apex
    };
    const Case cases[] = {
        {"LandsWhereItStarted", 40.0f, 0.0f, 0.5f},
        {"EndAboveApexPassesApexHalfway", 10.0f, 30.0f, 0.5f},
        {"HigherApexThanEnd", 40.0f, 10.0f, -1.0f},
        {"ApexAtTheEnd", 20.0f, 20.0f, 1.0f},
        {"NoApex", 0.0f, 12.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stcJumpCurve curve{};
        gSetJumpCurve(&curve, c.apex, c.end);
        EXPECT_NEAR(curve.mHeight(0.0f), 0.0f, 1e-4f);
        EXPECT_NEAR(curve.mHeight(1.0f), c.end, 1e-3f);
        if (c.apexTime >= 0.0f) {
            EXPECT_NEAR(curve.mHeight(c.apexTime), c.apex, 1e-3f);
        }
    }
    stcJumpCurve curve{};
    gSetJumpCurve(&curve, 40.0f, 0.0f);
    // The height is speed * x + acceleration * x * x / 2: at 0.5 that gives 80 - 40 = 40, and at 1
    // it gives 160 - 160 = 0.
    EXPECT_FLOAT_EQ(curve.mSpeed, 160.0f);
    EXPECT_FLOAT_EQ(curve.mAcceleration, -320.0f);
    // The highest point of a higher apex lies inside the motion at height a.
    gSetJumpCurve(&curve, 40.0f, 10.0f);
    // The top is where the speed reaches zero. For apex 40 and end 10 the speed is about 149.3 and
    // the acceleration about -278.6, so the top lies near 0.54. A second parabola also fits both
    // heights, but its top lies far beyond time 1; the range checks rule it out.
    const float top = -curve.mSpeed / curve.mAcceleration;
    EXPECT_GT(top, 0.0f);
    EXPECT_LT(top, 1.0f);
    EXPECT_NEAR(curve.mHeight(top), 40.0f, 1e-3f);
}

TEST(JumpCurve, WarpedTime) {
    stcJumpCurve curve{};
    gSetJumpCurveEx(&curve, 40.0f, 0.0f, 1.0f);
    for (float x : {0.0f, 0.2f, 0.5f, 0.8f}) EXPECT_NEAR(curve.mWarp(x), x, 1e-6f);
    // With exponent 2 each side of the apex is squared over its own length: 0.25 becomes 0.5 * 0.5
    // * 0.5 = 0.125, and 0.75 becomes 1 - 0.125 = 0.875.
    curve.mExponent = 2.0f;
    // Apex at 0.5: slower toward it, faster away, and through it at 0.5.
    EXPECT_NEAR(curve.mWarp(0.25f), 0.125f, 1e-6f);
    EXPECT_NEAR(curve.mWarp(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(curve.mWarp(0.75f), 0.875f, 1e-6f);
    gInitJumpCurve(&curve);
    EXPECT_FLOAT_EQ(curve.mExponent, 2.0f);
    EXPECT_FLOAT_EQ(curve.mAcceleration, 2.0f);
    // An apex at time 0 (d = 0) maps the rising part to 0.
    EXPECT_NEAR(curve.mWarp(0.0f), 0.0f, 1e-6f);
}

TEST(MotionCurve, EvaluatorsSplitHorizontalAndVertical) {
    stcMotionCurve motion{};
    // Neither the ease nor the warp changes the time with these values, so all evaluators work at
    // 0.5 and differ just in how they combine it with the target.
    motion.mInit(40.0f, 0.0f, 1.0f, 1.0f, 10, 1);  // linear ease, k = 1
    const stcMotionVector v{10.0f, 6.0f, -4.0f};
    const float x = 0.5f;
    const float h = motion.mJump.mHeight(x);  // 40
    struct Case {
        const char* name;
        stcMotionVector got, want;
    };
    // The eased form takes half of each component, the scaled one multiplies all three by the
    // height, and the rest take x and z from the time and y from the jump. From time 1 on the
    // target itself is returned, so y is 6 there although the jump ends at height 0.
    const Case cases[] = {
        {"Eased", motion.mEvalEased(x, v), {5.0f, 3.0f, -2.0f}},
        {"Warped", motion.mJump.mEvalWarped(x, v), {5.0f, h, -2.0f}},
        {"Scaled", motion.mJump.mEvalScaled(x, v), {10.0f * h, 6.0f * h, -4.0f * h}},
        {"Plain", motion.mJump.mEvalPlain(x, v), {5.0f, h, -2.0f}},
        {"EasedWarped", motion.mEvalEasedWarped(x, v), {5.0f, h, -2.0f}},
        {"EasedPlain", motion.mEvalEasedPlain(x, v), {5.0f, h, -2.0f}},
        {"LinearWarped", motion.mJump.mEvalLinearWarped(x, v), {5.0f, h, -2.0f}},
        {"EndGivesTarget", motion.mJump.mEvalPlain(1.0f, v), v},
        {"EndGivesTargetEased", motion.mEvalEasedWarped(1.2f, v), v},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.got.x, c.want.x, 1e-3f);
        EXPECT_NEAR(c.got.y, c.want.y, 1e-3f);
        EXPECT_NEAR(c.got.z, c.want.z, 1e-3f);
    }
    const float values[] = {-2.5f, 0.0f, 3.0f};
    EXPECT_EQ(gFloatSign(&values[0]), -1);
    EXPECT_EQ(gFloatSign(&values[1]), 0);
    EXPECT_EQ(gFloatSign(&values[2]), 1);
}

TEST(FrameMeter, TenFrameAverageAndMaximum) {
    stcFrameMeterTime record{};
    // The frame count lives with the caller, outside the record, and is passed to each call.
    uint32_t frames = 0;
    for (uint32_t t = 1; t <= 9; ++t) gFrameMeterAdd(&record, &frames, t * 100);
    EXPECT_EQ(record.mAverage, 0u);  // not yet 10 frames
    gFrameMeterAdd(&record, &frames, 2000);
    // The first nine times sum to 4500, so the tenth brings the average to 650.
    EXPECT_EQ(record.mAverage, (4500u + 2000u) / 10);
    EXPECT_EQ(record.mMax, 2000u);
    // The next period starts over.
    for (int i = 0; i < 10; ++i) gFrameMeterAdd(&record, &frames, 50);
    EXPECT_EQ(record.mAverage, 50u);
    // The earlier maximum of 2000 must not carry over into this period.
    EXPECT_EQ(record.mMax, 50u);
}

TEST(FrameMeter, BarLengthAndColour) {
    struct Case {
        uint32_t time;
        int32_t length;
        uint32_t color;
    };
    // The full bar is 520 long and the fraction is cut off: 16666 * 520 / 33333 is 259.99 and
    // gives 259, while 16667 just reaches 260. The colour changes at that same half and again at
    // the full budget; beyond it the length stays at 520.
    const Case cases[] = {{0, 0, 0x0000ffffu},         {16666, 259, 0x0000ffffu}, {16667, 260, 0xffff00ffu},
                          {33333, 520, 0xff0000ffu},   {90000, 520, 0xff0000ffu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(gFrameMeterBarLength(c.time, 33333), c.length);
        EXPECT_EQ(gFrameMeterBarColor(c.time, 33333), c.color);
    }
    // A budget of zero gives an empty bar instead of a division by zero.
    EXPECT_EQ(gFrameMeterBarLength(100, 0), 0);
    gInitFrameMeter();
    EXPECT_EQ(gGetFrameMeter()->mBudget, 33333u);
}

}  // namespace
