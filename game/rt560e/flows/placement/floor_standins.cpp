/*
 * Defines the two survival boss globals, both starting at zero.
 */
#include "game/rt560e/flows/placement/floor_standins.h"

int32_t g_SurvivalBossCounter = 0;
int32_t g_SurvivalBossClass = 0;
