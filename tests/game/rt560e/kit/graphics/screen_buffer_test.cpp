// The screen effects' state without a device: capture placements and
// movement, the ripple's impulses and wave equation, and the wave slots.
#include "game/rt560e/kit/graphics/screen_buffer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The screen effects live in the global g_ScreenBuffers, so each test initialises them and ends
// them again, and no capture, ripple or wave reaches the next test.
class ScreenEffects : public testing::Test {
protected:
    void SetUp() override { gInitScreenBuffers(); }
    void TearDown() override { gTermScreenBuffers(); }
    const stcScreenCapture& capture() const { return g_ScreenBuffers.mCapture; }
};

TEST_F(ScreenEffects, CapturePlacements) {
    struct Case {
        int32_t placement;
        float x, y, w, h;
    };
    // Expected rectangles for a margin of 16 around 960 x 544. Placements 0 and 5 add it on all
    // sides: 960 + 2 * 16 = 992 and 544 + 2 * 16 = 576. Placement 3 adds it only to the right and
    // bottom, giving 976 x 560, while 4 shifts the picture left and keeps its size.
    const Case cases[] = {
        {0, -16, -16, 992, 576}, {5, -16, -16, 992, 576}, {1, -16, 0, 960, 560}, {2, 0, 0, 960, 560},
        {3, 0, 0, 976, 560},     {4, -16, 0, 960, 544},   {6, 0, 0, 976, 544},   {7, -16, -16, 960, 544},
        {8, 0, -16, 960, 544},   {9, 0, -16, 976, 544},
    };
    for (const Case& c : cases) {
        gSetScreenCaptureMode(30, c.placement, 16);
        EXPECT_EQ(capture().mActive, 1);
        EXPECT_EQ(capture().mFrames, 30);
        EXPECT_EQ(capture().mX, c.x) << c.placement;
        EXPECT_EQ(capture().mY, c.y) << c.placement;
        EXPECT_EQ(capture().mWidth, c.w) << c.placement;
        EXPECT_EQ(capture().mHeight, c.h) << c.placement;
    }
    // Zero frames switch the capture off, so the ignored placement below is tried from an inactive
    // state and must leave it so.
    gSetScreenCaptureMode(0, 0, 16);
    EXPECT_EQ(capture().mActive, 0);
    // Placement 10 does nothing.
    gSetScreenCaptureMode(30, 10, 16);
    EXPECT_EQ(capture().mActive, 0);
    EXPECT_EQ(capture().mColor[3], 112);
}

TEST_F(ScreenEffects, CaptureMovesAndEndsAfterItsFrames) {
    // Overhanging left: grows on both sides; overhanging only bottom: grows down.
    gStartScreenCaptureMove(3, -10, 0, 980, 600, 2, 4, 15);
    // The left edge moves 2 a frame and the width grows by 4, so the right edge moves 2 as well:
    // -10 + 980 = 970 becomes -12 + 984 = 972. The top sits at 0 and stays, so all 4 of the height
    // go to the bottom.
    EXPECT_EQ(capture().mDX, -2);
    EXPECT_EQ(capture().mDY, 0);
    EXPECT_EQ(capture().mDWidth, 4);
    EXPECT_EQ(capture().mDHeight, 4);
    EXPECT_TRUE(gIsBackBufferUsed());
    gUpdateScreenEffects();
    // The mark lasts until the next update even though the capture itself is still running.
    EXPECT_FALSE(gIsBackBufferUsed());
    EXPECT_EQ(capture().mX, -12);
    EXPECT_EQ(capture().mWidth, 984);
    EXPECT_EQ(capture().mHeight, 604);
    gUpdateScreenEffects();
    EXPECT_EQ(capture().mActive, 1);
    gUpdateScreenEffects();
    EXPECT_EQ(capture().mActive, 0);
    EXPECT_EQ(capture().mFrameCount, 3);
}

