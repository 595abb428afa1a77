#pragma once
// The three particle layers of the battle map (weather and the like), as the
// map readers size them.
//
// Stand-in until the map particle layers are built: each keeps the map's
// size in cells and nothing else.

#include <cstdint>

struct stcMapParticleLayer {
    int32_t width;
    int32_t height;
};
inline constexpr int32_t kMapParticleLayerCount = 3;
extern stcMapParticleLayer g_MapParticleLayers[kMapParticleLayerCount];
