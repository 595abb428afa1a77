#pragma once
// What the geo steps call of work that is not built yet, each in the least
// form the steps need; the work's own code replaces them. Main thread only.

#include <cstdint>

class clsCharacter;
class clsHexMap;

// Stand-in until the battle field and state's geo chain HUD is built:
// nothing is drawn.
void gDrawGeoChainHud(int32_t panels, int32_t level);
// Stand-in until the unit records' owner refresh is built: nothing.
void gUpdateUnitOwnerRecord(clsCharacter* unit, int32_t flag, clsHexMap* map);
// Stand-in until the units' geo class id is built: the record keeps its
// class.
void gSetGeoClassId(clsCharacter* unit, int32_t classId);
