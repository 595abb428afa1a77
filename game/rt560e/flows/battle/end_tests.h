#pragma once
// The battle's end tests, run every frame by the battle's scene update:
// gCheckPlayerDefeat says whether the player's side has lost;
// gCheckModeBattleEnd ends the battle when the enemy side is wiped out or a
// special floor mode reaches its goal (the survival run is over, or a ship
// floor is over and the units aboard are collected). Neither test does
// anything while the battle work's effectBusy runs. Main thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/records/battle/battle_field_reserve.h"

// 1 when the player's side has lost, else 0. With game flag 3437 the
// fighters of the raid lose their display when no fighter of the player's
// side is left.
int32_t gCheckPlayerDefeat();
// Ends the battle by changing the phase: a win runs gBattleVictory; the end
// of a survival run goes to phase 1100, the end of a ship floor collects
// prizes and residents and waits for its script in phase 9001.
void gCheckModeBattleEnd();

// What the end of a ship floor fills for the result windows: the prizes
// handed out (their items are the floor's prize list, g_GameWork's
// g_ItemOffers; the floor set-up fills up to 8 of its 16 records), the
// resident numbers of the captured units (into the floor's resident table,
// g_HabitOffers), the boarding tally, and the byte tally and two statistics
// of class-5222 units; the side byte (which enemy team must be wiped out)
// and the floor's turn limit. Game-work bytes of their own
// (battle_field_reserve.h), saved with the game: the counts and lists in
// record order, 32 bytes.
inline constexpr int32_t kFloorPrizeCapacity = 16;
inline constexpr int32_t kCapturedResidentCapacity = 16;
struct stcShipFloorState {
    uint8_t mPrizeCount;
    uint8_t mCapturedCount;
    uint8_t mCaptured[kCapturedResidentCapacity];
    uint8_t mBoardingTally;
    uint8_t mByteTally;
    uint32_t mStats5222[2];
    uint8_t mSideByte;
    int8_t mTurnLimit;
};
static_assert(sizeof(stcShipFloorState) == 32 && offsetof(stcShipFloorState, mStats5222) == 20);
inline stcShipFloorState& g_ShipFloor = gBattleFieldReserveValue<stcShipFloorState, kShipFloorStateAt>();
// Captures that went to the resident store (g_HabitStorage) instead of the
// item, and the flag set when the store was full too; the captured-resident
// window reads and clears the flag.
extern int32_t g_CaptureOverflowCount;
extern uint8_t g_CaptureOverflowFlag;
// The game work's resident store: 256 habit entries (g_HabitStorage).
struct stcItemHabit;
inline constexpr int32_t kHabitStorageCount = 256;
stcItemHabit* gHabitStorage();

// The pirate ship whose floor just ended (set to 0 by the ship-floor end).
extern int32_t g_ActiveShipIndex;

// Whether the pirate battle's side-1 score is below its side-2 score: the
// battle task's gIsTeam2Ahead, installed by the game's start-up
// (gInstallGameHooks).
extern bool (*g_PirateScoreBehindHook)();
