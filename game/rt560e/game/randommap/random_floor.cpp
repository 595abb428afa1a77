#include "game/rt560e/game/randommap/random_floor.h"

#include "game/rt560e/game/game/game_flow.h"
#include "game/rt560e/game/game/game_work.h"

stcFloorModelList g_FloorModelLists[2];
stcPirateShared g_PirateShared[3];

void gReleaseFloorModels(stcFloorModelList*) {}
void gReleasePirateShared(stcPirateShared*, void*) {}
void gUpdateDungeonClock() {}
void gEnterRandomFloorBattle() {}

bool (*g_FloorRulePassiveHook)(int32_t, int32_t[2], int32_t*) = nullptr;
int32_t (*g_SurvivalFloorsClearedHook)() = nullptr;

bool gIsSinkTerrainMode() { return g_GameWork.g_MapType == 5 && gCheckGameFlag(4230) == 0; }

bool gFindFloorRulePassive(int32_t passiveId, int32_t values[2], int32_t* percent) {
    if (gCheckGameFlag(3433) == 0 || g_FloorRulePassiveHook == nullptr) return false;
    return g_FloorRulePassiveHook(passiveId, values, percent);
}

int32_t gSurvivalFloorsCleared() { return g_SurvivalFloorsClearedHook != nullptr ? g_SurvivalFloorsClearedHook() : 0; }

stcPirateShipPlace g_PirateShip = {};
stcPirateCrewPlace g_PirateCrew0 = {};
stcPirateCrewPlace g_PirateCrew1 = {};
stcPirateCrewPlace g_CurrentCrew = {};
stcShipPoint g_FloorSpecialPoints[2] = {};
int32_t g_RandomFloorPirateId = 0;
bool g_RandomFloorMode = false;
uint8_t g_RandomFloorModeByte = 0;

bool gIsRandomFloorMode() { return g_RandomFloorMode; }
