#pragma once
// The small cell operations of the battle unit update: the movement value
// of a cell and the pushes that make room for a unit covering several
// cells. Main thread only.

#include <cstdint>

class clsCharacter;

// 255 outside 0..79, on a cell without standing height or under a gimmick;
// else the cell's step count in the reach grid.
int32_t gGetBattleCellValue(int32_t cx, int32_t cz);

// The push mark of the tactics map: 1 on a cell where a unit covering
// several cells fits only when the units on its footprint give way (its
// unit-size check writes them; read through g_PushStandCellHook, which the
// game's start-up installs), else 0.
uint8_t gGetUnitPushMark(int32_t cx, int32_t cz);

// The step that leads a unit at (ux, uz) away from the cell (cx, cz): along
// z when |dz| >= |dx|, else along x.
void gGetPushStep(int32_t ux, int32_t uz, int32_t cx, int32_t cz, int32_t step[2]);
// The frames of a push: 24, 18 with battle speed option 1, 12 with 2.
int32_t gGetPushFrames();

// Pushes the units on the pusher's footprint (placed on the cell) one cell
// away from the cell, at most 32; the pusher's turn state becomes 2 when one
// moved. Nothing unless the cell carries a push mark.
void gPushUnitsFromCell(clsCharacter* pusher, int32_t cx, int32_t cz);

// ---- the per-frame unit update

// The flash of the units whose flash flag is set: state 0 none, 1 fading
// in, 2 fading out, and its timer in frames.
extern int32_t g_UnitFlashState;
extern int32_t g_UnitFlashTimer;
// Units that vanished this frame so far (the defeat effects stop at 32).
extern int32_t g_UnitVanishCount;

// Places, fits and draws every unit on the field and carries out what
// follows a unit's defeat once its animation ends: carried units fall, the
// reward is decided, the unit may come back split or copied, the attacker
// may take an item, and the unit is released. Then the waiting reward
// lines are stepped. The alphas are the scene update's: the terrain fit
// takes the first, the markers are drawn above it.
void gUpdateBattleUnits(int32_t firstAlpha, int32_t secondAlpha);
