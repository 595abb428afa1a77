#pragma once
// The character floors' saved values: the explored character (the roster
// index of the character whose floors are explored, map type 5) and the
// character floor record: its floor value, which the stage exits raise and
// the growth screen shows divided by 5, and its growth, which the growth at
// the visit's end adds to the character (task/battle/chara_growth.cpp): the
// extra steps per stat and the passive skill ids. All are game-work values
// (game/battle_reserve.h), saved and loaded with the game. Main thread only.

#include <cstddef>
#include <cstdint>

#include "game/rt560e/records/game/battle_reserve.h"

// Bound by a constant address, so that it holds before any dynamic
// initialisation runs (a reference bound by a call is bound in an
// unspecified order across the program's files).
inline uint8_t& g_ExploredCharacter = g_GameWork.reserveA[kExploredCharacterAt];

inline int32_t gCharaFloorValue() { return gBattleReserveValue<int32_t, kCharaFloorValueAt>(); }
// Adds n to the record's floor value (the record is the game work's).
inline void gCharaFloorAddValue(void*, int32_t n) {
    int32_t& v = gBattleReserveValue<int32_t, kCharaFloorValueAt>();
    v = static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(n));
}

// The record's growth: extra growth steps of stats 0-7 and up to 32 passive
// skill ids (0 an empty entry) with their count.
inline constexpr int32_t kCharaFloorPassiveCapacity = 32;
struct stcCharaFloorGrowth {
    int32_t extraSteps[8];
    uint16_t passiveIds[kCharaFloorPassiveCapacity];
    int16_t passiveCount;
    uint8_t mPad[2];
};
static_assert(sizeof(stcCharaFloorGrowth) == 100 && offsetof(stcCharaFloorGrowth, passiveIds) == 32 &&
              offsetof(stcCharaFloorGrowth, passiveCount) == 96);
inline stcCharaFloorGrowth& gCharaFloorGrowth() { return gBattleReserveValue<stcCharaFloorGrowth, kCharaFloorGrowthAt>(); }

// The extra growth steps of the stat (0 outside 0-7).
inline int32_t gCharaFloorExtraSteps(int32_t stat) {
    return stat >= 0 && stat < 8 ? gCharaFloorGrowth().extraSteps[stat] : 0;
}
// Passive skill id i (0 for i outside 0-31 or past the count).
inline int32_t gCharaFloorPassiveId(int32_t i) {
    const stcCharaFloorGrowth& g = gCharaFloorGrowth();
    return i >= 0 && i < kCharaFloorPassiveCapacity && i < g.passiveCount ? g.passiveIds[i] : 0;
}
// Adds n extra steps to the stat (nothing outside 0-7); a count stays at 0
// or above.
inline void gCharaFloorAddExtraSteps(int32_t stat, int32_t n) {
    if (stat < 0 || stat >= 8) return;
    int32_t& steps = gCharaFloorGrowth().extraSteps[stat];
    steps = steps + n < 0 ? 0 : steps + n;
}
// Appends a passive skill id; false for id 0, an id already held or a full
// list.
inline bool gCharaFloorAddPassiveId(int32_t id) {
    stcCharaFloorGrowth& g = gCharaFloorGrowth();
    if (id <= 0 || id > 0xFFFF || g.passiveCount < 0 || g.passiveCount >= kCharaFloorPassiveCapacity) return false;
    for (int32_t i = 0; i < g.passiveCount; ++i)
        if (g.passiveIds[i] == id) return false;
    g.passiveIds[g.passiveCount++] = static_cast<uint16_t>(id);
    return true;
}
inline void gCharaFloorClearGrowth() { gCharaFloorGrowth() = stcCharaFloorGrowth{}; }
