#pragma once
// A battle-map terrain of the given size in cells (at most 79 each, the most
// the grids hold), every cell free and flat at height 0, set straight into
// g_HexMap for tests that do not read a "hex" entry; like every terrain build
// it serves the height queries (g_BattleMapLoaded).

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "game/rt560e/game/gamefuncs/stand_height.h"
#include "game/rt560e/game/hexmap/hexmap.h"

namespace terraintest {

inline void ResetFlatMap(int32_t width, int32_t height) {
    g_HexMap.mReset();
    std::memset(g_HexMap.m_cellAttr, 0, sizeof g_HexMap.m_cellAttr);
    g_HexMap.mTerrainEventCount = 0;
    g_HexMap.m_width = std::clamp(width, 0, kHexMapMaxCells);
    g_HexMap.m_height = std::clamp(height, 0, kHexMapMaxCells);
    g_BattleMapLoaded = 1;
}

}  // namespace terraintest
