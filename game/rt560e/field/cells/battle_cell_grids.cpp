/*
 * Stores the battle's per-cell arrays and reads them through one shared index formula. Two readers
 * test the cell first and answer a fixed value off the map; the others index directly and rely on
 * their callers for the range.
 */
#include "game/rt560e/field/cells/battle_cell_grids.h"

// These arrays start as zeros, and 0 here reads as reached in no steps, not as unreached, so a
// fill has to come before the first read.
uint8_t g_ReachSteps[kBattleGridSize];
uint8_t g_ClimbReachSteps[kBattleGridSize];
uint8_t g_TacticsCellCode[kBattleGridSize];
uint8_t g_ObjectCellFighterCount[kBattleGridSize];
uint8_t g_ObjectCellObjectCount[kBattleGridSize];
float g_ObjectCellTopHeight[kBattleGridSize];
int16_t g_TopObjectGrid[kBattleGridSize];

bool gIsOutsideRect(int32_t x, int32_t z, int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
    return x < x0 || z < z0 || x >= x1 || z >= z1;
}

int32_t gGetReachSteps(int32_t x, int32_t z) { return g_ReachSteps[gBattleCellIndex(x, z)]; }
int32_t gGetClimbReachSteps(int32_t x, int32_t z) { return g_ClimbReachSteps[gBattleCellIndex(x, z)]; }

int32_t gGetTacticsCellCode(int32_t x, int32_t z) {
    // Without this test, x 80 in row 0 would give index 80, which is cell 0 of row 1.
    if (gIsOutsideRect(x, z, 0, 0, kBattleGridCells, kBattleGridCells)) return 254;
    return g_TacticsCellCode[gBattleCellIndex(x, z)];
}

int32_t gGetObjectCellFighterCount(int32_t x, int32_t z) { return g_ObjectCellFighterCount[gBattleCellIndex(x, z)]; }
int32_t gGetObjectCellObjectCount(int32_t x, int32_t z) { return g_ObjectCellObjectCount[gBattleCellIndex(x, z)]; }
float gGetObjectCellTopHeight(int32_t x, int32_t z) { return g_ObjectCellTopHeight[gBattleCellIndex(x, z)]; }

int32_t gGetTopObjectAt(int32_t x, int32_t z) {
    if (gIsOutsideRect(x, z, 0, 0, kBattleGridCells, kBattleGridCells)) return -1;
    return g_TopObjectGrid[gBattleCellIndex(x, z)];
}
