/*
 * Leaves a battle field by resetting global state in a fixed sequence: flags, cursor, map
 * gimmicks, station, then the two pools. Releasing the on-demand models is a separate call, so a
 * caller that wants both has to make both.
 */
#include "game/rt560e/commands/system/battle_cleanup.h"

#include "game/rt560e/field/unit/station_unit.h"
#include "game/rt560e/field/cursor/actor_pool.h"
#include "game/rt560e/field/cursor/cursor.h"
#include "game/rt560e/field/cursor/map_effect_pool.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/field/hexmap/map_gimmicks.h"
#include "game/rt560e/flows/noresidentobjmanager/noresidentobjmanager.h"

void gBattleFieldCleanup() {
    for (int32_t flag : {2550, 2551, 2552, 3430, 3796}) gClearGameFlag(flag);
    g_Cursor.mReset();
    g_MapGimmicks.mResetStartMarker();
    // The numbered gimmick actors are 0 to 3.
    for (int32_t n = 0; n < 4; ++n) g_MapGimmicks.mResetSub(n);
    g_MapGimmicks.mResetKind11();
    g_MapGimmicks.mResetKind12();
    g_MapGimmicks.mResetKind11Companion();
    g_MapGimmicks.mResetKind12Companion();
    g_MapGimmicks.mResetFloorGimmick1();
    g_MapGimmicks.mResetFloorGimmick3();
    Station::clsStationUnit::mReleaseStation();
    gResetActorPool();
    gResetMapEffects();
}

void gReleaseBattleModels() {
    // The manager may not exist, in which case there is nothing to release.
    if (g_NoResidentObjMgr != nullptr) g_NoResidentObjMgr->mReleaseAll();
}
