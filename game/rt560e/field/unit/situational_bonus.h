#pragma once
// The situational bonus of a battle unit: what its passive skills and those
// of the other units on the map do to it because of where it stands and who
// is around, the battle's turn and tallies and its relation partners. The
// record's situational fields (modifiers 0-8, the three adjustments and the
// move adjustment) are rebuilt and one overall percentage in -50..100 is
// returned, which the callers keep in the unit and hand to the
// recalculation. Main thread only; no allocation.
//
// Record fields: situational modifiers 0-7 are `situational`, modifier 8
// `word6148`, the adjustments `word4492`, `word4494` and `word4496`, the
// move adjustment `byte6131`. The battle tallies (turn, kills and losses,
// knock-outs, hits of passive 616, defeated family-207 units, the start
// marker) are read through the skill listing's sources.

#include <cstdint>

class clsCharacter;

// 0 (fields unchanged) for an inactive or carried unit, one without a
// record, or an object class (groups 51 and 52, family 481).
int32_t gCalcSituationalBonus(const clsCharacter* unit);

// The number of distinct poses of family-481 units the pass keeps: the list
// has room for 16, and poses beyond them are neither kept nor counted.
inline constexpr int32_t kSituationalPoseCapacity = 16;
