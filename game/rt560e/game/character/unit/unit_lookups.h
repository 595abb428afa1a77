#pragma once
// Small answers about a battle unit that the rules ask everywhere: its life
// state, the mode's target test, and the animation number it shows.

#include <cstdint>

class clsCharacter;

// 2 for a unit that is not active, 0 for one without a record (a map
// object), else the record's life state (0 standing, 1 with status slot 2,
// 2 down).
int32_t gGetUnitLifeState(const clsCharacter* unit);

// Whether `target` may be chosen by `unit` in the current game mode: never
// in mode 7; in mode 6 not when the target is marked (`origin`), the unit is
// not, and the target stands on area effect 30, 37 or 42 or `fatal` is set.
int32_t gPassesModeTargetTest(const clsCharacter* unit, const clsCharacter* target, int32_t fatal);

// The stat-ratio bonus: its per-unit condition never holds here, so 0.
int32_t gCalcStatRatioBonus(const clsCharacter* unit, const clsCharacter* target);
