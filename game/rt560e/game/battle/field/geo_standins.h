#pragma once
// What the geo steps call of work that is not built yet, each in the least
// form the steps need; the work's own code replaces them. Main thread only.

#include <cstdint>

class clsCharacter;
class clsHexMap;

// Stand-in until the unit owner record refresh is laid out (only its calls are known): nothing.
void gUpdateUnitOwnerRecord(clsCharacter* unit, int32_t flag, clsHexMap* map);
// The record's geo class id (4810 + the symbol's colour). Stand-in until
// the record's geo class id field is laid out (nothing places it): the
// record keeps its class.
void gSetGeoClassId(clsCharacter* unit, int32_t classId);
