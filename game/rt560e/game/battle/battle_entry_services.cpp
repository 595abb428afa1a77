/*
 * Defines the effect values the battle entry writes, all zero at start-up.
 */
#include "game/rt560e/game/battle/battle_entry_services.h"

stcBattleEffectValues g_BattleEffectValues = {};

