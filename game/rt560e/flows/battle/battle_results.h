#pragma once
// What the end of a battle counts and carries from one phase to the next:
// the level gain the explored item or character is owed, the visit's
// counters, the growth screens' step delay, the captures of special units,
// and the explored item's floor fields. Not saved. Main thread only.

#include <cstdint>

struct stcItemWork;

// Levels the explored item or character gains when the floor visit ends.
extern int32_t g_PendingLevelGain;
// Frames between two growth steps: 30..90, or 10 once decide is pressed.
extern int32_t g_StepDelay;
// The level gain and the floors counted when the growth screen started.
extern int32_t g_RewardTotal;
extern int32_t g_RewardFloors;
// Floors cleared in the visit.
extern int32_t g_VisitFloors;
// Enemies met and defeated in the visit: the units' own counts, raised
// where the units are made and where they fall. The enemies met are the
// enemies spawned on map kinds 3 and 5 (g_SpawnedEnemyCount, unit_spawn.h),
// the defeats the battle's defeat count for the tally that the action
// application raises on map kinds 2, 3 and 5 (g_DefeatCounts,
// action_apply.h).
extern int32_t& g_VisitEnemies;
extern int32_t& g_VisitDefeats;
// (The special enemies defeated in the visit are the battle's special-enemy
// counts, g_SpecialEnemyCounts in character/unit/battle_notices.h.)
// 0 until the growth screen's one-time bonus step has run.
extern int32_t g_BonusApplied;
// Running total of captures under game flag 3434.
extern int32_t g_CaptureTotal;
// The two play records of captures, each raised only while below
// 1,000,000,000 (the play records' own layout is not built; kept here).
extern int32_t g_CaptureRecords[2];
// Units that went back to the base this battle.
extern uint8_t g_ReturnedUnits;
// Where the stored explored item went: 0 bag, 1 warehouse, 2 the overflow
// item record.
extern int32_t g_ItemDestination;

// What the walk's arrival on an exit gimmick writes (the random floor's and
// the game work's own bytes for them are not laid out; kept here): which
// floor gimmick ended the floor (1 or 2), the floor bonus counter, the
// floor clear's bonus points (read only here), the running total of bonus
// points under game flag 3434, the value set to 150 by the kind-12 exit, the
// battle's floor-exit byte, and the floor result's name buffer with its
// name-plate value.
extern uint8_t g_FloorExitGimmick;
extern int16_t g_FloorBonusCounter;
extern uint8_t g_FloorBonusPoints;
extern int16_t g_EffectBonusTotal;
extern int16_t g_Kind12ExitValue;
extern uint8_t g_FloorExitByte;
extern char g_FloorResultName[64];
extern int16_t g_FloorResultNamePlate;

// True while any active battle unit has a non-zero glide frame count.
bool gIsAnyUnitGliding();

// The explored item's floor fields. maxFloor, the world's last floor, is
// the item's floor limit (word204: 29, 59 or 99 from the item's creation).
// The others no layout of the item record names; they are kept in its tail
// bytes (472 on), which nothing else reads: lastFloor byte 472, extraVisitBase 476,
// extraVisitCount 477, floorDepth uint16 at 478, one remainder byte per stat
// at 480..487 and one quality byte per stat at 488..495.
int32_t gItemLastFloor(const stcItemWork* item);
void gSetItemLastFloor(stcItemWork* item, int32_t floor);
int32_t gItemMaxFloor(const stcItemWork* item);
void gSetItemMaxFloor(stcItemWork* item, int32_t floor);
int32_t gItemExtraVisitBase(const stcItemWork* item);
int32_t gItemExtraVisitCount(const stcItemWork* item);
void gSetItemExtraVisits(stcItemWork* item, int32_t base, int32_t count);
int32_t gItemFloorDepth(const stcItemWork* item);
void gSetItemFloorDepth(stcItemWork* item, int32_t depth);
uint8_t& gItemStatRemainder(stcItemWork* item, int32_t stat);
uint8_t& gItemStatQuality(stcItemWork* item, int32_t stat);

// The visit's counters, the pending gain and the captures back to 0.
void gResetBattleResults();

// The battle-end bookkeeping that event scripts run for a battle they end
// themselves: the game work's two victory counts raised by one each up to
// 1,000,000,000 (game/game_work_tallies.h, as a won battle raises them),
// every active unit back to idle and the battle bonus counter
// (battle_state.h) raised by 2.
void gBattleEndBookkeeping();