TEST_F(ScreenEffects, CaptureColourAndAlphaFade) {
    gStartScreenCaptureFade(4, 0, 64, 128, 0);
    for (int i = 0; i < 2; ++i) gUpdateScreenEffects();
    // Halfway through 4 frames each channel is midway to its target: 128 to 0 gives 64, 128 to 64
    // gives 96, and the alpha from 112 to 0 gives 56.
    EXPECT_EQ(capture().mColor[0], 64);
    EXPECT_EQ(capture().mColor[1], 96);
    EXPECT_EQ(capture().mColor[3], 56);
    for (int i = 0; i < 2; ++i) gUpdateScreenEffects();
    EXPECT_EQ(capture().mColor[0], 0);
    EXPECT_EQ(capture().mColor[3], 0);
    EXPECT_EQ(capture().mColorFadeFrames, 0);
    // A fade of zero frames sets the alpha at once, with no update needed.
    EXPECT_EQ(gStartScreenCaptureAlphaFade(0, 90), 0);
    EXPECT_EQ(capture().mColor[3], 90);
}

TEST_F(ScreenEffects, RippleImpulsesLandOnInnerVerticesAndAreLimited) {
    gStartRipple(1, 1.33f, 100, 1);
    struct Case {
        int32_t x, y, strength;
        int32_t column, row, limited;
    };
    // Positions are halved to find the vertex and then kept off the border: (20, 10) gives column
    // 10, row 5, while (61, 40) would give 30 and 20 and is held at 29 and 16. Strengths are
    // limited to 1000 either way.
    const Case cases[] = {
        {0, 0, 5000, 1, 1, 1000},
        {61, 40, -5000, 29, 16, -1000},
        {20, 10, 300, 10, 5, 300},
    };
    for (const Case& c : cases) {
        // Restarted for every case so that heights from the one before cannot add to the result.
        gStopRipple();
        gStartRipple(1, 1.33f, 100, 1);
        EXPECT_EQ(gAddRippleImpulse(c.x, c.y, c.strength, 0), c.limited);
        const stcRipple& ripple = g_ScreenBuffers.mRipple;
        // The three height layers form a ring, and + 2 modulo 3 steps back by one: with mCurrent 0
        // the previous layer is 2. Impulses are written there.
        const int32_t previous = (ripple.mCurrent + 2) % 3;
        EXPECT_EQ(ripple.mHeights[previous][c.row][c.column], c.limited) << c.x << "," << c.y;
    }
    // With spread the inner neighbours take a share.
    gStopRipple();
    gStartRipple(1, 1.33f, 100, 1);
    gAddRippleImpulse(20, 10, 800, 1);
    const stcRipple& ripple = g_ScreenBuffers.mRipple;
    const int32_t previous = (ripple.mCurrent + 2) % 3;
    // 800 * 1.1415927 * 0.125 is about 114.16, cut to 114, for the neighbour on the left and for
    // the one above.
    EXPECT_EQ(ripple.mHeights[previous][5][9], static_cast<int32_t>(800 * 1.1415927f * 0.125f));
    EXPECT_EQ(ripple.mHeights[previous][4][10], static_cast<int32_t>(800 * 1.1415927f * 0.125f));
}

TEST_F(ScreenEffects, TheRippleSpreadsFromAnImpulseAndStaysFinite) {
    for (const float refraction : {1.33f, 0.0f, 0.5f}) {
        gStartRipple(2, refraction, 250, 0);
        EXPECT_FLOAT_EQ(g_ScreenBuffers.mRipple.mDamping, 1.0f);
        gAddRippleImpulse(30, 18, 1000, 1);
        for (int i = 0; i < 20; ++i) gUpdateScreenEffects();
        const stcRipple& ripple = g_ScreenBuffers.mRipple;
        int32_t moved = 0;
        for (int32_t j = 0; j < kRippleRows; ++j) {
            for (int32_t i = 0; i < kRippleColumns; ++i) {
                if (ripple.mHeights[ripple.mCurrent][j][i] != 0) ++moved;
                // Vertices stand 32 pixels apart; wherever the ripple pushes them, they must stay
                // between 0 and 1279 across.
                EXPECT_GE(i * 32 + ripple.mDisplaceX[j][i], 0);
                EXPECT_LE(i * 32 + ripple.mDisplaceX[j][i], 1279);
            }
        }
        EXPECT_GT(moved, 20) << refraction;
        gStopRipple();
        EXPECT_EQ(g_ScreenBuffers.mRipple.mActive, 0);
    }
}

