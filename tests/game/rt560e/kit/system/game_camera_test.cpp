/*
 * Steps a clsGameCamera through mUpdate(), one call per frame, and compares its angles, target,
 * distance, lens, shake and tilt with values worked out by hand. The setters take a frame count
 * and start a movement, which the following updates carry out; a count of 0 is used to place a
 * value at once. The pause flag is global rather than part of the camera, so the fixture clears it
 * before and after each test.
 */
#include "game/rt560e/kit/system/game_camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/rt560e/kit/system/pause.h"

namespace {

constexpr float kPi = 3.14159265f;

class GameCameraTest : public testing::Test {
protected:
    void SetUp() override { gSetGamePaused(0); }
    void TearDown() override { gSetGamePaused(0); }
    clsGameCamera camera;
};

// From 3.0 to -3.0 the short way is 2π - 6 = 0.283185 upwards, or 0.0283185 in each of ten frames.
// The sum passes π on the way, and the stored angle is wrapped back to end at -3.0 rather than
// 3.283.
TEST_F(GameCameraTest, AnglesTurnTheShortWayRoundThroughPi) {
    camera.mSetAngles(0.5f, 3.0f, 0, 0);
    camera.mSetAngles(0.5f, -3.0f, 0, 10);
    camera.mUpdate();
    EXPECT_NEAR(camera.mAngles[1], 3.0283185f, 1e-4f);
    for (int i = 0; i < 9; ++i) camera.mUpdate();
    EXPECT_NEAR(camera.mAngles[1], -3.0f, 1e-4f);
}

TEST_F(GameCameraTest, SmoothFollowClosesASixthOfTheGapPerFrame) {
    camera.mSmoothFollow = 1;
    camera.mSetTarget(0, 0, 0, 0);
    camera.mSetTarget(300, 0, 0, 30);
    // The first part is linear: 300 over 30 frames is 10 a frame, so 25 frames reach 250 and leave
    // a gap of 50. The next gaps are about 41.67, 34.72, 28.94 and 24.11, each five sixths of the
    // one before.
    for (int i = 0; i < 25; ++i) camera.mUpdate();
    ASSERT_NEAR(camera.mTarget[0], 250, 1e-2f);
    // From now on every frame re-aims over six frames.
    float gap = 300 - camera.mTarget[0];
    for (int i = 0; i < 4; ++i) {
        camera.mUpdate();
        const float newGap = 300 - camera.mTarget[0];
        EXPECT_NEAR(newGap, gap * 5 / 6, 1e-2f) << i;
        gap = newGap;
    }
}

// Bit 1 of the remaining count gives the sign: 7 and 6 have it set (+1), 5 and 4 do not (-1), 3
// and 2 do again. An amplitude of 10 moves the view by 1, and at 0 both the offset and the
// amplitude are cleared.
TEST_F(GameCameraTest, AShakeFollowsBitOneOfTheRemainingFrames) {
    camera.mShakeVertical(10, 8);
    const float expected[] = {1, 1, -1, -1, 1, 1, -1, 0};  // remaining 7, 6, ... 0
    for (float e : expected) {
        camera.mUpdate();
        EXPECT_FLOAT_EQ(camera.mShakeOffset[1], e) << camera.mShakeFrames;
    }
    EXPECT_EQ(camera.mShakeVerticalAmp, 0.0f);
}

// With the pitch at 70 degrees only 10 are left before the sum reaches 80, while the second offset
// settles at 45. Twenty updates are enough for both to come to rest. The lock takes the tilt out
// of the final angles on the next update.
TEST_F(GameCameraTest, TheTiltStopsWherePitchAndOffsetReachEighty) {
    camera.mTiltEnable = 1;
    camera.mViewState = 1;
    camera.mSetAngles(70 * kPi / 180, 0, 0, 0);
    for (int i = 0; i < 20; ++i) camera.mUpdate();
    EXPECT_NEAR(camera.mTiltOffsets[0] * 180 / kPi, 10, 1e-3f);
    EXPECT_NEAR(camera.mTiltOffsets[1] * 180 / kPi, 45, 1e-3f);
    camera.mTiltLock = 1;
    camera.mUpdate();
    EXPECT_NEAR(camera.mFinalAngles[0], camera.mAngles[0], 1e-6f);
}

// When the stack is full, new sets are dropped and the old ones stay: pushes with pitch 1.0 and
// 1.1 are lost, so the pop brings back 0.9. Both the empty and the successful pop return 0 here,
// so the result does not tell them apart.
TEST_F(GameCameraTest, TheAngleStackHoldsTenSetsAndAnEmptyPopChangesNothing) {
    EXPECT_EQ(camera.mPopAngles(), 0);
    EXPECT_EQ(camera.mStackCount, 0);
    for (int i = 0; i < 12; ++i) {
        camera.mSetAngles(0.1f * static_cast<float>(i), 0, 0, 0);
        camera.mPushAngles();
    }
    EXPECT_EQ(camera.mStackCount, 10);
    camera.mSetAngles(1.5f, 0, 0, 0);
    EXPECT_EQ(camera.mPopAngles(), 0);
    EXPECT_NEAR(camera.mAngles[0], 0.9f, 1e-5f);
}

TEST_F(GameCameraTest, PausedTheViewLooksFromTheTargetWithoutTilt) {
    camera.mMode = 0;
    camera.mTiltEnable = 1;
    camera.mViewState = 1;
    camera.mSetTarget(10, 20, 30, 0);
    // These frames let the tilt build up, so that its absence from the paused view means
    // something.
    for (int i = 0; i < 10; ++i) camera.mUpdate();
    gSetGamePaused(1);
    camera.mSetAngles(0.2f, 0.3f, 0, 5);
    camera.mUpdate();
    EXPECT_FLOAT_EQ(camera.mOrigin[0], 10);
    EXPECT_FLOAT_EQ(camera.mOrigin[2], 30);
    EXPECT_FLOAT_EQ(camera.mViewAngles[0], camera.mAngles[0]);
    EXPECT_EQ(camera.mAngleFrames, 5.0f);  // nothing advances
}

// The distance starts at 750, so 400 over four frames is 100 a frame. The eye lies that distance
// back along mViewDir, which must have length 1 for the subtraction to hold.
TEST_F(GameCameraTest, TheDistanceEasesLinearlyAndTheEyeSitsBehindTheOrigin) {
    camera.mMode = 1;
    camera.mSetDistance(350, 4);
    const float expected[] = {650, 550, 450, 350};
    for (float e : expected) {
        camera.mUpdate();
        EXPECT_NEAR(camera.mGetEasedDistance(), e, 1e-3f);
    }
    EXPECT_EQ(camera.mDistance, 350);
    const float* d = camera.mViewDir;
    EXPECT_NEAR(camera.mEye[0], camera.mOrigin[0] - 350 * d[0], 1e-2f);
    EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1, 1e-4f);
}

