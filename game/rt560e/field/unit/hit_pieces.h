#pragma once
// The pieces the result formulas of skills and plain attacks are built from, where they need battle units or
// the action record: the evasion permission, the element factor of geo effects and the opposed-unit count.
// The unit's own pieces are members of clsCharacter (chara_unit.h), the record-only ones live in
// character/stat_curves.h. Main thread only.

#include <cstdint>

#include "game/rt560e/field/unit/chara_unit.h"

struct stcBattleAction;

// False when the action's skill has effect kind 108, the attacker has passive 323 or 630 (or 333 on a
// counter), the action is a sure hit, or the target carries status entry 30. A null action is a plain
// exchange.
bool gCanEvade(const stcCharaRecord* attacker, const stcCharaRecord* target, const stcBattleAction* action);
// Geo-effect factor of element 1-3 under the unit; 0 for other elements.
int64_t gGetElementAreaFactor(int32_t element, const clsCharacter* unit);
// k times the living fighters opposed to the unit's team (object units, class families 370 and 523 and class
// ids 5000-5002 not counted).
int64_t gCountOpposedUnitsTimes(const clsCharacter* unit, int64_t k);
