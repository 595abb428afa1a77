#include "game/rt560e/game/game/map_particles.h"

stcMapParticleLayer g_MapParticleLayers[kMapParticleLayerCount] = {};