// The geometric curve: each step of `step` frames covers ratio + 1 times the
// distance of the step before (1 / (1 - ratio) for a negative ratio), the
// whole adding up to the distance from 750 to 0.
struct CurveCase {
    const char* name;
    float ratio;
    int32_t step;
    // Distance left after each frame; the lens test adds it to its own end value.
    float expected[4];
};

// The lens starts at 5120 and also travels 750, so one table serves both. Doubling each frame
// splits 750 into fifteenths of 50: steps of 50, 100, 200 and 400 leave 700, 600, 400 and 0.
TEST_F(GameCameraTest, TheDistanceAndLensFollowTheGeometricCurve) {
    const CurveCase cases[] = {
        {"doubling each frame", 1, 1, {700, 600, 400, 0}},       // 1/15, 2/15, 4/15, 8/15
        {"halving each frame", -1, 1, {350, 150, 50, 0}},       // 8/15, 4/15, 2/15, 1/15
        {"doubling every two frames", 1, 2, {625, 500, 250, 0}},  // 1/6, 1/6, 1/3, 1/3
        {"ratio 0 is linear", 0, 1, {562.5f, 375, 187.5f, 0}},
    };
    for (const CurveCase& c : cases) {
        clsGameCamera fresh;
        fresh.mMode = 1;
        fresh.mSetDistanceCurve(0, 4, c.ratio, c.step);
        fresh.mSetLensCurve(5120 - 750, 4, c.ratio, c.step);
        for (int frame = 0; frame < 4; ++frame) {
            fresh.mUpdate();
            EXPECT_NEAR(fresh.mGetEasedDistance(), c.expected[frame], 1e-2f) << c.name << " frame " << frame + 1;
            EXPECT_NEAR(fresh.mLensUsed, 5120 - 750 + c.expected[frame], 1e-2f) << c.name << " frame " << frame + 1;
        }
        // Exact comparison: the end value must be stored as given, with no rounding left over from
        // the added steps.
        EXPECT_EQ(fresh.mDistance, 0) << c.name;
        EXPECT_EQ(fresh.mLensValue, 5120 - 750) << c.name;
    }
}

