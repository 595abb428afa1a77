#pragma once
// The battle's flat per-cell grids: 80 x 80 entries each, indexed z x 80 + x
// through gBattleCellIndex (the terrain's grids use their own bordered
// index). The route search and the tactics map write the step and code
// grids; the object-cell grids are rebuilt from the units by
// gBuildReachCountGrids (character/unit/battle_cell_units.h). None is owned
// by an object or freed. Main thread only.

#include <cstdint>

inline constexpr int32_t kBattleGridCells = 80;
inline constexpr int32_t kBattleGridSize = kBattleGridCells * kBattleGridCells;

// The one accessor of the battle grids' index.
constexpr int32_t gBattleCellIndex(int32_t x, int32_t z) { return z * kBattleGridCells + x; }

// Flood-fill steps from the moving unit's cell (255 unreached).
extern uint8_t g_ReachSteps[kBattleGridSize];
// Steps of the second flood fill, the climb rule (255 unreached).
extern uint8_t g_ClimbReachSteps[kBattleGridSize];
// Tactics cell codes: 0..63 a step count where a move may end, 252
// passable, 253 a unit cell or tower top to pass, 254 closed, 255 free.
extern uint8_t g_TacticsCellCode[kBattleGridSize];
// At an object unit's cell: the counted fighters and the uncarried objects
// covering it (255 no object's cell), the highest unit top there (0 none).
extern uint8_t g_ObjectCellFighterCount[kBattleGridSize];
extern uint8_t g_ObjectCellObjectCount[kBattleGridSize];
extern float g_ObjectCellTopHeight[kBattleGridSize];
// The object unit whose top is highest on the cell, -1 none.
extern int16_t g_TopObjectGrid[kBattleGridSize];

// Accessors without a bounds check take cells inside 0..79 only.
int32_t gGetReachSteps(int32_t x, int32_t z);
int32_t gGetClimbReachSteps(int32_t x, int32_t z);
// 254 for a cell outside 0..79.
int32_t gGetTacticsCellCode(int32_t x, int32_t z);
int32_t gGetObjectCellFighterCount(int32_t x, int32_t z);
int32_t gGetObjectCellObjectCount(int32_t x, int32_t z);
float gGetObjectCellTopHeight(int32_t x, int32_t z);
// -1 for a cell outside 0..79.
int32_t gGetTopObjectAt(int32_t x, int32_t z);

// True when (x, z) lies outside the half-open rectangle x0 <= x < x1,
// z0 <= z < z1.
bool gIsOutsideRect(int32_t x, int32_t z, int32_t x0, int32_t z0, int32_t x1, int32_t z1);
