#pragma once
// The cell grid operations that walk the battle units: the area effect
// table rebuilt from the geo symbols, whether a unit may stand on a cell,
// whether a cell is free for placing something, which sides stand on which
// panel colour, the units' area lists and the attack-area overlay with its
// targets. The grids themselves are in gamefuncs/cell_grid.h. Main thread
// only.

#include <cstdint>

class ChrAnmObj;
class clsCharacter;
class clsHexMap;

// The map cell of any object from its position, as gSetUnitCellFromPosition
// gives a unit's (x / 12 truncated, -1 for a negative coordinate): the
// avatar and the event actors.
void gSetObjectCellFromPosition(ChrAnmObj* object);

// Rebuilds the area effect table, the colour cell counts, the first free
// area and the colours present from the units and the panel colours. A geo
// symbol (a unit with mObjectVariant 1..81) counts at the top of its tower
// on a random floor and at the bottom elsewhere; one whose cell lies outside
// the map, or whose variant is above 81, is not counted.
void gRebuildCellOccupancy();
// 1 when the unit (or none) may stand on the cell, else 0 (0 outside the
// map).
int32_t gCanStandOnCell(const clsCharacter* unit, int32_t cx, int32_t cz);
// 0 when the cell is free for placing a symbol or object, -1 when not: outside
// the map, no ground, a terrain attribute, a start or slot-11/12 gimmick, or
// an active unit's footprint (but class family 481's) on it.
int32_t gIsCellFreeForPlacement(const clsHexMap* map, int32_t cx, int32_t cz);
// out[colour x 4 + side] = 1 for each panel colour 0..8 an active, uncarried
// unit of that side stands on (other maps only); every other entry 0.
void gMarkSidesOnColourAreas(int32_t excluded, int32_t out[36]);
// Refresh the units' area lists; 0.
int32_t gRefreshUnitAreas(clsCharacter* unit, bool useCell);
int32_t gRefreshAllUnitAreas();
// Marks the cells of an attack area with a value telling what stands there:
// 1 for a fighter (or cell kind 2), the negated low byte of the highest
// object's index, else whether the battle's cell grid records a unit.
void gMarkAttackAreaTargets(int32_t area, int32_t direction, int32_t cx, int32_t cz);
