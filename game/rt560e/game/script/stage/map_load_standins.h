#pragma once
// The battle map loading as the map commands call it.

#include <cstdint>

class clsHexMap;

// One step of the map set-up: true while it is under way, false on the
// step that finishes it. Called once a frame by the map change.
// Stand-in until the battle map loading is built: it finishes after
// g_StandInMapLoadSteps calls (0: on the first), counted from the call
// after it last finished.
bool gLoadBattleMapAsync(int area, int sub, bool withUnits);
extern int32_t g_StandInMapLoadSteps;
// Re-reads the terrain of a map without touching the units' records.
// Stand-in until the battle map loading is built: nothing is read.
void gReloadBattleMapTerrain(int area, int sub);
// The terrain reload of the battle's map number, or the base map.
// Stand-in until the battle map loading is built: nothing is read.
void gLoadStageBattleMap();
// Terrain and floor gimmick requests of a random floor.
// Stand-in until the battle map loading is built: no terrain is built.
void gBuildRandomFloorTerrain();
// Stores how the battle task sets up its first frame.
// Stand-in until the battle map loading is built: kept here.
void gSetBattleStartKind(int kind);
int gGetBattleStartKind();
// A random floor layout from map parts: the number placed, 0 when the
// layout must be built again.
// Stand-in until the battle map loading is built: no layout ever fits.
int gBuildRandomLayout(clsHexMap* map);
