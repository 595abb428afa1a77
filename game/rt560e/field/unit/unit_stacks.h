#pragma once
// The battle units' part of the stand heights and the small walks over
// towers: a carrier holds the unit on top of it (its carrying link), the
// carried unit names its carrier (carried-by link).
//
// A unit is a surface in a cell when it is active, set up (`mPresent`), not
// skipped, visible, not down, an object unit, and its footprint covers the
// cell; its top is y minus its class height factor (or its ground height
// minus it, for the queries that take ground heights). Main thread only.

#include <cstdint>

class clsCharacter;

// Hands the unit walker to the stand heights (gamefuncs/stand_height.h); the
// game's boot and the tests that place units call it.
void gInstallUnitStandHeights();

// Object units in the cell that are active, not down; with ref >= 0, ref
// itself and every unit higher than ref (a smaller y) are left out.
int32_t gCountUnitsInCell(int32_t cx, int32_t cz, int32_t ref);
// The same without the height filter, one unit (-1 none) excluded.
int32_t gCountUnitsInCellAll(int32_t cx, int32_t cz, int32_t excluded);

// Active, alive units along the carrying (above) or carried-by (below) links,
// up to the first that is not.
int32_t gCountUnitsAbove(const clsCharacter* unit);
int32_t gCountUnitsBelow(const clsCharacter* unit);
// The units stacked on the unit, bottom-up into list (may be null; room for
// 162): the walk follows the carrying links and ends, unlisted, at a unit
// that is inactive or down or an object character; a unit of another side
// than the given unit's is listed and ends the walk. The count, negated when
// the walk ended on another side; 0 with nothing on the unit.
int32_t gGetUnitTower(const clsCharacter* unit, int32_t* list);
// Sets the handled flag of the unit and, when gGetUnitTower lists a tower of
// its own side on it, of every unit listed.
void gMarkTowerHandled(clsCharacter* unit);
// The lowest active, alive carrier below the unit; -1 when it is not carried.
int32_t gGetTowerBottomIndex(const clsCharacter* unit);
// Numbers the tower upward from the unit's own tower height; the top's.
int32_t gCountStackedUnits(clsCharacter* unit);
// True when the unit and every carrier below it are object units.
bool gIsObjectStack(const clsCharacter* unit);
// After a unit moved in the editor: the active units of class family 481
// standing directly on one another in a cell (stack levels one apart) are
// linked again, the lower carrying the upper; their earlier links to one
// another go first, links to other units stay.
void gRelinkUnitStacks();

// Marks, with cell marker kind 3 and value 1, the cells the unit's pending
// throw distance passes in front of it.
void gMarkUnitFrontCells(const clsCharacter* unit);
void gClearFrontCellMarks();
void gClearAllCellMarkers();

// The units touching a unit through chains of neighbours.
inline constexpr int32_t kNearUnitCapacity = 162;
extern int32_t near_chara_list[kNearUnitCapacity];
extern int32_t near_chara_list_index;
void gClearNearUnits();
void gCollectNearUnits(const clsCharacter* unit);
// near_chara_list_index - 1, at least 0.
int32_t gGetNearUnitLastIndex();
// The unit of list entry i; null (with an assertion) past the list.
clsCharacter* gGetNearUnit(int32_t i);

// Rewrites the terrain map's cell list with where the unit would stand at
// (cx, cz): the one cell without a unit, the unit's built footprint shape
// with shapeFlag, else its footprint cells.
void gPushUnitFootprintCells(int32_t cx, int32_t cz, const clsCharacter* unit, bool shapeFlag);

// The unit's fields these walks read beyond the display object's: the
// skip byte that set-up clears, the lift pose state (1 while the unit is
// being lifted) and the pending throw distance in cells.
uint8_t gGetUnitSkipByte(const clsCharacter* unit);
int16_t gGetUnitLiftPose(const clsCharacter* unit);
int16_t gGetUnitThrowDistance(const clsCharacter* unit);
