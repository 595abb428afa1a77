#include "game/rt560e/game/randommap/random_floor.h"

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_flow.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/hexmap/hexmap.h"
#include "game/rt560e/game/hexmap/map_gimmicks.h"
#include "game/rt560e/game/randommap/survival_mode.h"


stcPirateShared g_PirateShared[3];

void gReleasePirateShared(stcPirateShared*, void*) {}
void gEnterRandomFloorBattle() {}


bool gIsSinkTerrainMode() { return g_GameWork.g_MapType == 5 && gCheckGameFlag(4230) == 0; }

bool gFindFloorRulePassive(int32_t passiveId, int32_t values[2], int32_t* percent) {
    return gSurvivalSkillValue(passiveId, values, percent);
}

stcPirateCrewPlace g_PirateCrew0 = {};
stcPirateCrewPlace g_PirateCrew1 = {};
stcPirateCrewPlace g_CurrentCrew = {};
stcShipPoint g_FloorSpecialPoints[2] = {};
int32_t g_RandomFloorPirateId = 0;

bool gIsRandomFloorMode() { return gCheckGameFlag(3430) != 0 || gCheckGameFlag(3433) != 0; }



stcShipSlotState g_ShipSlotState = {};


int32_t g_FloorCounters[6] = {};

void gResetFloorCounters() {
    g_FloorCounters[0] = g_FloorCounters[1] = -1;
    g_FloorCounters[2] = g_FloorCounters[3] = g_FloorCounters[4] = g_FloorCounters[5] = 0;
}

int32_t g_RandomFloorNumber = 0;

int32_t gGetRandomFloorAreaEntry() { return 200; }
