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

stcPirateShipPlace g_PirateShip = {};
stcPirateCrewPlace g_PirateCrew0 = {};
stcPirateCrewPlace g_PirateCrew1 = {};
stcPirateCrewPlace g_CurrentCrew = {};
stcShipPoint g_FloorSpecialPoints[2] = {};
int32_t g_RandomFloorPirateId = 0;
uint8_t g_RandomFloorModeByte = 0;

bool gIsRandomFloorMode() { return gCheckGameFlag(3430) != 0 || gCheckGameFlag(3433) != 0; }

void stcPirateShipPlace::mReleaseParts(int32_t) {
    for (int32_t& id : mPartIds) id = -1;
}

void stcPirateShipPlace::mSetPartId(int32_t slot, int32_t id) {
    if (slot >= 0 && slot < kShipPartSlotCount) mPartIds[slot] = id;
}

int32_t stcPirateShipPlace::mGetPartId(int32_t slot) const {
    return slot >= 0 && slot < kShipPartSlotCount ? mPartIds[slot] : -1;
}

void stcPirateShipPlace::mFadeColour(float r, float g, float b, float a, int32_t frames) {
    mColour[0] = r, mColour[1] = g, mColour[2] = b, mColour[3] = a;
    mColourFrames = frames;
}

int32_t gGetFloorCameraDistance() { return 1300; }


stcShipSlotState g_ShipSlotState = {};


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
