#pragma once
#include <cstdint>

// Random floors and pirates as the game's frame and shut-down reach them.
//
// Stand-in until random floors and pirates are built: no floor or crew
// exists and no special dungeon runs.

struct stcFloorModelList {};
struct stcPirateShared {};

// The two model lists of the random floors, and the three shared pirate
// objects.
extern stcFloorModelList g_FloorModelLists[2];
extern stcPirateShared g_PirateShared[3];

// Releases the list's model instances and its shared reference.
void gReleaseFloorModels(stcFloorModelList* list);
// Releases the pirate crews' shared reference.
void gReleasePirateShared(stcPirateShared* object, void* unused);
// While game flag 3433 is set: steps the special-dungeon rules and, unless
// paused, their play clock.
void gUpdateDungeonClock();

// The random-floor mode's own work when a battle is entered. Stand-in until
// the random floors are built: there is none yet.
void gEnterRandomFloorBattle();

// True in map kind 5 while game flag 4230 is clear (sinking terrain).
bool gIsSinkTerrainMode();
// The special-floor rule slots of the current floor holding a passive skill:
// their two values added to `values` and the percent stored; true when one
// matched. None matches until the random floors install their rules
// (and never outside game flag 3433).
// Stand-in until the random floors are built.
extern bool (*g_FloorRulePassiveHook)(int32_t passiveId, int32_t values[2], int32_t* percent);
bool gFindFloorRulePassive(int32_t passiveId, int32_t values[2], int32_t* percent);
// Floors cleared in the survival run (current floor minus its start); 0
// until the survival run installs its count.
// Stand-in until the survival attack mode is built.
extern int32_t (*g_SurvivalFloorsClearedHook)();
int32_t gSurvivalFloorsCleared();