// An angle animation of 90 degrees of yaw over 4 frames: a rate e >= 0
// multiplies the per-frame turn by e + 1 every `period` frames, a negative
// one divides it by 1 - e, from a first step that makes the turns add up.
struct AngleCase {
    const char* name;
    bool absolute;  // mAnimateAnglesTo rather than mAnimateAnglesBy
    int32_t fromYaw;
    int32_t amount;  // hundredths of a degree
    float e;
    int32_t period;
    float expected[4];  // yaw in degrees after each frame
};

// Doubling 90 degrees over four frames gives turns of 6, 12, 24 and 48; with a period of two they
// are 15, 15, 30 and 30. Period 0 ignores the frame count and makes the whole turn on the first
// update. From 170 to -170 the short way is +20, so the first turn is 20/15 and the end, 190, is
// stored as -170.
TEST_F(GameCameraTest, AngleAnimationsAccelerateAndDecelerateByThePeriod) {
    const AngleCase cases[] = {
        {"plain", false, 0, 9000, 0, 1, {22.5f, 45, 67.5f, 90}},
        {"doubling every frame", false, 0, 9000, 1, 1, {6, 18, 42, 90}},
        {"halving every frame", false, 0, 9000, -1, 1, {48, 72, 84, 90}},
        {"doubling every two frames", false, 0, 9000, 1, 2, {15, 30, 60, 90}},
        {"period 0 turns at once", false, 0, 9000, 1, 0, {90, 90, 90, 90}},
        {"to an angle the short way round", true, 170, -17000, 1, 1, {170 + 20.0f / 15, 170 + 60.0f / 15,
                                                                      170 + 140.0f / 15, 190 - 360}},
    };
    for (const AngleCase& c : cases) {
        clsGameCamera fresh;
        fresh.mMode = 1;
        fresh.mSetAngles(0, c.fromYaw * kPi / 180, 0, 0);
        if (c.absolute) fresh.mAnimateAnglesTo(0, c.amount, 0, 4, c.e, c.period);
        else fresh.mAnimateAnglesBy(0, c.amount, 0, 4, c.e, c.period);
        for (int frame = 0; frame < 4; ++frame) {
            fresh.mUpdate();
            float yaw = fresh.mAngles[1] * 180 / kPi;
            float want = c.expected[frame];
            if (want > 180) want -= 360;
            EXPECT_NEAR(yaw, want, 2e-3f) << c.name << " frame " << frame + 1;
        }
        // The mode falls back to 0 once the frames are used up, which marks the animation as
        // finished.
        EXPECT_EQ(fresh.mAngleFadeMode, 0) << c.name;
    }
}

}  // namespace
