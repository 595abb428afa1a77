#pragma once
// What the battle field answers about an action before it is carried out:
// the damage estimate and the hit chance the screens forecast.

#include <cstdint>

class clsCharacter;
struct stcBattleAction;

// The estimated damage of the action by the actor on the target (negative
// heals). Stand-in until the battle field's damage estimate is built: no
// damage (0).
int64_t gEstimateDamage(const stcBattleAction* action, const clsCharacter* actor, const clsCharacter* target,
                        int32_t passed);
// The hit chance (0-100) of the actor on the target for the magic id.
// Stand-in until the battle field's hit chance is built: a sure hit (100).
int32_t gCalcHitChance(const clsCharacter* actor, const clsCharacter* target, int32_t targetCount, int32_t passed,
                       int32_t magicId);
