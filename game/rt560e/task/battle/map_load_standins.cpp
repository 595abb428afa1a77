/*
 * Keeps the last team relations mode set, 0 at start.
 */
#include "game/rt560e/task/battle/map_load_standins.h"

namespace {
int32_t g_TeamRelationsMode = 0;
}

void gSetTeamRelations(int32_t mode) { g_TeamRelationsMode = mode; }
int32_t gGetTeamRelationsMode() { return g_TeamRelationsMode; }
