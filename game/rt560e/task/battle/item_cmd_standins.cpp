/*
 * Owns the one-byte return flag and the call that zeroes it.
 */
#include "game/rt560e/task/battle/item_cmd_standins.h"

uint8_t g_FieldMenuReturnFlag = 0;

void gClearFieldMenuReturnFlag() { g_FieldMenuReturnFlag = 0; }
