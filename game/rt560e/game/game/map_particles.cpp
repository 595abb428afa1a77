/*
 * Stores the last settings given to each map particle layer and ignores layer numbers outside the
 * array.
 */
#include "game/rt560e/game/game/map_particles.h"

stcMapParticleLayer g_MapParticleLayers[kMapParticleLayerCount] = {};

void gSetEnvPreset(int32_t layer, int32_t preset, float rate, float speedBase, float angle, int32_t sizeB,
                   int32_t sizeC, int32_t colourIndex, int32_t alpha) {
    if (layer < 0 || layer >= kMapParticleLayerCount) return;
    stcMapParticleLayer& l = g_MapParticleLayers[layer];
    // rampTarget and rampSteps keep their earlier values here.
    l.preset = preset;
    l.rate = rate;
    l.speedBase = speedBase;
    l.angle = angle;
    l.sizeB = sizeB;
    l.sizeC = sizeC;
    l.colourIndex = colourIndex;
    l.alpha = alpha;
}

void gRampEnvRate(int32_t layer, float rate, float target, int32_t n) {
    if (layer < 0 || layer >= kMapParticleLayerCount) return;
    stcMapParticleLayer& l = g_MapParticleLayers[layer];
    if (rate != -1.0f) l.rate = rate;
    // The target and step count are stored only; this call does not move the rate.
    l.rampTarget = target;
    l.rampSteps = n;
}
