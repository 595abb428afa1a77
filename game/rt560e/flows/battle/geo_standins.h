#pragma once
// What the geo steps call of a unit after the board changed: its owner
// data, and its record's geo class id (character/unit/geo_class.h). Main
// thread only.

#include <cstdint>

#include "game/rt560e/field/unit/geo_class.h"

class clsCharacter;
class clsHexMap;

// The unit's owner data after a move or a board change: its list of map
// areas from its position (clsCharacter::mRefreshAreas with useCell set
// when flag is not 0). Nothing for no unit or an inactive one; the map is
// the terrain the areas are read from (g_HexMap, the only one).
void gUpdateUnitOwnerRecord(clsCharacter* unit, int32_t flag, clsHexMap* map);
