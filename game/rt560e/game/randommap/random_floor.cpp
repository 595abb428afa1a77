#include "game/rt560e/game/randommap/random_floor.h"

stcFloorModelList g_FloorModelLists[2];
stcPirateShared g_PirateShared[3];

void gReleaseFloorModels(stcFloorModelList*) {}
void gReleasePirateShared(stcPirateShared*, void*) {}
void gUpdateDungeonClock() {}
