/*
 * Fakes a map load that takes a settable number of calls, and holds the battle start kind for its
 * getter.
 */
#include "game/rt560e/game/script/stage/map_load_standins.h"

int32_t g_StandInMapLoadSteps = 0;

namespace {
int32_t g_StandInMapLoadCalls = 0;
int g_StandInStartKind = 0;
}  // namespace

bool gLoadBattleMapAsync(int, int, bool) {
    if (g_StandInMapLoadCalls < g_StandInMapLoadSteps) {
        ++g_StandInMapLoadCalls;
        return true;
    }
    // With steps at 2, two calls return true and the third false; zeroing lets the next load start
    // over.
    g_StandInMapLoadCalls = 0;
    return false;
}

void gReloadBattleMapTerrain(int, int) {}
void gLoadStageBattleMap() {}
void gBuildRandomFloorTerrain() {}
void gSetBattleStartKind(int kind) { g_StandInStartKind = kind; }
int gGetBattleStartKind() { return g_StandInStartKind; }
int gBuildRandomLayout(clsHexMap*) { return 0; }
