/*
 * Moves item-world run values between typed variables and fixed offsets of the game work's first
 * reserve. The struct getters return copies, so a change reaches the reserve only once the whole
 * struct goes back through its setter. The entry count uses the game-work tally functions instead.
 */
#include "game/rt560e/records/battle/item_world_run.h"

#include <cstring>

#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/records/game/game_work_tallies.h"

namespace {

template <class T>
T ReadReserve(size_t at) {
    // Copying bytes puts no alignment or aliasing demand on the reserve. T must be trivially
    // copyable, and at + sizeof(T) must stay inside the array.
    T value;
    std::memcpy(&value, g_GameWork.reserveA + at, sizeof value);
    return value;
}

template <class T>
void WriteReserve(size_t at, const T& value) {
    std::memcpy(g_GameWork.reserveA + at, &value, sizeof value);
}

}  // namespace

stcDungeonRunTallies gGetDungeonRunTallies() { return ReadReserve<stcDungeonRunTallies>(kRunTalliesAt); }
void gSetDungeonRunTallies(const stcDungeonRunTallies& tallies) { WriteReserve(kRunTalliesAt, tallies); }

void gResetItemWorldRunTallies() {
    // Reading first carries mCounter, mResultShown and mLast through the whole-struct write.
    stcDungeonRunTallies t = gGetDungeonRunTallies();
    t.mCount = t.mTotal = t.mFloorsLeft = t.mFloorsLeftValue = 0;
    t.mSeventh = t.mEighth = 0;
    gSetDungeonRunTallies(t);
}

stcBattleShipInfo gGetBattleShipInfo() { return ReadReserve<stcBattleShipInfo>(kBattleShipInfoAt); }
void gSetBattleShipInfo(const stcBattleShipInfo& info) { WriteReserve(kBattleShipInfoAt, info); }

int16_t gGetItemWorldMode() { return ReadReserve<int16_t>(kItemWorldModeAt); }
void gSetItemWorldMode(int16_t mode) { WriteReserve(kItemWorldModeAt, mode); }

void gRecordItemWorldEntry() { gRaiseGameWorkCount(kItemWorldEntriesAt, kItemWorldEntryCap); }
int32_t gGetItemWorldEntryCount() { return gGetGameWorkCount(kItemWorldEntriesAt); }

uint8_t gGetBattleCrewNumber() { return g_GameWork.reserveA[kBattleCrewNumberAt]; }
void gSetBattleCrewNumber(uint8_t crew) { g_GameWork.reserveA[kBattleCrewNumberAt] = crew; }
