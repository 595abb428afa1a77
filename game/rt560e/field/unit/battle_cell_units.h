#pragma once
// The battle cell grid work that walks the units: the object-cell grids
// rebuilt from them, the occupancy tests of a cell and the walks over
// towers of stacked units. An object unit is one whose character is an
// object (gIsObjectUnit); every other unit is a fighter. A counted fighter
// is active, not carried, not of class family 370 or 523 and no object.
// The grids are gamefuncs/battle_cell_grids.h. Main thread only.

#include <cstdint>

class clsCharacter;

// Rebuilds the fighter and object counts, the top heights and the top
// objects of the object units' cells (only each unit's own cell).
void gBuildReachCountGrids();
// The first counted fighter other than exclude whose footprint covers the
// cell; -1 none.
int32_t gFindUnitOnCell(int32_t exclude, int32_t x, int32_t z);
int32_t gCountFightersOnCell(int32_t exclude, int32_t x, int32_t z);
// The pairs (variant v, level L) of pile objects (class family 481, active,
// not carried, level at least minLevel) covering the cell with one of
// variant v at L and one at L + 1; 0 while fewer than two count. Objects
// of a variant outside 0..8 or a level outside 0..31 are left out.
int32_t gCountPileKindPairs(int32_t exclude, int32_t x, int32_t z, int32_t minLevel);
// The object unit (active, class family not 523) whose top is highest
// above height 0 on the cell, -1 none; the same over class family 523.
int32_t gFindTopObjectAt(int32_t x, int32_t z);
int32_t gFindTopClass523At(int32_t x, int32_t z);
// The top of the tower the unit carries when it is an object unit, else
// -1; the second stops at a unit with a planned route and answers -1 for
// the stop unit itself. A link to an inactive or defeated unit ends a walk.
int32_t gGetCarriedTopObject(const clsCharacter* unit);
int32_t gGetTowerObjectTop(const clsCharacter* unit, const clsCharacter* stop);
// Releases the object tower above the unit onto its cell as a pile: each
// object stands at its stored standing position, keeping its pile level;
// the walk stops at the first unit that is no active, living object.
void gMoveTowerWithUnit(clsCharacter* unit);
