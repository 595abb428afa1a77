#pragma once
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
