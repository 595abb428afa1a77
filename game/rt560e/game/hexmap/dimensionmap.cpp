#include "game/rt560e/game/hexmap/dimensionmap.h"

clsDimensionMap g_DimensionMaps[2];

void gDrawDimensionMap(clsDimensionMap*, int32_t) {}

void gResetDimensionMap(clsDimensionMap* map) {
    if (map) map->mNumber = -1;
}
