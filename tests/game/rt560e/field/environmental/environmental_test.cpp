// The environment particle layers: spawning at the configured rate, the
// particles' life, the presets and ramps, and the layer commands.

#include "game/rt560e/field/environmental/environmental.h"

#include <gtest/gtest.h>

#include "game/rt560e/records/game/game_random.h"

namespace {

// Steps the environment layers with gUpdateEnvLayers and reads the particles and settings
// directly. Each test gets zeroed layers with allocated particles and a map of 10 by 8 cells. A
// preset, a weather or a ramp sets the rate, and the updates that follow start particles, age them
// and move the rate. The layer commands and the reset are judged by the settings and the number of
// live particles they leave.
class EnvLayers : public ::testing::Test {
protected:
    void SetUp() override {
        layers = new stcEnvLayers{};
        gAllocEnvParticles(layers, kEnvParticlesPerLayer);
        gSetEnvMapSize(layers, 10, 8);
    }
    void TearDown() override {
        // Asking for 0 particles comes before the delete, because the particles are allocated
        // apart from the structure that points to them.
        gAllocEnvParticles(layers, 0);
        delete layers;
    }
    int32_t Active(int32_t layer) const {
        int32_t n = 0;
        const stcEnvLayer& l = layers->mLayers[layer];
        // An age of 0 marks an unused slot, so live particles are found by age over the whole
        // array.
        for (int32_t i = 0; i < l.mParticleCount; ++i) n += l.mParticles[i].mAge != 0;
        return n;
    }
    stcEnvLayers* layers = nullptr;
};

TEST_F(EnvLayers, ARateOfAQuarterStartsOneParticleEveryFourthUpdate) {
    // A rate of 0.25 adds up to 1.0 on the fourth update, which starts one particle; the same
    // happens again on the eighth and twelfth.
    gSetEnvPreset(layers, 0, 2, 0.25f, 1.0f, 1.57f, 20, 20, 3, 24);
    std::vector<int32_t> started;
    for (int32_t update = 1; update <= 12; ++update) {
        const int32_t before = Active(0);
        gUpdateEnvLayers(layers);
        if (Active(0) > before) started.push_back(update);
    }
    EXPECT_EQ(started, (std::vector<int32_t>{4, 8, 12}));
}

TEST_F(EnvLayers, ParticlesStartInsideTheMapAndLiveAtMost180Updates) {
    gSetEnvPreset(layers, 1, 1, 2.0f, 25.0f, 1.57f, 4, 64, 3, 32);
    gUpdateEnvLayers(layers);
    const stcEnvLayer& l = layers->mLayers[1];
    ASSERT_EQ(Active(1), 2);
    for (int32_t i = 0; i < 2; ++i) {
        const stcEnvParticle& p = l.mParticles[i];
        EXPECT_GE(p.mX, 0.0f);
        // The limits are 12 units per cell: 10 cells give 120 along x and 8 cells give 96 along z.
        EXPECT_LT(p.mX, 120.0f);
        EXPECT_LT(p.mZ, 96.0f);
        EXPECT_FLOAT_EQ(p.mY, -200.0f);
        EXPECT_EQ(p.mWidth, 4);
        // The preset's 64 is varied by -8 to +7, which gives 56 to 71, while the width of 4 stays
        // exact.
        EXPECT_GE(p.mHeight, 56);
        EXPECT_LE(p.mHeight, 71);
    }
    // With the rate at 0 nothing new starts, so slot 0 is not taken again after its particle ends
    // and the loop below can finish.
    gRampEnvRate(layers, 1, 0.0f, 0.0f, 0);
    int32_t updates = 0;
    while (l.mParticles[0].mAge != 0 && updates < 400) {
        gUpdateEnvLayers(layers);
        ++updates;
    }
    EXPECT_LE(updates, 180);
    EXPECT_GE(updates, 179);
}

TEST_F(EnvLayers, WithoutAMapSizeEveryParticleStartsAtTheOrigin) {
    gSetEnvMapSize(layers, 0, 0);
    gSetEnvPreset(layers, 2, 3, 5.0f, 1.0f, -1.0f, 10, 10, 1, 100);
    gUpdateEnvLayers(layers);
    const stcEnvLayer& l = layers->mLayers[2];
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(l.mParticles[i].mX, 0.0f);
        EXPECT_FLOAT_EQ(l.mParticles[i].mZ, 0.0f);
        EXPECT_FLOAT_EQ(l.mParticles[i].mY, -100.0f) << "motion kind 4 starts higher";
        EXPECT_LT(l.mParticles[i].mSpeed, 0.0f);
    }
}

