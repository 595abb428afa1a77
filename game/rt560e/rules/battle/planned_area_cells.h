#pragma once
// The cells of attack areas the computer units plan to use this turn
// (pirate battles only): the planning of later units may pass them but not
// end a move inside them. Emptied at battle entry and every step of the
// turn flow. Main thread only.

#include <cstdint>

inline constexpr int32_t kPlannedAreaCapacity = 1024;

// x and z pairs, entries 0..count-1.
extern int16_t g_PlannedAreaCells[kPlannedAreaCapacity][2];
extern int16_t g_PlannedAreaCellCount;

// Appends the cells of the attack area shape placed at (cx, cz) with the
// rotation (0: (cx + u, cz + v), 1: (cx + v, cz - u), 2: (cx - u, cz - v),
// 3: (cx - v, cz + u)), those inside 0..79 while fewer than 1024 are
// listed; nothing outside a pirate battle, for skill 0, a skill without a
// row, or one of element kind 4, 5 or 6.
void gAddPlannedAreaCells(int32_t skillId, int32_t shapeId, int32_t cx, int32_t cz, int32_t rotation);
void gClearPlannedAreaCells();
