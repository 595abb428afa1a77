#include "game/rt560e/game/gamefuncs/stand_height.h"

#include "game/rt560e/game/hexmap/hexmap.h"

float gGetStandHeight(float x, float z) { return g_HexMap.mGetHeightAt(x, z); }
float gGetStandHeightOnUnits(float x, float z) { return g_HexMap.mGetHeightAt(x, z); }
float gGetStandHeightOnGround(float x, float z) { return g_HexMap.mGetHeightAt(x, z); }
float gGetCellStandHeight(int cx, int cz) { return g_HexMap.mGetCellHeight(cx, cz); }
