#pragma once
// Weather over a map: three environment particle layers. Each spawns
// particles at random points of the current map at a configurable rate
// (fractions carry over to the next update), moves them vertically, fades
// and ages them (180 updates at most) and draws each as a rotated cell of
// the weather texture. Event scripts configure, save, restore, clear and
// switch the layers; the battle start sets rain or snow. The game frame
// updates (not while paused) and draws them. Main thread only.

#include <cstdint>

class clsTovTexture;

inline constexpr int32_t kEnvLayerCount = 3;
inline constexpr int32_t kEnvParticlesPerLayer = 256;
inline constexpr int32_t kEnvParticleMaxAge = 180;

struct stcEnvParticle {
    float mX, mY, mZ;  // y is the height value (the axis points down)
    float mSpeed;
    float mSpeedCopy;
    int16_t mAge;  // 0: inactive
    float mRotation;
    int16_t mWidth, mHeight;
    uint8_t mColour[4];
    uint8_t mSizeKind;
    uint8_t mMotionKind;
    int32_t mIndex;
};

// What the layer commands save and restore.
struct stcEnvLayerSettings {
    uint8_t mOn;
    uint8_t mMode;
    uint8_t mSizeKind;    // 0-3
    uint8_t mMotionKind;  // 0, 1, 2, 4
    float mRate;          // particles per update
    float mSpeedBase;
    float mAngle;  // radians; the motion takes its sine
    uint8_t mColour[4];
    float mRateStep;
    float mTargetRate;
    int16_t mStepsLeft;
    float mAccumulator;
    int16_t mSizeB;
    int16_t mSizeC;
};

struct stcEnvLayer {
    stcEnvLayerSettings mSettings;
    stcEnvLayerSettings mBackup;
    stcEnvParticle* mParticles;
    uint8_t mConfigured;
    int32_t mAreaWidth;  // map size in cells
    int32_t mAreaDepth;
    int32_t mParticleCount;
    uint8_t mAllocated;
    uint8_t mSpawnToggle;
};

struct stcEnvLayers {
    stcEnvLayer mLayers[kEnvLayerCount];
};

extern stcEnvLayers g_EnvLayers;
// The texture whose 64 x 64 cells the particles show; the start-up sets it.
extern clsTovTexture* g_EnvParticleTexture;

// Every layer gets n inactive particles and its settings reset. Layers whose
// array cannot be had keep none (and spawn nothing).
void gAllocEnvParticles(stcEnvLayers* layers, int32_t n);
// The settings of all three layers reset (on, angle 1.57, the rest 0) and
// their particles cleared.
void gResetEnvLayers(stcEnvLayers* layers);
// Configures a layer (0-2; others do nothing). Preset -1 keeps the kinds;
// 0 {0, 0}, 1 {1, 1}, 2 {2, 2}, 3 {3, 4}, 4-6 {0, 0}. Rate, speed base,
// angle, size b and size c of -1 keep their value. The colour is the
// colour index's R, G, B (0-11) with the alpha.
void gSetEnvPreset(stcEnvLayers* layers, int32_t layer, int32_t preset, float rate, float speedBase, float angle,
                   int32_t sizeB, int32_t sizeC, int32_t colourIndex, int32_t alpha);
// Sets the rate (unless -1), then moves it to the target over n updates in
// equal steps; n = 0 takes the target at once, a negative n cancels a ramp.
void gRampEnvRate(stcEnvLayers* layers, int32_t layer, float rate, float target, int32_t n);
// 0 save, 1 restore, 2 deactivate every particle then restore, 3 on, 4 off.
void gEnvLayerCommand(stcEnvLayers* layers, int32_t layer, int32_t command);
void gUpdateEnvLayers(stcEnvLayers* layers);
void gDrawEnvLayers(stcEnvLayers* layers);
// The map loaders' call before they store the map size: does nothing.
void gEnvMapSizeHook(stcEnvLayers* layers, int32_t value);
// Stores the map's width and depth (cells) in all three layers.
void gSetEnvMapSize(stcEnvLayers* layers, int32_t width, int32_t depth);
// The battle start's weather: 1 rain, 2 snow, other values none.
void gSetEnvWeather(stcEnvLayers* layers, int32_t weather);
