/*
 * Keeps the one battle map pack; releasing it does nothing.
 */
#include "game/rt560e/task/battle/map/mappack/mappack.h"

stcMapPack g_MapPack;

void gReleaseMapPack(stcMapPack*) {}
