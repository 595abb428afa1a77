#pragma once
// The block mode of geo maps (g_GeoBlockMode non-zero): geo symbols of one
// colour that touch (side by side at about the same height, or directly on
// top of each other in one cell) form a link group. Whenever the
// arrangement changes the groups are rebuilt, and a group that has grown
// past the smallest group any of its members belonged to before clears:
// its symbols vanish one after another from the origin, the units in a
// cleared cell take damage, what stood above falls, and the regrouping
// after the fall may clear further groups (a chain).
//
// Three step machines share the work: the clearing step after an action,
// the turn-end step and the countdown step. Each returns 1 when done; its
// caller sets g_GeoStepState to 0 before the first call. Main thread only.

#include <cstdint>

class clsCharacter;

// A symbol is listed once in a group, so a group never holds more than the
// battle's units, and a new group needs two units that are in none yet.
inline constexpr int32_t kGeoGroupCapacity = 162;
inline constexpr int32_t kGeoGroupMemberCapacity = 162;
inline constexpr int32_t kGeoPassCapacity = 5184;

extern int16_t g_GeoGroups[kGeoGroupCapacity][kGeoGroupMemberCapacity];
extern int16_t g_GeoGroupSize[kGeoGroupCapacity];
extern int16_t g_GeoGroupCount;
extern int16_t g_GeoPrevGroups[kGeoGroupCapacity][kGeoGroupMemberCapacity];
extern int16_t g_GeoPrevGroupSize[kGeoGroupCapacity];
extern int16_t g_GeoPrevGroupCount;
extern int16_t g_GeoPrevGroupColour[kGeoGroupCapacity];
// The cell (x, z) and height level the clearing delays are measured from.
extern int16_t g_GeoOriginCell[3];
// The pass being built (unit indexes and their delays) and the pass as a
// whole.
extern int32_t g_GeoRemovals[162];
extern int32_t g_GeoRemovalDelays[162];
extern int32_t g_GeoRemovalCount;
extern int32_t g_GeoPassUnits[kGeoPassCapacity];
extern int32_t g_GeoPassDelays[kGeoPassCapacity];
extern int32_t g_GeoPassCount;
extern int32_t g_GeoPassMaxDelay;
// The random floor's block-clear count and the last chain value (written at
// every clearing on map kind 5, reset by the end-turn command).
extern int32_t g_GeoBlockClearCount;
extern int32_t g_GeoLastChainValue;

// A geo symbol of the block mode: class family 481, a colour other than 0
// and 7, and an object stack.
bool gIsGeoBlockSymbol(const clsCharacter& unit);
// Height level of a unit: (base height - 6) / 12, truncated.
int32_t gGeoHeightLevel(const clsCharacter& unit);

// Rebuilds every group from scratch (no previous groups kept) and writes
// each member's group size.
void gGeoBuildGroups();
// Links two symbols: always 1.
int32_t gGeoLinkPair(int32_t a, int32_t b);
// Merges groups that share members, and gives every member the group's
// clear limit.
void gGeoNormaliseGroups();
// The current groups become the previous ones; no current group.
void gGeoSaveGroups();
// The first member of the largest group of the colour that its largest
// previous group did not list; -1 when the group did not grow.
int32_t gGeoFindJoiningSymbol(int32_t colour);

int32_t gGeoBlockClearStep();
int32_t gGeoBlockTurnEndStep();
// skip 0 counts the countdowns down, 1 only re-checks the groups.
int32_t gGeoCountdownStep(int32_t skip);

// The survival score that the chain value v gives (0 for v <= 0).
int32_t gGeoChainScore(int32_t v);
