/*
 * Drives a fresh camera through frame updates and compares its public fields with values worked
 * out by hand. Most tests give a goal and a number of frames, and later mUpdate calls carry the
 * angles, target, distance or shake there; a frame count of 0 sets the value at once. The pause
 * flag lives outside the camera, so the fixture clears it before and after each test to keep a
 * paused test from freezing the next one.
 */
#include "game/rt560e/system/game_camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/rt560e/system/pause.h"

namespace {

constexpr float kPi = 3.14159265f;

class GameCameraTest : public testing::Test {
protected:
    void SetUp() override { gSetGamePaused(0); }
    void TearDown() override { gSetGamePaused(0); }
    clsGameCamera camera;
};

TEST_F(GameCameraTest, AnglesTurnTheShortWayRoundThroughPi) {
    // From 3.0 to -3.0 the short way is 2 pi - 6 = 0.2831853 upwards, so the first of ten frames
    // gives 3.0283185. The turn ends at -3.0, not at the equal angle 3.2831853.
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
    // 300 over 30 frames is 10 a frame, so 25 frames reach 250 and leave a gap of 50.
    camera.mSetTarget(300, 0, 0, 30);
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

TEST_F(GameCameraTest, AShakeFollowsBitOneOfTheRemainingFrames) {
    camera.mShakeVertical(10, 8);
    // 7 and 6 (binary 111 and 110) have bit one set and give +1; 5 and 4 (101 and 100) lack it and
    // give -1.
    const float expected[] = {1, 1, -1, -1, 1, 1, -1, 0};  // remaining 7, 6, ... 0
    for (float e : expected) {
        camera.mUpdate();
        EXPECT_FLOAT_EQ(camera.mShakeOffset[1], e) << camera.mShakeFrames;
    }
    EXPECT_EQ(camera.mShakeVerticalAmp, 0.0f);
}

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

TEST_F(GameCameraTest, TheAngleStackHoldsTenSetsAndAnEmptyPopChangesNothing) {
    EXPECT_EQ(camera.mPopAngles(), 0);
    EXPECT_EQ(camera.mStackCount, 0);
    // Pushes 0 to 9 fill the stack and the last two are dropped, so the pop below restores 0.1 * 9
    // = 0.9.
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
    for (int i = 0; i < 10; ++i) camera.mUpdate();
    gSetGamePaused(1);
    camera.mSetAngles(0.2f, 0.3f, 0, 5);
    camera.mUpdate();
    EXPECT_FLOAT_EQ(camera.mOrigin[0], 10);
    EXPECT_FLOAT_EQ(camera.mOrigin[2], 30);
    EXPECT_FLOAT_EQ(camera.mViewAngles[0], camera.mAngles[0]);
    EXPECT_EQ(camera.mAngleFrames, 5.0f);  // nothing advances
}

TEST_F(GameCameraTest, TheDistanceEasesLinearlyAndTheEyeSitsBehindTheOrigin) {
    camera.mMode = 1;
    camera.mSetDistance(350, 4);
    // Four equal steps of 100 ending at 350 imply a starting distance of 750.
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

}  // namespace