TEST_F(ScreenEffects, WaveSlotsAndTheirGrid) {
    // Slot numbers 32 and -1 are both out of range; the call returns -1 and must not count a wave.
    EXPECT_EQ(gStartWave(32, 30, 640, 360, 0, 200, 100, 10, 3, 50), -1);
    EXPECT_EQ(gStartWave(-1, 30, 640, 360, 0, 200, 100, 10, 3, 50), -1);
    EXPECT_EQ(g_ScreenBuffers.mWaves.mCount, 0);
    // A wave of radius 0 changes nothing.
    ASSERT_EQ(gStartWave(3, 30, 640, 360, 0, 0, 100, 10, 3, 50), 3);
    for (int i = 0; i < 5; ++i) gUpdateScreenEffects();
    float total = 0.0f;
    for (const auto& row : g_ScreenBuffers.mWaves.mGrid) {
        // Absolute values are summed so that opposite shifts cannot cancel out and hide a
        // movement.
        for (const auto& node : row) total += std::fabs(node[0]) + std::fabs(node[1]);
    }
    EXPECT_EQ(total, 0.0f);
    // One of radius 200 moves the nodes around its centre, away or toward it.
    ASSERT_EQ(gStartWave(3, 30, 640, 360, 0, 200, 100, 10, 3, 50), 3);
    // Slot 3 was started again after 5 of its 30 frames, and the count is 1, not 2: the new wave
    // replaces the old one.
    EXPECT_EQ(g_ScreenBuffers.mWaves.mCount, 1);
    const stcWave& wave = g_ScreenBuffers.mWaves.mSlots[3];
    // 100 / (pi * 30), about 1.06, from the strength of 100 and the 30 frames.
    EXPECT_FLOAT_EQ(wave.mAmplitudeSpeed, 100.0f / (3.14159265f * 30.0f));
    for (int i = 0; i < 5; ++i) gUpdateScreenEffects();
    const float* node = g_ScreenBuffers.mWaves.mGrid[18][29];
    EXPECT_NE(node[0], 0.0f);
    EXPECT_EQ(g_ScreenBuffers.mWaves.mGrid[18][31][1], 0.0f);  // straight right of the centre: no y
    // The edges are pinned outward.
    EXPECT_GE(g_ScreenBuffers.mWaves.mGrid[0][10][1], 0.0f);
    // 5 + 25 updates make up the wave's 30 frames, after which it gives up its slot without a call
    // to gStopWave.
    for (int i = 0; i < 25; ++i) gUpdateScreenEffects();
    EXPECT_EQ(g_ScreenBuffers.mWaves.mCount, 0);
    ASSERT_EQ(gStartWave(0, 30, 0, 0, 0, 20, 100, 10, 3, 50), 0);
    gStopWave(0);
    // Stopping an empty slot must leave the count at 0 and not take it below.
    gStopWave(0);
    EXPECT_EQ(g_ScreenBuffers.mWaves.mCount, 0);
}

TEST_F(ScreenEffects, FrameBufferUsersAreForgottenEachFrame) {
    // Only the addresses matter, as identities of the users; the values are never set or read
    // here.
    int users[5];
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(gAddFrameBufferUser(&users[i]));
    // Four users fill the list, so the fifth is refused. The update empties it, and the same user
    // is then accepted.
    EXPECT_FALSE(gAddFrameBufferUser(&users[4]));
    EXPECT_TRUE(gIsFrameBufferUsed());
    gUpdateScreenEffects();
    EXPECT_FALSE(gIsFrameBufferUsed());
    EXPECT_TRUE(gAddFrameBufferUser(&users[4]));
}

}  // namespace
