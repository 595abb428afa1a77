#pragma once
// The three particle layers of the battle map (weather and the like), as the
// map readers size them.
//
// Stand-in until the map particle layers are built: each keeps the map's
// size in cells and what it was last configured with, and spawns nothing.

#include <cstdint>

struct stcMapParticleLayer {
    int32_t width;
    int32_t height;
    int32_t preset;
    float rate;
    float speedBase;
    float angle;
    int32_t sizeB;
    int32_t sizeC;
    int32_t colourIndex;
    int32_t alpha;
    float rampTarget;
    int32_t rampSteps;
};
inline constexpr int32_t kMapParticleLayerCount = 3;
extern stcMapParticleLayer g_MapParticleLayers[kMapParticleLayerCount];

// Configures layer 0-2 (others are ignored): its preset, rate, speed base,
// angle, the two sizes and the colour index with its alpha.
void gSetEnvPreset(int32_t layer, int32_t preset, float rate, float speedBase, float angle, int32_t sizeB,
                   int32_t sizeC, int32_t colourIndex, int32_t alpha);
// Sets the layer's rate (unless it is -1), then moves it to the target over
// n updates.
void gRampEnvRate(int32_t layer, float rate, float target, int32_t n);
