/*
 * Forwards to the unit's own area refresh; a null unit is skipped.
 */
#include "game/rt560e/flows/battle/geo_standins.h"

#include "game/rt560e/field/unit/chara_unit.h"

void gUpdateUnitOwnerRecord(clsCharacter* unit, int32_t flag, clsHexMap*) {
    if (unit != nullptr) unit->mRefreshAreas(flag != 0);
}
