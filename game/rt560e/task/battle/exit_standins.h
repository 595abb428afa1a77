#pragma once
// What the end of a battle (the walk's arrival, the tally, leaving the
// battle, the floor reward, the survival results and the character growth)
// calls of work other developers build: each in the least form those phases
// need; the work's own code replaces them. Main thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/game/game/battle_reserve.h"

#include "game/rt560e/game/randommap/chara_floor_record.h"

struct stcItemWork;
struct stcCharaRecord;

// ---- random floors
// The character floor record's extra growth steps and passive skill ids:
// gCharaFloorExtraSteps, gCharaFloorPassiveId (randommap/chara_floor_record.h).

// ---- base counters
// The save data's visit counters of the base by kind (the play records
// themselves: game/play_record_levels.h): two game-work int32 values
// (game/battle_reserve.h), saved with the game, each capped at 999,999,999.
void gCountBaseVisitKind2();
void gCountBaseVisitKind5();
struct stcBaseVisitCounts {
    int32_t baseVisits2, baseVisits5;
};
inline stcBaseVisitCounts& gBaseVisitCounts() {
    return gBattleReserveValue<stcBaseVisitCounts, kBaseVisitCountsAt>();
}

// ---- game work bytes of leaving the battle
// The resume flag, the cleared maps of the current area, and the random
// floors' advance counters: game-work bytes 16452-16459 of the battle block
// (game/battle_reserve.h), saved with the game.
struct stcExitCounters {
    uint8_t resumeFlag;
    uint8_t areaMapsCleared;
    int16_t floorsAdvanced;
    int16_t itemFloorsAdvanced;
    uint8_t deepFloorsAdvanced;
    uint8_t floorCountdown;
};
static_assert(sizeof(stcExitCounters) == 8 && offsetof(stcExitCounters, floorsAdvanced) == 2 &&
              offsetof(stcExitCounters, itemFloorsAdvanced) == 4 && offsetof(stcExitCounters, deepFloorsAdvanced) == 6);
inline stcExitCounters& gExitCounters() { return gBattleReserveValue<stcExitCounters, kExitCountersAt>(); }

// ---- map editor
// The editor's share of a test battle: task/mapedit/map_slots.h
// (gMapEditReleaseTestBattle, gMapEditClearTestFlags,
// gMapEditTakeReturnToEditor; the marker value: gMapEditSetMarkerValue;
// the map-loaded byte: g_BattleMapLoaded, gamefuncs/stand_height.h).
extern uint8_t g_EventAreaByte;

// ---- character floors
// The explored character's roster index: g_ExploredCharacter
// (randommap/chara_floor_record.h).
