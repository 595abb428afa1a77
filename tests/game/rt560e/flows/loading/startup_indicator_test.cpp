// The loading sprites' pulses: the start-up's Nowloading sprite and the
// loading indicator of the screens that wait for loads.

#include <gtest/gtest.h>

#include <vector>

#include "game/rt560e/flows/loading/startup_loader.h"

namespace {

class StartupIndicatorTest : public testing::Test {
protected:
    void SetUp() override { gReleaseStartupItems(); }
    void TearDown() override { gReleaseStartupItems(); }
};

TEST_F(StartupIndicatorTest, TheNowloadingPulseRisesHoldsFallsAndRepeats) {
    std::vector<int32_t> alpha(1, 0);  // alpha[c]: after the c-th frame
    for (int c = 1; c <= 161; ++c) alpha.push_back(gStepStartupPulse());
    EXPECT_EQ(alpha[1], 42);
    EXPECT_EQ(alpha[2], 45);
    EXPECT_EQ(alpha[3], 48);
    EXPECT_EQ(alpha[29], 125);
    for (int c = 30; c <= 50; ++c) EXPECT_EQ(alpha[c], 128) << c;
    // Falling: 128 - 88 c / 30, from the counter's restart.
    EXPECT_EQ(alpha[51], 125);
    EXPECT_EQ(alpha[52], 122);
    EXPECT_EQ(alpha[80], 40);
    // Rising again from 40.
    EXPECT_EQ(alpha[81], 42);
    EXPECT_EQ(alpha[110], 128);
    EXPECT_EQ(alpha[160], 40);
    for (int32_t a : alpha) {
        EXPECT_GE(a, 0);
        EXPECT_LE(a, 128);
    }
}

TEST_F(StartupIndicatorTest, TheLoadingIndicatorStartsAtZeroThenSwingsBetween64And128) {
    std::vector<int32_t> drawn;
    for (int i = 0; i < 200; ++i) {
        drawn.push_back(gGetLoadingIndicatorAlpha());
        gDrawLoadingIndicator();
    }
    EXPECT_EQ(drawn[0], 0);
    EXPECT_EQ(drawn[1], 64);
    EXPECT_EQ(drawn[2], 65);
    EXPECT_EQ(drawn[65], 128);
    // 128 is drawn twice at the turn, as the step reverses after it.
    EXPECT_EQ(drawn[66], 128);
    EXPECT_EQ(drawn[67], 127);
    for (size_t i = 1; i < drawn.size(); ++i) {
        EXPECT_GE(drawn[i], 64) << i;
        EXPECT_LE(drawn[i], 128) << i;
    }
}

}  // namespace
