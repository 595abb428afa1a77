#pragma once
// How height and facing between an attacker and its target are classed for
// the battle formulas. Main thread only.

#include <cstdint>

class clsCharacter;
struct stcBattleAction;

// Fills the action's height bonus and facing class of the target slot and
// answers the facing class. The height bonus is 5 for every whole 12 units
// the attacker stands above the target, 100 past 20 of them, 0 when it does
// not stand higher. The class compares the two stored facings as they are
// (no wrap-around): a difference below 45 strikes the back (2), below 136
// or above 224 a side (1), else the front (0).
int32_t gEvalHeightAndFacing(stcBattleAction* action, const clsCharacter& attacker, const clsCharacter& target,
                             int32_t slot);
