/*
 * Defines the two shared backdrop texture ids, both starting at 0.
 */
#include "game/rt560e/records/game/map_backdrop.h"

int32_t g_MapBackdropTextureId = 0;
int32_t g_MapBackdropCurrentTextureId = 0;
