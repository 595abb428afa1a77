/*
 * Hands out shared fade 0 as the map tint and starts the script values at zero.
 */
#include "game/rt560e/commands/system/system_values.h"

#include "game/rt560e/records/game/game_work.h"

stcVec4Fade& gMapTintFade() { return g_SharedFades[0]; }

uint8_t g_MapEditByte = 0;

int32_t g_BattleScriptedCounters[2] = {};
