/*
 * Answers zero damage and a sure hit whatever action, actor or target is passed.
 */
#include "game/rt560e/game/battle/battle_estimates.h"

int64_t gEstimateDamage(const stcBattleAction*, const clsCharacter*, const clsCharacter*, int32_t) { return 0; }

int32_t gCalcHitChance(const clsCharacter*, const clsCharacter*, int32_t, int32_t, int32_t) { return 100; }
