/*
 * Forwards the call to the unit's area refresh, skipping a null unit and ignoring the map.
 */
#include "game/rt560e/game/battle/field/geo_standins.h"

#include "game/rt560e/game/character/unit/chara_unit.h"

void gUpdateUnitOwnerRecord(clsCharacter* unit, int32_t flag, clsHexMap*) {
    if (unit != nullptr) unit->mRefreshAreas(flag != 0);
}