TEST_F(EnvLayers, APresetWithMinusOnesChangesOnlyTheSizesAndColour) {
    gSetEnvPreset(layers, 0, 1, 2.0f, 25.0f, 1.0f, 4, 64, 3, 32);
    // A -1 keeps the old value, here for the kind, rate, speed, angle and second size. Only the 8,
    // colour 11 and the 50 get through, the last as the fourth colour component.
    gSetEnvPreset(layers, 0, -1, -1.0f, -1.0f, -1.0f, 8, -1, 11, 50);
    const stcEnvLayerSettings& s = layers->mLayers[0].mSettings;
    EXPECT_EQ(s.mSizeKind, 1);
    EXPECT_EQ(s.mMotionKind, 1);
    EXPECT_FLOAT_EQ(s.mRate, 2.0f);
    EXPECT_FLOAT_EQ(s.mSpeedBase, 25.0f);
    EXPECT_FLOAT_EQ(s.mAngle, 1.0f);
    EXPECT_EQ(s.mSizeB, 8);
    EXPECT_EQ(s.mSizeC, 64);
    EXPECT_EQ(s.mColour[0], 127);
    EXPECT_EQ(s.mColour[1], 64);
    EXPECT_EQ(s.mColour[2], 0);
    EXPECT_EQ(s.mColour[3], 50);
    // Layer indices beyond 2 and colour indices beyond the table change
    // nothing else.
    gSetEnvPreset(layers, 3, 0, 9.0f, 9.0f, 9.0f, 9, 9, 0, 0);
    // Unlike a -1, colour 99 does not keep the old colour: the first component drops from 127 to
    // 0.
    gSetEnvPreset(layers, 0, -1, -1.0f, -1.0f, -1.0f, -1, -1, 99, 1);
    EXPECT_EQ(s.mColour[0], 0);
}

TEST_F(EnvLayers, ARampReachesItsTargetInEqualSteps) {
    gSetEnvWeather(layers, 2);
    const stcEnvLayerSettings& s = layers->mLayers[0].mSettings;
    // Four steps of 0.25 lead to 1.0, and the fifth update shows that the rate then holds.
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (float rate : expected) {
        gUpdateEnvLayers(layers);
        EXPECT_FLOAT_EQ(s.mRate, rate);
    }
    EXPECT_EQ(s.mStepsLeft, 0);
}

TEST_F(EnvLayers, CommandTwoEmptiesTheLayerAndRestoresTheSavedSettings) {
    gSetEnvPreset(layers, 0, 2, 1.5f, 1.0f, 1.57f, 20, 20, 3, 24);
    gUpdateEnvLayers(layers);
    const float savedAccumulator = layers->mLayers[0].mSettings.mAccumulator;
    // Command 0 saves the settings, including the fraction in the accumulator. The next preset
    // overwrites them, and command 2 brings them back.
    gEnvLayerCommand(layers, 0, 0);
    gSetEnvPreset(layers, 0, 1, 3.0f, 2.0f, 1.0f, 4, 64, 5, 10);
    gUpdateEnvLayers(layers);
    ASSERT_GT(Active(0), 0);
    gEnvLayerCommand(layers, 0, 2);
    EXPECT_EQ(Active(0), 0);
    const stcEnvLayerSettings& s = layers->mLayers[0].mSettings;
    EXPECT_FLOAT_EQ(s.mRate, 1.5f);
    EXPECT_FLOAT_EQ(s.mAccumulator, savedAccumulator);
    EXPECT_EQ(s.mSizeKind, 2);
    gEnvLayerCommand(layers, 0, 4);
    EXPECT_EQ(s.mOn, 0);
    gEnvLayerCommand(layers, 0, 3);
    EXPECT_EQ(s.mOn, 1);
}

TEST_F(EnvLayers, AResetLeavesEveryLayerOnAndIdle) {
    gSetEnvWeather(layers, 1);
    // The updates give the weather time to start particles, so that the reset has something to
    // empty.
    for (int i = 0; i < 70; ++i) gUpdateEnvLayers(layers);
    ASSERT_GT(Active(0), 0);
    gResetEnvLayers(layers);
    EXPECT_EQ(Active(0), 0);
    for (const stcEnvLayer& l : layers->mLayers) {
        EXPECT_EQ(l.mSettings.mOn, 1);
        EXPECT_FLOAT_EQ(l.mSettings.mAngle, 1.57f);
        EXPECT_FLOAT_EQ(l.mSettings.mRate, 0.0f);
        EXPECT_EQ(l.mConfigured, 0);
    }
}

}  // namespace
