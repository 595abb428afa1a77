/*
 * Holds the game mode type that other code reads and sets.
 */
#include "game/rt560e/game/game/game_mode.h"

int32_t g_GameModeType = 0;

int32_t gGetGameModeType() { return g_GameModeType; }
