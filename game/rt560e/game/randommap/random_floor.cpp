#include "game/rt560e/game/randommap/random_floor.h"

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_flow.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"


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

stcPirateCrewPlace g_PirateCrew0 = {};
stcPirateCrewPlace g_PirateCrew1 = {};
stcPirateCrewPlace g_CurrentCrew = {};
stcShipPoint g_FloorSpecialPoints[2] = {};
int32_t g_RandomFloorPirateId = 0;
uint8_t g_RandomFloorModeByte = 0;

bool gIsRandomFloorMode() { return gCheckGameFlag(3430) != 0 || gCheckGameFlag(3433) != 0; }

int32_t gGetFloorCameraDistance() { return 1300; }


stcShipSlotState g_ShipSlotState = {};

void gReleaseItemSymbolModels(stcFloorModelList* list) { list->mPlaced = 0; }
void gPlaceItemSymbols(stcFloorModelList*) {}
void gSetItemSymbolColourSwitch(stcFloorModelList* list, int32_t value) {
    list->mColourSwitch = static_cast<uint8_t>(value);
}
void gFadeItemSymbolColour(stcFloorModelList* list, float r, float g, float b, float a, int32_t frames) {
    list->mColour[0] = r, list->mColour[1] = g, list->mColour[2] = b, list->mColour[3] = a;
    list->mFadeFrames = frames;
}

int32_t g_FloorCounters[6] = {};

void gResetFloorCounters() {
    g_FloorCounters[0] = g_FloorCounters[1] = -1;
    g_FloorCounters[2] = g_FloorCounters[3] = g_FloorCounters[4] = g_FloorCounters[5] = 0;
}

int16_t g_FloorsSinceKind12 = 0;
uint8_t g_FloorsSinceClass5222 = 0;
uint8_t g_FloorGuardSuppress = 0;
uint8_t g_FloorHabitUnitCount = 0;
uint8_t g_FloorObjectCount = 0;
int32_t g_ModeStageCounter = 0;
int32_t g_RandomFloorNumber = 0;
