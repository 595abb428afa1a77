#include "game/rt560e/game/battle/field/geo_standins.h"

#include "game/rt560e/game/character/unit/chara_unit.h"

void gUpdateUnitOwnerRecord(clsCharacter*, int32_t, clsHexMap*) {}
void gSetGeoClassId(clsCharacter*, int32_t) {}
