/*
 * Keeps shared state for the random floors in plain globals and answers small queries about the
 * current floor from game flags, the map type and the floor info. It also gathers a crew's ship
 * deck, floor start and part values into one placement record, returned by value.
 */
#include "game/rt560e/game/randommap/random_floor.h"

#include "game/rt560e/game/game/game_flags.h"
#include "game/rt560e/game/game/game_work.h"
#include "game/rt560e/game/character/passive_skill.h"
#include "game/rt560e/game/randommap/survival_mode.h"


stcPirateShared g_PirateShared[3];

void gReleasePirateShared(stcPirateShared*, void*) {}
void gEnterRandomFloorBattle() {}


// Setting flag 4230 turns this off even while the map type is still 5.
bool gIsSinkTerrainMode() { return g_GameWork.g_MapType == 5 && gCheckGameFlag(4230) == 0; }

bool gFindFloorRulePassive(int32_t passiveId, int32_t values[2], int32_t* percent) {
    return gSurvivalSkillValue(passiveId, values, percent);
}

stcPirateCrewPlace gPirateCrewPlace(const clsPirate& crew) {
    stcPirateCrewPlace p = {};
    p.mShipCellX = crew.mShipValues[kShipDeckAx];
    p.mShipCellZ = crew.mShipValues[kShipDeckAz];
    p.mShipHeight = crew.mShipValues[kShipDeckAh];
    p.mShipSpanX = crew.mShipValues[kShipDeckEx];
    p.mShipSpanZ = crew.mShipValues[kShipDeckEz];
    p.mFloorCellX = crew.mStartColumn;
    p.mFloorCellZ = crew.mStartRow;
    p.mFloorHeight = crew.mStartHeight;
    // Turns three parallel arrays into one row per part: row 2 becomes A[2], B[2], C[2].
    for (int32_t i = 0; i < kPiratePartCount; ++i) {
        p.mMount[i][0] = crew.mPartValueA[i];
        p.mMount[i][1] = crew.mPartValueB[i];
        p.mMount[i][2] = crew.mPartValueC[i];
    }
    return p;
}
stcShipPoint g_FloorSpecialPoints[2] = {};
int32_t g_RandomFloorPirateId = 0;

// Either flag alone is enough.
bool gIsRandomFloorMode() { return gCheckGameFlag(3430) != 0 || gCheckGameFlag(3433) != 0; }



stcShipSlotState g_ShipSlotState = {};


int32_t g_FloorCounters[6] = {};

// The array starts as all zeros, so the first two counters read 0, not -1, until this has run.
void gResetFloorCounters() {
    g_FloorCounters[0] = g_FloorCounters[1] = -1;
    g_FloorCounters[2] = g_FloorCounters[3] = g_FloorCounters[4] = g_FloorCounters[5] = 0;
}

int32_t g_RandomFloorNumber = 0;

int32_t gGetRandomFloorAreaEntry() { return g_RandomFloorInfo.mFloorPirateIds[0]; }
