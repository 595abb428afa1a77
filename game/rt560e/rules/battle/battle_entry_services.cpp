/*
 * Defines the one shared instance of the battle entry's effect values, zero at start-up.
 */
#include "game/rt560e/rules/battle/battle_entry_services.h"

stcBattleEffectValues g_BattleEffectValues = {};

