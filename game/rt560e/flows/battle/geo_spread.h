#pragma once
// Geo upkeep outside the chains: new geo symbols after enemies fell (the
// respawn step, on random floors of map kind 5 with game flag 3435), and
// the panel spreading of every turn change: symbols of variant 32 widen a
// diamond of their marker kind by one ring, and in panel mode every colour
// carried by a symbol of variant 64 grows into its four neighbours. Main
// thread only.

#include <cstdint>

// Team-1 units defeated since the end-turn command last reset the count
// (the unit application counts them); the respawn spawns two symbols each.
extern int32_t g_GeoRespawnDefeatCount;
inline constexpr int32_t kGeoRespawnKindCapacity = 32;
inline constexpr int32_t kGeoSymbolLimit = 98;

// The distinct colours the last respawn scan found, with the level of the
// first symbol of each; entries past the colours found hold colour 0 and the
// floor's enemy level.
struct stcGeoRespawnKind {
    int32_t mColour;
    int32_t mLevel;
};
extern stcGeoRespawnKind g_GeoRespawnKinds[kGeoRespawnKindCapacity];
extern int32_t g_GeoRespawnFound;
extern int32_t g_GeoRespawnSpawned;

// Counts one defeated team-1 unit (the unit application's hook).
void gCountGeoRespawnDefeat();
// The respawn step machine (states 0 and 1 in g_GeoStepState); 1 when done.
int32_t gGeoRespawnStep();
// The two spreading steps of the turn change, in this order.
void gGeoSpreadRings();
void gGeoSpreadColours();
