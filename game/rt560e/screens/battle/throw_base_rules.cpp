/*
 * Two tests for landing a thrown unit on special map points: one reads the unit, the other is
 * constant.
 */
#include "game/rt560e/screens/battle/throw_base_rules.h"

#include "game/rt560e/flows/battle/throw_towers.h"
#include "game/rt560e/field/unit/chara_unit.h"

bool gThrowCanEnterBase(const clsCharacter& unit) {
    return unit.mCarrying < 0 && !gIsThrowObjectUnit(unit) && !unit.mIsClass5000Group() && unit.mSide != 2;
}

bool gThrowRosterTestPasses() { return true; }
