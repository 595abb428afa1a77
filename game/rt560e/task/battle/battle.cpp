/*
 * Gives the battle task and its frame hook empty bodies.
 */
#include "game/rt560e/task/battle/battle.h"

void BattleTask(int32_t) {}
void gBattleFrameHook() {}
